#pragma once

#include <QWidget>

#include "practice/judge.h"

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
