#pragma once

#include "toolkit/screen_dialog.h"

class DatasetModel;
class QLCDNumber;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class Bank;

// 章节练习: the chapter tree with its progress, bank-wide totals, and the doors to
// the practice modes, question entry and the settings.
class ChapterBrowser : public ScreenDialog {
  Q_OBJECT

 public:
  // DueReview (今日复习) takes no chapter: the questions of every chapter due today.
  enum Mode { NewQuestions = 1, WrongQuestions = 2, Review = 3, DoubleClick = 4, DueReview = 5 };

  explicit ChapterBrowser(Bank& dm, QWidget* parent = nullptr);
  ~ChapterBrowser() override;

  // The statement of a practice mode on a chapter code.
  static QString SelectionStatement(Mode mode, const QString& chapterCode);
  QString lastChapter() const { return lastChapter_; }
  QTableView* grid() const { return grid_; }
  // Opens on the first chapter whose code starts with one of the prefixes (a subject),
  // that row at the top of the list.
  void startAtSubject(const QStringList& prefixes);
  // 解析指导: the current chapter's guidance in the analysis viewer.
  void showGuidance();
  QPushButton* guidanceButton() const { return guidance_; }
  // Starts practice on the current row (the mode buttons and the double-click).
  void startPractice(Mode mode);
  // 今日复习 without the browser: the practice screen on the due questions, or the
  // message that none are due.
  static void PracticeDueReview(Bank& dm, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
  // Enter in the search box searches, and goes no further (to the default button).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closingStep() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadFromBank();
  // loadFromBank after a step elsewhere; a bank that cannot be read says so.
  void refresh();
  void applyLayout();
  void showTotals();
  void showCount(int counter, int value);
  void openMusicSettings();
  void enterOwnQuestions();
  void importQuestions();
  // 搜索: the search window on the box's text; practice from it starts there.
  void searchQuestions();
  // The grid and the question total after questions were added to the bank.
  void showAdded(const QString& chapterCode, int added);
  void releaseHandles();

  Bank& dm_;
  bool compact_ = false;
  QString lastChapter_;
  QPixmap background_;
  QTableView* grid_;
  DatasetModel* model_;
  QList<QLabel*> counterLabels_;
  QList<QLCDNumber*> counters_;
  QLabel* score_;
  QList<QPushButton*> faces_;
  QPushButton* import_;
  QPushButton* guidance_;
  bool subjectOnTop_ = false;
  QLineEdit* searchBox_;
  QPushButton* searchButton_;
};
