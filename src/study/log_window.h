#pragma once

#include "toolkit/screen_dialog.h"

class DatasetModel;
class QLabel;
class QPushButton;
class QTableView;
class StudyCalendarView;
class Bank;
class ConfigWindow;

// Answers and wrong answers over the whole log, and the score they give.
struct LogTotals {
  qint64 answers = 0;
  qint64 wrong = 0;
  QString score() const;
};
LogTotals ReadLogTotals(Bank& dm);

// 日志: the daily study log, newest day first, with the overall totals and a calendar of the
// last half year with the study streaks.
class LogWindow : public ScreenDialog {
  Q_OBJECT

 public:
  LogWindow(Bank& dm, QWidget* parent = nullptr);

  QTableView* grid() const { return grid_; }
  StudyCalendarView* calendar() const { return calendar_; }
  void closingStep() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormCreate();
  void loadFromBank();
  void openMusicSettings();
  void releaseHandles();
  QPushButton* addPictureButton(const QString& name, const QString& accessible, const QString& symbol);

  Bank& dm_;
  bool wideLayout_ = false;
  QTableView* grid_;
  DatasetModel* model_;
  StudyCalendarView* calendar_;
  QList<QLabel*> totalCaptions_;
  QList<QLabel*> totalValues_;
  QPushButton* settingsButton_;
  QPushButton* emblemButton_;
  QPushButton* closeButton_;
  ConfigWindow* settings_ = nullptr;
};
