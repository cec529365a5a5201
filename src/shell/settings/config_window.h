#pragma once

#include "toolkit/screen_dialog.h"
#include <QVector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
class SwitchButton;
class Bank;

// 系统设置: background music (music mode) or the answer time of each question type
// of the current type table (answer-time mode).
class ConfigWindow : public ScreenDialog {
  Q_OBJECT

 public:
  enum class Mode { Music, AnswerTime };

  ConfigWindow(Bank& dm, Mode mode, QWidget* parent = nullptr);

  // The boxes of the answer times, in type-table order.
  const QVector<QDoubleSpinBox*>& timeBoxes() const { return timeBoxes_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool mayClose() override;

 private:
  void applyAnswerTimeLayout();
  void loadFromBank();
  bool storeBeforeClosing();
  void fillAnswerTimes();
  void storeAnswerTimes();
  void switchMusicOn();
  void switchMusicOff();
  void playChosenPiece();

  Bank& dm_;
  Mode mode_;
  int typeRowCount_ = 0;
  bool opened_ = false;  // the opening step read what the window shows
  QLabel* musicLabel_;
  SwitchButton* switch_;
  QLabel* listLabel_;
  QComboBox* pieces_;
  QPushButton* closeButton_;
  QLabel* timesLabel_;
  QScrollArea* timesBox_;
  QWidget* timesPanel_;
  QVector<QDoubleSpinBox*> timeBoxes_;
};

// The settings window in its music mode, owned by the screen that asked for it.
void ShowMusicSettings(Bank& dm, QWidget* owner);
