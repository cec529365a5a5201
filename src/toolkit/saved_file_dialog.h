#pragma once

#include "toolkit/screen_dialog.h"

class QLabel;

// Says where a file the program wrote went, with 打开 (the desktop's program for it),
// 打开所在文件夹 and 关闭. The desktop may take a request and show nothing (xdg-open
// without a handler behind it), so the window says what it asked and stays open.
class SavedFileDialog : public ScreenDialog {
  Q_OBJECT

 public:
  SavedFileDialog(const QString& title, const QString& message, const QString& path, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openFile();
  void openFolder();

  QString path_;
  QLabel* status_;
};

// The dialog, modal; message names what was written ("试卷已导出到：").
void ShowSavedFile(const QString& title, const QString& message, const QString& path, QWidget* parent = nullptr);
