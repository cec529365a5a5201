#pragma once

#include "toolkit/screen_dialog.h"

class QListWidget;
class QPushButton;
class Bank;

// 数据备份: backs the bank up to a file of the learner's choice, restores one after
// asking, and lists the automatic backups kept in the user's data folder. Opened by
// the main menu's "backup".
class BackupWindow : public ScreenDialog {
  Q_OBJECT

 public:
  explicit BackupWindow(Bank& dm, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  void fillAutoBackups();
  void backUpToFile();
  void restoreFromFile();
  void restoreSelectedAutoBackup();
  void restoreFrom(const QString& path);

  Bank& dm_;
  QListWidget* autoBackups_;
  QPushButton* restoreAuto_;
};

void ShowBackupWindow(Bank& dm, QWidget* parent = nullptr);
