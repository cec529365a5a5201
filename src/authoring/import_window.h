#pragma once

#include "authoring/question_import.h"
#include "toolkit/screen_dialog.h"

class QLabel;
class QPushButton;
class QTableWidget;
class Bank;

// 导入试题: questions of the learner's own from a CSV or .xlsx file. Every row is
// checked and listed first; only the good ones go in, all together or none.
class ImportWindow : public ScreenDialog {
  Q_OBJECT

 public:
  explicit ImportWindow(Bank& dm, QWidget* parent = nullptr);

  // Questions stored while the window was open.
  int importedCount() const { return importedCount_; }
  const ImportPlan& plan() const { return plan_; }

  void chooseFile();
  void importReady();
  void saveTemplate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void load(const QString& path);
  void showPlan();

  Bank& dm_;
  ImportPlan plan_;
  QString sheetNote_;  // which sheet of a workbook of several was read
  int importedCount_ = 0;
  QLabel* file_;
  QTableWidget* preview_;
  QLabel* summary_;
  QPushButton* import_;
};
