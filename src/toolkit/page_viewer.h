#pragma once

#include "toolkit/screen_dialog.h"

class QTextBrowser;

// A page of the program's own HTML in a window of the program, for a desktop that has
// no browser to open it: the page with its links, and 关闭 (or Esc) to leave.
class PageViewer : public ScreenDialog {
  Q_OBJECT

 public:
  PageViewer(const QString& title, const QString& path, QWidget* parent = nullptr);

  QTextBrowser* browser() const { return browser_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTextBrowser* browser_;
};
