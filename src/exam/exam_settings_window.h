#pragma once

#include "toolkit/screen_dialog.h"
#include <QPixmap>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Bank;

// 考试设置: the least score a kept paper needs and the time of a mock exam, stored
// in the plan; "默认" puts back the defaults of the checked items.
class ExamSettingsWindow : public ScreenDialog {
  Q_OBJECT

 public:
  static constexpr int kDefaultMinutes = 120;
  static constexpr int kMinMinutes = 1;
  static constexpr int kMaxMinutes = 999;

  explicit ExamSettingsWindow(Bank& dm, QWidget* parent = nullptr);
  ~ExamSettingsWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool mayClose() override;
  void closingStep() override;

 private:
  void loadFromBank();
  void checkedChanged();
  void restoreDefaults();
  void passMarkChanged();
  bool durationAccepted();
  void store(int mark, int minutes);
  QCheckBox* addCheck(const QString& caption, const QString& name, const QRect& at);
  QLineEdit* addNumberBox(const QString& caption, const QString& name, const QString& tip, const QRect& at);
  QPushButton* addButton(const QString& caption, const QString& name, const QString& tip, const QRect& at);

  Bank& dm_;
  bool opened_ = false;  // the opening step read the plan into the boxes
  QPixmap background_;
  QCheckBox* keepCheck_;
  QLineEdit* passMark_;
  QCheckBox* timeCheck_;
  QLineEdit* minutes_;
  QPushButton* defaults_;
  QPushButton* close_;
};
