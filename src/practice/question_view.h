#pragma once

#include <QWidget>

#include "practice/judge.h"

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;
class RichTextView;

// The question area of the practice and exam screens: the stem (and, for a part of a
// composite question, the shared stem above it) and the answer panel that slides in
// over them.
class QuestionView : public QWidget {
  Q_OBJECT

 public:
  explicit QuestionView(QWidget* parent = nullptr);

  // Shows a stand-alone stem.
  void showStem(const QByteArray& stem);
  // Shows a shared stem above a part's own stem.
  void showComposite(const QByteArray& sharedStem, const QByteArray& ownStem);
  void clearStems();

  bool panelOpen() const;
  // Fills the panel and slides it in, 20, 40, 60 … pixels a step.
  void slideInPanel(const AnswerPanel& panel);
  void slideOutPanel();
  void closePanelNow();
  // The 答案 button: reading "答案" it fills the panel and slides it in, reading "返回"
  // it slides the panel out; its caption follows.
  void toggleAnswerPanel(QAbstractButton* toggle, const AnswerPanel& panel);
  // Another question shuts an open panel at once and puts the caption back.
  void shutAnswerPanel(QAbstractButton* toggle);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void slideTo(int width);

  QSplitter* stems_;
  RichTextView* upper_;
  RichTextView* lower_;
  QFrame* panel_;
  QLabel* verdict_;
  QLineEdit* yourAnswer_;
  QLineEdit* correctAnswer_;
};

class Bank;
// Shows a question's stem; a part of a composite question (an id with "-") gets the
// shared stem of its first 16 characters above its own. A failure says "无法打开试题！".
void ShowQuestionStem(Bank& dm, QuestionView& view, const QString& id, const QByteArray& ownStem);
