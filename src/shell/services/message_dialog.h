#pragma once

#include "toolkit/screen_dialog.h"

class QLabel;
class QPushButton;
class QStackedWidget;

// The program's own message box: caption strip, one of three icons, the message and
// up to three buttons whose results are 1 (left), 3 (middle) and 2 (right).
class MessageDialog : public ScreenDialog {
  Q_OBJECT

 public:
  static constexpr int kDesignedWidth = 399;
  static constexpr int kDesignedHeight = 110;

  explicit MessageDialog(QWidget* parent = nullptr);

  // kind 0: buttons 1 and 2; 1: button 3 alone; 2: all three; 3: button 1 alone in a
  // window 200 wide. mode "Exam" labels them 确定/取消/作废.
  int ShowMessage(const QString& caption, const QString& text, int kind, int iconPage, const QString& mode);
  // Buttons 1 and 2 with words of their own; Esc answers as the right one (2).
  int AskQuestion(const QString& caption, const QString& text, int iconPage, const QString& left,
                  const QString& right);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Esc or the window manager answer as the 取消 button, or as the only button.
  int escapeResult() const override;

 private:
  void arrange(int kind);
  void label(const QString& mode);
  void label(const QString& left, const QString& middle, const QString& right);
  int present(const QString& caption, const QString& text, int kind, int iconPage);
  QPushButton* makeButton(const char* name, int left, int result);

  QLabel* title_;
  QStackedWidget* icons_;
  QLabel* message_;
  QPushButton* button1_;
  QPushButton* button2_;
  QPushButton* button3_;
  int escapeResult_ = 0;  // 0: found from the buttons' words
};

// Shows the shared message dialog; created on first use when start-up has not made it.
int ShowMessageDialog(const QString& caption, const QString& text, int kind, int iconPage,
                      const QString& mode = QStringLiteral("NO"));
// A question of the shared dialog whose two buttons carry their own words: 1 for the
// left one, 2 for the right one and for Esc.
int AskMessageDialog(const QString& caption, const QString& text, int iconPage, const QString& left,
                     const QString& right);
void InstallMessageDialog(MessageDialog* dialog);
