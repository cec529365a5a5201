#pragma once

#include "toolkit/screen_dialog.h"

class QLabel;
class QTextBrowser;

// A page of the program's own HTML in a window of the program: the page with its
// links, 在浏览器中打开 to hand the page shown to the desktop's browser, and 关闭 (or
// Esc) to leave. It always works, so the program never depends on a browser.
class PageViewer : public ScreenDialog {
  Q_OBJECT

 public:
  PageViewer(const QString& title, const QString& path, QWidget* parent = nullptr);

  QTextBrowser* browser() const { return browser_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openInBrowser();

  QTextBrowser* browser_;
  QLabel* status_;
};
