#pragma once

#include "toolkit/screen_dialog.h"
#include <QHash>
#include <QPixmap>
#include <QVector>

#include "practice/question_board.h"
#include "toolkit/screen_style.h"

class AnswerArea;
class ClockEmblem;
class Dataset;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class ElidedLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QuestionView;
class Bank;

// What the two practice screens do differently; everything else they share.
struct PracticeScreenTraits {
  QString objectName;
  QSize normalSize;
  QSize compactSize;
  QString voidCaption;            // "题目作废" or "本题作废"
  QString missingAnswerText;      // said by "完成" without an answer
  QString clockCaption;           // "时钟" or "时 钟"
  bool editButton = true;         // "修改本题" and its "本题被您修改过" label
  bool pointsButtonAlways = false;
  bool analysisNeedsText = false; // analysis must hold more than blanks
  bool hintFromChapter = true;    // the hint board shows the chapter's hint
  bool subjectiveLabelByType = true;  // else the 主观 page always reads 主观
  int firstPage = 5;              // answer page before the first question
};

// The practice engine: a question set filtered by type, paged in groups of 20 on a
// board, one question shown at a time with its stem and answer page, an answer timer
// and a session clock; every answer is judged and recorded when the learner leaves
// the question, finishes it or closes the screen.
class PracticeEngine : public ScreenDialog {
  Q_OBJECT

 public:
  enum class JudgeMode { Navigate, Finish, Silent };
  enum class Face { NotAnswered, Right, Wrong };

  PracticeEngine(Bank& dm, const PracticeScreenTraits& traits, QWidget* parent = nullptr);
  ~PracticeEngine() override;

  // Runs practiceSql after clearing every run answer; builds the type bar. False
  // when the set is empty.
  bool OpenPracticeSet();

  void setHint(const QString& text);
  // The whole judging step for a position, with its effect on the screen.
  // False when the bank refused the answer (the learner was told; nothing written).
  bool JudgeAnswer(int position, JudgeMode mode);

  // For the screens' own controls and tests.
  int currentPosition() const { return current_; }
  const QuestionBoard& board() const { return board_; }
  AnswerArea* answerArea() const { return answers_; }
  Face faceOfButton(int i) const;
  void chooseType(int typeCode);
  void countDownAnswerTime();
  void showElapsedTime();
  QString clockText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool mayClose() override;
  void closingStep() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  Bank& dm() const { return dm_; }
  Dataset& questions() const;
  QPushButton* button(const QString& name) const;
  void openQuestionEditor();

 private:
  void buildControls();
  QPushButton* addButton(const QString& caption, const QString& name, const QRect& normal);
  void place(QWidget* widget, const QRect& normal);
  void layOut();
  void loadPictures();
  void buildTypeBar();
  void loadFromBank();
  void switchQuestionType(int tag);
  void FillIndicatorBoard(int startGroupMode);
  void jumpToBoardQuestion(int buttonIndex);
  void ShowQuestion(int to);
  bool leaveQuestion();
  void RestoreAnswerWidgets();
  void setAnswerButtons();
  void ShowStem(const QString& id);
  void startAnswerTimer();
  void previousQuestion();
  void nextQuestion();
  void previousGroup();
  void nextGroup();
  void finishQuestion();
  void toggleAnswerPanel();
  void toggleVoid();
  void editNote();
  void showAnalysis();
  void showSettings();
  void showPoints();
  void setFace(int buttonIndex, Face face);
  void updateGroupLabels();
  void stopClocksAndRecordTime();

  Bank& dm_;
  PracticeScreenTraits traits_;
  bool compact_ = false;
  PlacedLayout layout_;

  QuestionBoard board_;
  int current_ = 0;
  int typeTag_ = -1;
  QHash<int, QString> typeNames_;  // B1 of the type table, by code
  qint64 shownAt_ = 0;

  QPixmap faceUp_, faceDown_, faceRight_, faceWrong_, typeUp_, typeDown_;

  ElidedLabel* hintBoard_;
  QLabel* questionLine_;
  QLabel* statusLabel_;
  QLabel* editedLabel_;
  QProgressBar* progress_;
  QuestionView* view_;
  QLabel* clock_;
  QWidget* typeBar_;
  QButtonGroup* typeButtons_;
  QWidget* boardPanel_;
  QVector<QAbstractButton*> boardButtons_;
  QButtonGroup* boardGroup_;
  QLabel* totals_;
  QLabel* groupLabel_;
  AnswerArea* answers_;
  QTimer* answerTimer_;
  QTimer* clockTimer_;
  ClockEmblem* emblem_;
};
