/*
 * Declares the plan dialog, a ScreenDialog whose child widgets are Qt children of the window. It
 * keeps a Bank reference, reads the plan table on show, writes it on save, and releases it in
 * closingStep.
 */
#pragma once

#include "toolkit/screen_dialog.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Bank;

// 学习计划: the countdown to the exam day and the daily target, by answers or by minutes.
class PlanWindow : public ScreenDialog {
  Q_OBJECT

 public:
  PlanWindow(Bank& dm, QWidget* parent = nullptr);

  void closingStep() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildPlanKinds();
  QLineEdit* addCountBox(const QString& name, const QString& accessible, int top);
  void loadFromBank();
  void setOrSavePlan();
  void chooseDailyMeasure(int kind);
  QLineEdit* chosenCountBox() const;
  void releaseHandles();
  void enterEditMode();
  bool savePlan();
  void showCountdown();
  void showTodaysTarget();
  void popUpCalendar();
  void setDateControlsEnabled(bool on);

  // Only a reference is kept, so the Bank must outlive the window.
  Bank& dm_;
  QLabel* headline_;
  QLabel* todaysTarget_;
  QLabel* days_;
  QLabel* dayUnit_;
  QLineEdit* examDate_;
  QToolButton* calendarButton_;
  QGroupBox* planKinds_;
  QButtonGroup* kindButtons_;
  QLineEdit* answersBox_;
  QLineEdit* minutesBox_;
  QPushButton* setButton_;
  QPushButton* closeButton_;
};
