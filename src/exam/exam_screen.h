#pragma once

#include "toolkit/screen_dialog.h"
#include <QPixmap>
#include <QVector>
#include <exception>

#include "exam/paper_assembly.h"
#include "toolkit/screen_style.h"

class AnswerArea;
class Dataset;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QuestionView;
class Bank;

// 模拟考试: a drawn paper answered against the clock (mode "new"), then graded and
// reviewed (mode "old"); the archive opens kept papers for review too.
class ExamScreen : public ScreenDialog {
  Q_OBJECT

 public:
  static constexpr int kNavigatorButtons = 39;

  explicit ExamScreen(Bank& dm, QWidget* parent = nullptr);
  ~ExamScreen() override;

  // Stores the paper (drawn already, StartNewPaper) and its paper number.
  void PreparePaper(const QString& tableName, const QString& paperName, int paperNo, const QString& mode,
                    double score, const QString& timeUsed);
  // Opens the paper (clearing its answers when new); throws PaperError when it cannot.
  bool OpenPaper();

  bool reviewing() const { return mode_ == QLatin1String("old"); }
  bool belowPassMark() const { return belowPassMark_; }
  double score() const { return score_; }
  QString timeUsed() const { return timeUsed_; }
  int currentQuestion() const { return current_; }
  int paperNo() const { return paperNo_; }
  int questionCount() const;
  AnswerArea* answerArea() const { return answers_; }
  // Shows question k (1-based), recording the one left in answering mode.
  void showQuestionNumber(int k);
  QString faceOf(int question) const;  // "up", "over", "yes", "no"
  void ClockTick();
  QString clockText() const;
  void SubmitPaper();

 protected:
  void showEvent(QShowEvent* event) override;
  bool mayClose() override;
  void closingStep() override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  QPushButton* addButton(const QString& caption, const QString& name, const QRect& normal);
  void place(QWidget* widget, const QRect& normal);
  void layOut();
  void loadFromBank();
  void SetupNavigator();
  void showNavigatorPage(int page);
  void checkNavigatorButton(int question);
  void ShowQuestion(int selected);
  void ShowAnswerWidget();
  void ShowStem(const QString& id);
  // False when the bank refused the answer (the learner was told; nothing written).
  bool RecordExamAnswer(int question, bool keepPicture);
  void setFace(int question, const QString& face);
  QString typeCaption(int typeCode) const;
  qint64 examSeconds();
  int unansweredCount() const;
  int ungradedFrom() const;
  void dropUngraded(int unanswered);
  qint64 elapsedSeconds() const;
  void startClock();
  void stopClock();
  void timeUp();
  void GradePaper(qint64 elapsed);
  void reportGradingError(const std::exception& failure);
  void togglePause();
  void toggleAnswerPanel();
  void toggleVoid();
  void editNote();
  void showAnalysis();
  void showSettings();
  void leave();

  Bank& dm_;
  QString tableName_;
  QString paperName_;
  int paperNo_ = 1;
  QMap<int, PaperType> types_;  // the type table of the paper's own number
  QString mode_ = QStringLiteral("new");
  double score_ = 0;
  QString timeUsed_ = QStringLiteral("0:00:00");
  bool belowPassMark_ = false;
  bool graded_ = false;
  bool firstShow_ = true;
  bool paused_ = false;
  bool leaving_ = false;
  int current_ = 0;
  int navigatorPage_ = 0;
  qint64 accumulated_ = 0;       // seconds counted before the clock last started
  qint64 runningSince_ = -1;     // clock start in seconds, −1 when stopped
  QVector<QString> faces_;       // per question
  QPixmap faceUp_, faceDown_, faceRight_, faceWrong_, faceOver_;
  PlacedLayout layout_;

  QLabel* heading_;
  QLabel* numberLine_;
  QLabel* typeLabel_;
  QLabel* statusLine_;
  QuestionView* view_;
  QWidget* pauseOverlay_;
  QLabel* pauseText_;
  AnswerArea* answers_;
  QStackedWidget* clockPages_;
  QLabel* clock_;
  QLabel* usedLabel_;
  QLabel* scoreLine_;
  QWidget* navigator_;
  QVector<QAbstractButton*> navigatorButtons_;
  QButtonGroup* navigatorGroup_;
  QLabel* pageLabel_;
  QTimer* tick_;
  QTimer* scroll_;
};
