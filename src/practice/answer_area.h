#pragma once

#include <QStackedWidget>
#include <QVector>

#include "practice/judge.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class VerticalLabel;

// What the answer area needs of a question to show its page.
struct AnswerQuestion {
  int typeCode = 0;
  QString key;
  int optionCount = 6;
  QString typeName;  // labels the 主观 page; empty reads 主观
  QString given;     // the answer given before, empty for none
};

// The six answer pages of the practice and exam screens: 单选, 多选, 填空, 判断,
// 主观 and 配伍 (不定项). One page shows at a time; only the question's options are
// visible.
class AnswerArea : public QStackedWidget {
  Q_OBJECT

 public:
  explicit AnswerArea(QWidget* parent = nullptr);

  // Shows a page; a number outside 0 … 5 keeps the page showing.
  void showPage(int page);
  int page() const { return currentIndex(); }
  // The question's own page, every page's widgets reset, then its earlier answer: no
  // pressed button or typed text is carried over from the question shown before.
  void showQuestion(const AnswerQuestion& question);
  int optionCount() const { return optionCount_; }
  // Sets the page's widgets to an answer given before ("" releases everything).
  void restore(const QString& answer);
  AnswerPageState state() const;
  QString answerText() const { return AnswerTextOf(page(), state(), optionCount_); }
  // Keyboard: A … F press (单选) or toggle (多选) option index.
  void pressOption(int index);
  // A key pressed on an answering screen: Backspace and Enter click the enabled move
  // buttons on every page, A … F work the options of 单选 and 多选, A and B answer
  // 判断 (对, 错). Returns whether it was taken.
  bool takeKey(int key, QAbstractButton* previous, QAbstractButton* next);
  QString subjectiveLabel() const;
  static QString HintOfPage(int page);

 Q_SIGNALS:
  void answerChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  bool pressTrueFalse(int index);
  struct OptionPage {
    QVector<QToolButton*> buttons;
    bool exclusive = false;
  };
  QWidget* makePage(const QString& label, QWidget* content);
  void setOptionCount(int count);
  void clearAll();
  OptionPage makeOptions(bool exclusive, const QString& pageName);
  void optionClicked(OptionPage& page, int index);
  const OptionPage* optionPage(int page) const;

  OptionPage single_;
  OptionPage multiple_;
  OptionPage indefinite_;
  QLineEdit* fillIn_;
  QToolButton* trueButton_;
  QToolButton* falseButton_;
  QComboBox* subjective_;
  VerticalLabel* subjectiveLabel_;
  int optionCount_ = 6;
};
