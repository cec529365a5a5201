#pragma once

#include <QStackedWidget>
#include <QVector>

#include "practice/judge.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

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
  void setOptionCount(int count);
  int optionCount() const { return optionCount_; }
  // Sets the page's widgets to an answer given before ("" releases everything).
  void restore(const QString& answer);
  AnswerPageState state() const;
  QString answerText() const { return AnswerTextOf(page(), state(), optionCount_); }
  // Keyboard: A … F press (单选) or toggle (多选) option index.
  void pressOption(int index);
  // The 主观 page's label: 简答, 综合 or 主观 alone, or all three.
  void showSubjectiveLabel(const QString& which);
  static QString HintOfPage(int page);

 Q_SIGNALS:
  void answerChanged();

 protected:
  bool event(QEvent* event) override;

 private:
  struct OptionPage {
    QVector<QToolButton*> buttons;
    bool exclusive = false;
  };
  QWidget* makePage(const QStringList& labelLines, QWidget* content);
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
  QVector<QLabel*> subjectiveLabels_;
  int optionCount_ = 6;
};
