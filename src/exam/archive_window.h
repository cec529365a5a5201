#pragma once

#include "toolkit/screen_dialog.h"
#include <QPixmap>
#include <QVariant>

class DatasetModel;
class QLCDNumber;
class QLabel;
class QPushButton;
class QTableView;
class Bank;

// 查阅试卷: the kept papers, newest first, with the number of exams, the passes and
// the average score; a paper reopens for review in the exam window or is deleted.
class ArchiveWindow : public ScreenDialog {
  Q_OBJECT

 public:
  explicit ArchiveWindow(Bank& dm, QWidget* parent = nullptr);
  ~ArchiveWindow() override;

  QTableView* grid() const { return grid_; }

  // The review and delete buttons; both act on the current row only.
  void reviewPaper();
  void deletePaper();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closingStep() override;

 private:
  // Shows the archive again on the paper of that sequence number (default: the current one).
  void loadFromBank(QVariant sequence = {});
  void applyLayout();
  void showStatistics();
  void showCount(int counter, int value);
  void openReview();
  void setColumnWidths();
  void enableRowActions();
  void openSettings();
  bool hasCurrentPaper() const;
  QVariant currentSequence() const;
  QLCDNumber* addCounter(const QString& caption, const QString& name);

  Bank& dm_;
  QPixmap background_;
  QTableView* grid_;
  DatasetModel* model_;
  QList<QLabel*> counterLabels_;
  QList<QLCDNumber*> counters_;  // 考试次数, 及格次数, 平均成绩
  QLabel* tip_;
  QList<QPushButton*> faces_;
};
