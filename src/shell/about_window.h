#pragma once

#include "toolkit/screen_dialog.h"

// 关于: product title, emblem, the maker's address block and the rights notice.
class AboutWindow : public ScreenDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

void ShowAbout(QWidget* parent = nullptr);
// Shows a page of the program folder in the program's own viewer, titled title (with a
// button for the desktop's browser); a page missing from the folder is reported.
void OpenProgramPage(const QString& relativePath, const QString& title, QWidget* parent = nullptr);
// 帮助 and 法规汇编.
void OpenHelp(QWidget* parent = nullptr);
void OpenRegulationCollection(QWidget* parent = nullptr);
