#pragma once

#include "toolkit/screen_dialog.h"

// 关于: product title, emblem, the maker's address block and the rights notice.
class TFrmAbout : public ScreenDialog {
  Q_OBJECT

 public:
  explicit TFrmAbout(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

void ShowAbout(QWidget* parent = nullptr);
// Opens a file of the program folder with the desktop's open action.
void OpenProgramPage(const QString& relativePath);
void OpenHelp();
