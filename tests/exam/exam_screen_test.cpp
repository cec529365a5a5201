/*
 * Drives the exam screen through whole papers against a demo question bank and checks its
 * submission prompts, grading, archiving, timing, navigation, and keyboard and accessibility
 * input. The fixture pins the application clock and opens the bank through DemoProgram. start()
 * numbers a fresh paper and opens an ExamScreen on it. The answer helpers read the key from the
 * current row of Cn1Query_exam, so a question must be shown before it is answered. Each test
 * installs a ScriptedResponder before starting a paper, so every modal question the screen asks is
 * recorded and answered by script.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTest>

#include "accessible_press.h"
#include "answer_controls.h"
#include "demo_program.h"
#include "exam/archive_window.h"
#include "exam/exam_screen.h"
#include "exam/paper_export.h"
#include "exam/paper_assembly.h"
#include "practice/answer_area.h"
#include "shell/services/app_state.h"
#include "shell/services/progress_window.h"
#include "store/codes.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

// Shared state for every test: the demo program, the bank opened from it, and the numbering of the
// paper most recently started.
class ExamScreenTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE inside SetUp stops the test before its body runs when the bank did not connect.
  void SetUp() override {
    // With the clock fixed, elapsed time moves only through AppClock::advance. Advancing 125
    // seconds therefore reads exactly 0:02:05 on screen and in the archive.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    AppState::screenMode = QStringLiteral("1024");
    dm = demo.open();
    ASSERT_TRUE(dm->connected());
  }
  // Puts the real clock back so a pinned clock does not leak into later tests.
  void TearDown() override { AppClock::useSystem(); }

  // Sets the global paper number before numbering the paper and stores the numbering in `paper`.
  // Each call overwrites it, so archived() always checks the latest paper. show() is needed so
  // that isVisible() can tell whether the screen closed itself.
  std::unique_ptr<ExamScreen> start(int paperNo) {
    AppState::currentPaperNo = paperNo;
    paper = StartNewPaper(*dm, paperNo, AppClock::today());
    auto exam = std::make_unique<ExamScreen>(*dm);
    exam->PreparePaper(paper.tableName, paper.paperName, paperNo, QStringLiteral("new"), 0, QStringLiteral("0:00:00"));
    exam->OpenPaper();
    exam->show();
    return exam;
  }
  // Answers question k with its key (right) or another letter (wrong); non-choice
  // questions are answered "会".
  void answer(ExamScreen& exam, int k, bool right) {
    // The question must be on show first, because the key is read from whichever row Cn1Query_exam
    // currently rests on. The key is upper-cased so a lower-case key in the bank still maps onto
    // the option letters.
    exam.showQuestionNumber(k);
    Dataset& row = dm->Cn1Query_exam;
    const QString key = row.text(QStringLiteral("A2")).toUpper();
    const int page = exam.answerArea()->page();
    if (page == kPageSingle || page == kPageMultiple) {
      // A wrong answer is B when the key is A, otherwise A. For a multiple-choice key of AB the
      // wrong answer is A, which still differs from the key.
      const QString letters = right ? key : (key == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"));
      // Each letter becomes an option index by its distance from A; for example, C gives 2.
      for (QChar c : letters) exam.answerArea()->pressOption(c.unicode() - 'A');
    } else if (page == kPageTrueFalse) {
      // Presses true for a right answer to a key of A, or for a wrong answer to any other key;
      // otherwise it presses false.
      const bool pressTrue = (key == QLatin1String("A")) == right;
      QTest::mouseClick(exam.findChild<QAbstractButton*>(pressTrue ? QStringLiteral("true") : QStringLiteral("false")),
                        Qt::LeftButton);
    } else {
      // A failed ASSERT here returns only from this helper, while gtest still records the failure.
      ASSERT_EQ(page, kPageSubjective);
      SelfAssess(&exam, right);
    }
  }
  // After answering, moves on to question n + 1, or back to 1 when n is the last question, so the
  // screen leaves the final answered question. With n = 0 nothing is answered and question 1 is
  // shown.
  void answerFirst(ExamScreen& exam, int n) {
    for (int k = 1; k <= n; ++k) answer(exam, k, true);
    exam.showQuestionNumber(n + 1 <= exam.questionCount() ? n + 1 : 1);
  }
  static QAbstractButton* control(const QWidget& exam, const QString& name) {
    return exam.findChild<QAbstractButton*>(name);
  }
  static void click(const QWidget& exam, const QString& name) { QTest::mouseClick(control(exam, name), Qt::LeftButton); }
  // Reads E2 for one question. A question with no stored answer reads as an empty string.
  QString bankAnswer(const QString& id) {
    return dm->ADOCn1.scalar(QStringLiteral("select E2 from tab_answ where A1=?"), {id}).toString();
  }
  // True only when exactly one archive row carries this paper's table name.
  bool archived() {
    return dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj where A1=?"), {paper.tableName}).toInt() == 1;
  }

  DemoProgram demo;
  std::unique_ptr<Bank> dm;
  PaperNumbering paper;
};

}  // namespace

// Paper 1 has 37 questions. With none answered, all 37 are open and the two-button warning
// appears. With one answered, 36 remain and three buttons are offered. With all answered, the
// congratulation appears. The expected results show that the archive row already exists while a
// paper is open, and only dropping the paper removes it.
TEST_F(ExamScreenTest, SubmittingAsksByTheUnansweredCount) {
  const QString ungraded = QStringLiteral(
      "还有 37 题未答（本试卷未答 37 题及以上不评分），交卷后本试卷不计成绩，也不存入试卷档案。确定要交卷吗？");
  const QStringList threeWays = {QStringLiteral("确定"), QStringLiteral("取消"), QStringLiteral("作废")};
  const QStringList twoWays = {QStringLiteral("确定"), QStringLiteral("取消")};
  const struct {
    int answered;
    int choice;  // 1 确定, 3 取消, 2 作废 (取消 of the two-button question)
    QString text;
    QStringList buttons;
    QString afterwards;  // what is said once the paper is gone
    bool graded, kept, stays;
  } cases[] = {
      {0, 1, ungraded, twoWays, QStringLiteral("本试卷有 37 题未答，不计成绩，没有存入试卷档案。"), false, false, false},
      {0, 2, ungraded, twoWays, {}, false, true, true},
      {1, 3, QStringLiteral("你还有36道题未做，确定要交卷吗？"), threeWays, {}, false, true, true},
      {1, 2, QStringLiteral("你还有36道题未做，确定要交卷吗？"), threeWays, {}, false, false, false},
      {37, 1, QStringLiteral("恭喜你已经做完试卷，确定要交卷吗？"), threeWays, {}, true, true, true},
  };
  // Every case gets its own responder and a fresh paper. The previous screen is destroyed when its
  // unique_ptr leaves the loop body.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answered << " answered, choice " << c.choice);
    QList<ModalResponder::Question> asked;
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      asked << q;
      return QVariant(c.choice);
    });
    auto exam = start(1);
    answerFirst(*exam, c.answered);
    exam->SubmitPaper();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first().text, c.text);
    EXPECT_EQ(asked.first().buttons, c.buttons);
    // Dropping a paper adds a second message after the first question; every other choice asks
    // exactly once.
    EXPECT_EQ(asked.size(), c.afterwards.isEmpty() ? 1 : 2);
    if (!c.afterwards.isEmpty()) { EXPECT_EQ(asked.last().text, c.afterwards); }
    EXPECT_EQ(exam->reviewing(), c.graded);
    EXPECT_EQ(archived(), c.kept);
    EXPECT_EQ(exam->isVisible(), c.stays);
  }
}

// Ten right single choices score 10. A pass mark of 10 keeps the paper and a pass mark of 11 does
// not, so a score equal to the pass mark is enough.
TEST_F(ExamScreenTest, GradingScoresTheRightAnswersAndKeepsByThePassMark) {
  const struct {
    int passMark;
    bool kept;
  } cases[] = {{10, true}, {11, false}};
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=?"), {c.passMark});
    // The plan table is closed after each update, as this file does before every plan change that
    // the next paper must see.
    dm->Cn1Table_plan.close();
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
    auto exam = start(1);
    for (int k = 1; k <= 10; ++k) answer(*exam, k, true);  // ten single choices, one point each
    for (int k = 11; k <= 37; ++k) answer(*exam, k, false);
    // 125 seconds is 2 minutes 5 seconds. That value is checked both in timeUsed() and in the D2
    // column of the archive.
    AppClock::advance(125);
    exam->SubmitPaper();
    ASSERT_TRUE(exam->reviewing());
    EXPECT_EQ(exam->score(), 10);
    EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("scoreLine"))->text(), QStringLiteral("得分：10 分"));
    EXPECT_EQ(exam->timeUsed(), QStringLiteral("0:02:05"));
    EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select D2 from tab_cj where A1=?"), {paper.tableName}).toString(),
              QStringLiteral("0:02:05"));
    EXPECT_EQ(exam->faceOf(1), QStringLiteral("yes"));
    // Question 12 lies in the range answered wrongly (11 to 37), so its face differs from that of
    // question 1.
    EXPECT_EQ(exam->faceOf(12), QStringLiteral("no"));
    // The pass mark decides archiving only when review is closed, so the archive check comes after
    // this second call.
    exam->SubmitPaper();  // "关闭" in review
    EXPECT_EQ(archived(), c.kept) << c.passMark;
  }
  // The bank learnt every answer of the paper.
  EXPECT_GE(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ where E3 > 0")).toInt(), 37);
  EXPECT_GE(dm->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(), 74);
}

// The 600 seconds spent paused are not counted: 60 seconds before the pause gives 0:01:00, and 30
// seconds after resuming gives 0:01:30.
TEST_F(ExamScreenTest, PausedTimeIsNotCountedAndTimeOutGradesOrDrops) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
  auto exam = start(1);
  AppClock::advance(60);
  QTest::mouseClick(exam->findChild<QPushButton*>(QStringLiteral("pause")), Qt::LeftButton);
  // While the paper is paused it cannot be submitted.
  EXPECT_FALSE(exam->findChild<QPushButton*>(QStringLiteral("submit"))->isEnabled());
  AppClock::advance(600);
  exam->ClockTick();
  EXPECT_EQ(exam->clockText(), QStringLiteral("0:01:00"));
  QTest::mouseClick(exam->findChild<QPushButton*>(QStringLiteral("pause")), Qt::LeftButton);
  AppClock::advance(30);
  exam->ClockTick();
  EXPECT_EQ(exam->clockText(), QStringLiteral("0:01:30"));

  // Time-out: 94 unanswered questions grade the paper, 95 drop it.
  const struct {
    int answered;
    bool graded;
  } cases[] = {{6, true}, {5, false}};
  // Paper 2 has 100 questions, so 6 answered leaves 94 unanswered and 5 leaves 95. ExamTime=100
  // together with a 100-second advance puts this tick at the time limit.
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamTime=100"));
    dm->Cn1Table_plan.close();
    auto paper2 = start(2);
    answerFirst(*paper2, c.answered);
    AppClock::advance(100);
    paper2->ClockTick();
    EXPECT_EQ(paper2->reviewing(), c.graded) << c.answered;
    EXPECT_EQ(archived(), c.graded) << c.answered;
    // One responder serves the whole test, so asked() keeps growing and only its last entries
    // belong to this case.
    const auto asked = responder.asked();
    ASSERT_GE(asked.size(), c.graded ? 1 : 2);
    if (c.graded) {
      EXPECT_EQ(asked.last().text, QStringLiteral("很遗憾，考试时间到了！"));
    } else {
      EXPECT_EQ(asked.at(asked.size() - 2).text, QStringLiteral("很遗憾，考试时间到了！"));
      EXPECT_EQ(asked.last().text, QStringLiteral("本试卷有 95 题未答，不计成绩，没有存入试卷档案。"));
    }
  }
}

// The navigator pages cover questions 1 to 39, 40 to 78 and 79 onward. On the third page nav22 is
// 79 + 21 = 100, and nav23 would be question 101, so it is disabled.
TEST_F(ExamScreenTest, EveryQuestionOfALongPaperIsReachable) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto exam = start(2);
  ASSERT_EQ(exam->questionCount(), 100);
  exam->showQuestionNumber(39);
  QTest::mouseClick(exam->findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
  EXPECT_EQ(exam->currentQuestion(), 40);
  EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("第2/3页"));
  QTest::mouseClick(exam->findChild<QPushButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
  QTest::mouseClick(exam->findChild<QAbstractButton*>(QStringLiteral("nav22")), Qt::LeftButton);
  EXPECT_EQ(exam->currentQuestion(), 100);
  EXPECT_FALSE(exam->findChild<QPushButton*>(QStringLiteral("next"))->isEnabled());
  EXPECT_FALSE(exam->findChild<QAbstractButton*>(QStringLiteral("nav23"))->isEnabled());
}

// Self-assessed questions score their points only when marked known: paper 4 gives 6 × 10 = 60 and
// paper 5 gives 4 × 15 = 60. A pass mark of 0 makes both papers archived.
TEST_F(ExamScreenTest, SelfAssessedPapersAreAnsweredThroughTheirPageAndGradedByTheirPoints) {
  const struct {
    int paperNo;
    const char* typeName;
    int questions, points, known;
  } cases[] = {
      {4, "申论综述", 10, 10, 6},  // 案例分析试卷
      {5, "计算", 6, 15, 4},       // 专业实务试卷
  };
  dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=0"));
  for (const auto& c : cases) {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
    auto exam = start(c.paperNo);
    ASSERT_EQ(exam->questionCount(), c.questions) << c.paperNo;
    QStringList ids;
    for (int k = 1; k <= c.questions; ++k) {
      click(*exam, QStringLiteral("nav%1").arg(k));
      ASSERT_EQ(exam->answerArea()->page(), kPageSubjective) << c.paperNo << " " << k;
      EXPECT_EQ(exam->answerArea()->subjectiveLabel(), QString::fromUtf8(c.typeName));
      const auto* label = exam->findChild<QLabel*>(QStringLiteral("subjectiveLabel"));
      // Lays the text out at the label's width with room to spare in height. The measured height
      // must then fit the label, or the wrapped text would be cut.
      const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000), Qt::AlignCenter,
                                                           label->text());
      EXPECT_LE(text.height(), label->height()) << "every character of the label shows";
      EXPECT_EQ(exam->answerArea()->answerText(), QString()) << "nothing carried over to " << k;
      ids << dm->Cn1Query_exam.text(QStringLiteral("A1"));
      // The first `known` questions are marked known and the rest unknown, which sets both the
      // score and the answer stored per question.
      SelfAssess(exam.get(), k <= c.known);
    }
    // Every question is answered, so pressing submit asks only the congratulation question.
    click(*exam, QStringLiteral("submit"));
    ASSERT_EQ(responder.asked().size(), 1);
    EXPECT_EQ(responder.asked()[0].text, QStringLiteral("恭喜你已经做完试卷，确定要交卷吗？"));
    ASSERT_TRUE(exam->reviewing()) << c.paperNo;
    EXPECT_EQ(exam->score(), c.known * c.points) << c.paperNo;
    EXPECT_TRUE(archived());
    for (int k = 1; k <= c.questions; ++k) {
      EXPECT_EQ(exam->faceOf(k), k <= c.known ? QStringLiteral("yes") : QStringLiteral("no")) << k;
      EXPECT_EQ(bankAnswer(ids[k - 1]), k <= c.known ? QStringLiteral("1") : QStringLiteral("0")) << k;
    }
  }
}

TEST_F(ExamScreenTest, AQuestionShowsNothingOfTheQuestionBefore) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  // Paper 1: questions 11 … 20 are multiple choices, 21 … 30 true/false, 31 简答.
  auto exam = start(1);
  // Clicking the navigator button of the question already on show must not reset the answer being
  // given, so AB survives.
  click(*exam, QStringLiteral("nav20"));
  ASSERT_EQ(exam->answerArea()->page(), kPageMultiple);
  click(*exam, QStringLiteral("multipleA"));
  click(*exam, QStringLiteral("multipleB"));
  click(*exam, QStringLiteral("nav20"));  // the question on show keeps the answer being given
  EXPECT_EQ(exam->answerArea()->answerText(), QStringLiteral("AB"));
  click(*exam, QStringLiteral("next"));
  EXPECT_EQ(exam->answerArea()->page(), kPageTrueFalse);
  EXPECT_EQ(exam->answerArea()->answerText(), QString());
  const QString trueFalseId = dm->Cn1Query_exam.text(QStringLiteral("A1"));
  // Leaving question 21 without an answer stores nothing in the bank, and its face stays "up".
  click(*exam, QStringLiteral("nav31"));
  EXPECT_EQ(exam->answerArea()->page(), kPageSubjective);
  EXPECT_EQ(exam->answerArea()->subjectiveLabel(), QStringLiteral("简答"));
  EXPECT_EQ(exam->answerArea()->answerText(), QString());
  EXPECT_EQ(exam->faceOf(21), QStringLiteral("up"));
  EXPECT_EQ(bankAnswer(trueFalseId), QString());

  // Paper 2: question 81 is the first of type 65 after 80 of types 61 and 62.
  exam = start(2);
  click(*exam, QStringLiteral("nextPage"));
  click(*exam, QStringLiteral("nextPage"));
  ASSERT_EQ(exam->currentQuestion(), 79);
  // nav2 on the third navigator page is question 80, the last question before type 65 begins.
  click(*exam, QStringLiteral("nav2"));
  SelfAssess(exam.get(), true);
  click(*exam, QStringLiteral("next"));
  EXPECT_EQ(exam->answerArea()->page(), kPageSubjective);
  EXPECT_EQ(exam->answerArea()->subjectiveLabel(), QStringLiteral("主观"));
  EXPECT_EQ(exam->answerArea()->answerText(), QString());
  click(*exam, QStringLiteral("next"));
  EXPECT_EQ(exam->faceOf(80), QStringLiteral("over"));
  EXPECT_EQ(exam->faceOf(81), QStringLiteral("up"));
}

TEST_F(ExamScreenTest, TheNavigatorPageAlwaysHoldsTheCurrentQuestion) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto exam = start(2);
  // Collects the names of the checked navigator buttons; exactly one should be checked at any
  // time.
  const auto pressed = [&] {
    QStringList names;
    for (int i = 1; i <= ExamScreen::kNavigatorButtons; ++i)
      if (control(*exam, QStringLiteral("nav%1").arg(i))->isChecked()) names << QStringLiteral("nav%1").arg(i);
    return names;
  };
  click(*exam, QStringLiteral("nextPage"));
  click(*exam, QStringLiteral("nextPage"));
  EXPECT_EQ(exam->currentQuestion(), 79);
  EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("numberLine"))->text(), QStringLiteral("第79题"));
  EXPECT_EQ(pressed(), QStringList{QStringLiteral("nav1")});
  // Stepping back from 79 crosses onto page 2, where question 78 is its 39th button.
  click(*exam, QStringLiteral("previous"));
  EXPECT_EQ(exam->currentQuestion(), 78);
  EXPECT_EQ(pressed(), QStringList{QStringLiteral("nav39")});
  // previousPage lands on the first question of the earlier page, here question 1.
  click(*exam, QStringLiteral("previousPage"));
  EXPECT_EQ(exam->currentQuestion(), 1);
  EXPECT_EQ(pressed(), QStringList{QStringLiteral("nav1")});
  EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(), QStringLiteral("第1/3页"));
}

// Only rows with A13=11 get lower-case keys. answer() presses upper-case letters, so a full score
// shows that grading ignores case. The verdict shown for question 1 must agree with that.
TEST_F(ExamScreenTest, FacesPanelAndGradingAgreeOnALowerCaseKey) {
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set A2=lower(A2) where A13=11"));
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
  auto exam = start(1);
  for (int k = 1; k <= 37; ++k) answer(*exam, k, true);
  exam->SubmitPaper();
  ASSERT_TRUE(exam->reviewing());
  EXPECT_EQ(exam->score(), 100);
  EXPECT_EQ(exam->faceOf(1), QStringLiteral("yes"));
  click(*exam, QStringLiteral("nav1"));
  click(*exam, QStringLiteral("answer"));
  EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("verdict"))->text(), QStringLiteral("恭喜你，做对了！"));
}

TEST_F(ExamScreenTest, AReviewedPaperShowsItsOwnTypesAfterAnotherPaperWasSat) {
  dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=0"));
  {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
    auto exam = start(2);
    // Answers 64 of 100 questions, leaving 36 open. With a pass mark of 0 the paper is graded and
    // archived.
    answerFirst(*exam, 64);
    exam->SubmitPaper();
    ASSERT_TRUE(exam->reviewing());
    exam->SubmitPaper();
  }
  // Copied before start(1) overwrites `paper`.
  const PaperNumbering paper2 = paper;
  {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
    // Sitting paper 1 last makes the global paper number 1. The review must then take paper 2's
    // types from the archive, not from the global value.
    start(1)->SubmitPaper();  // nothing answered: dropped
  }
  ASSERT_EQ(AppState::currentPaperNo, 1);

  const struct {
    const char* name;
    bool olderBank;  // archived before the paper number was stored: read from the title
  } cases[] = {{"stored number", false}, {"older bank", true}};
  for (const auto& c : cases) {
    if (c.olderBank) {
      // The bank is closed before it is opened a second time through Database.
      dm.reset();
      Database bank;
      ASSERT_TRUE(bank.open(demo.programDir() + BankRelativePath(), BankKey()));
      // Rebuilds tab_cj from the listed columns only, so the PaperNo column is gone.
      bank.exec(QStringLiteral("create table cj_old as select A1, A3, A3_1, A6, D1, D2 from tab_cj"));
      bank.exec(QStringLiteral("drop table tab_cj"));
      bank.exec(QStringLiteral("alter table cj_old rename to tab_cj"));
      bank.close();
      dm = demo.open();
      // After reopening, PaperNo is present again, so opening the bank restores the column even
      // for rows archived without it.
      EXPECT_TRUE(dm->ADOCn1.columnNames(QStringLiteral("tab_cj")).contains(QStringLiteral("PaperNo")));
    }
    struct Seen {
      int paperNo = 0;
      QString typeLabel, subjectiveLabel;
    } seen;
    // The review screen arrives as the window of a modal question. The responder records what it
    // shows and closes it so the click on the archive returns.
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (auto* exam = qobject_cast<ExamScreen*>(q.window)) {
        seen = {exam->paperNo(), exam->findChild<QLabel*>(QStringLiteral("typeLabel"))->text(),
                exam->answerArea()->subjectiveLabel()};
        exam->close();
      }
      return {};
    });
    ArchiveWindow archive(*dm);
    archive.show();
    // Moves the archive's current row onto paper 2, which is the row the review button acts on.
    ASSERT_TRUE(dm->Cn1Table_cj.locate(QStringLiteral("A1"), paper2.tableName)) << c.name;
    QTest::mouseClick(archive.findChild<QPushButton*>(QStringLiteral("reviewButton")), Qt::LeftButton);
    EXPECT_EQ(seen.paperNo, 2) << c.name;
    EXPECT_EQ(seen.typeLabel, QStringLiteral("简答 每题1分 共50分")) << c.name;
    EXPECT_EQ(seen.subjectiveLabel, QStringLiteral("简答")) << c.name;
    archive.close();
  }
  // The exported document must also group paper 2 by its own types.
  const auto document = BuildPaperDocument(*dm, paper2.tableName, paper2.paperName, 2);
  const QString text = document->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("一、简答[共50题，每题1分，总计50分]"))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("三、主观[共20题，每题1分，总计20分]")));
}

TEST_F(ExamScreenTest, ABankHeldByAnotherProgramKeepsTheAnswerOnThePage) {
  QStringList said;
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    said << q.text;
    return QVariant(1);
  });
  // A short busy timeout makes a write against the locked bank fail quickly instead of waiting.
  dm->ADOCn1.setBusyTimeout(50);
  auto exam = start(1);
  exam->showQuestionNumber(1);
  const QString key = dm->Cn1Query_exam.text(QStringLiteral("A2")).toUpper();
  const QString id = dm->Cn1Query_exam.text(QStringLiteral("A1"));
  exam->answerArea()->pressOption(key.at(0).unicode() - 'A');
  Database other;
  ASSERT_TRUE(other.open(demo.programDir() + BankRelativePath(), BankKey()));
  // begin immediate takes the write lock at once and holds it until commit.
  other.exec(QStringLiteral("begin immediate"));  // another program writing

  const QString refused = QStringLiteral("答案未能保存：题库正被其他程序使用，请稍后再试！");
  // The answer to question 1 cannot be saved, so the screen stays on question 1 and keeps the
  // answer on the page.
  click(*exam, QStringLiteral("next"));
  EXPECT_EQ(said, QStringList{refused});
  EXPECT_EQ(exam->currentQuestion(), 1);
  EXPECT_EQ(exam->answerArea()->answerText(), key);
  said.clear();
  // Submitting is refused in the same way: the paper is not graded and stays open.
  exam->SubmitPaper();  // the last answer cannot be kept: no grading yet, the clock goes on
  EXPECT_EQ(said.last(), refused);
  EXPECT_FALSE(exam->reviewing());

  // Once the other writer commits, the same move saves the answer and advances.
  other.exec(QStringLiteral("commit"));
  said.clear();
  click(*exam, QStringLiteral("next"));
  EXPECT_TRUE(said.isEmpty());
  EXPECT_EQ(exam->currentQuestion(), 2);
  EXPECT_EQ(bankAnswer(id), key);
}

TEST_F(ExamScreenTest, BackspaceAndEnterMoveInReviewAsInAnswering) {
  // Paper 1: questions 1 … 10 are single choices, 11 … 20 multiple, 21 … 30
  // true/false, 31 … 37 self-assessed: every page takes the keys.
  const struct {
    int from;
    Qt::Key key;
    int to;
  } moves[] = {
      {1, Qt::Key_Return, 2},     {2, Qt::Key_Enter, 3},      {3, Qt::Key_Backspace, 2},
      {1, Qt::Key_Backspace, 1},  // no question before the first
      {12, Qt::Key_Return, 13},   {13, Qt::Key_Backspace, 12}, {22, Qt::Key_Return, 23},
      {23, Qt::Key_Backspace, 22}, {32, Qt::Key_Enter, 33},    {33, Qt::Key_Backspace, 32},
      {37, Qt::Key_Return, 37},   // none after the last
  };
  // Question 1 is answered and question 21 gets B, leaving 35 open. The three-button question is
  // answered 1, so the paper is graded and review can begin.
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
  auto exam = start(1);
  answerFirst(*exam, 1);
  exam->showQuestionNumber(21);
  // On a true/false page the B key answers.
  QTest::keyClick(exam.get(), Qt::Key_B);
  EXPECT_EQ(exam->answerArea()->answerText(), QStringLiteral("B")) << "B answers 错 while answering";
  for (bool review : {false, true}) {
    if (review) {
      exam->SubmitPaper();
      ASSERT_TRUE(exam->reviewing());
    }
    for (const auto& m : moves) {
      exam->showQuestionNumber(m.from);
      // Return and Enter move forward and Backspace moves back. Neither moves past the first or
      // the last question, in answering or in review.
      QTest::keyClick(exam.get(), m.key);
      EXPECT_EQ(exam->currentQuestion(), m.to) << (review ? "review " : "answering ") << m.from << " " << m.key;
    }
  }
  // The letters give answers only while answering.
  exam->showQuestionNumber(22);
  // In review, a letter key must not change the shown answer, on a true/false page or on a choice
  // page.
  const QString judged = exam->answerArea()->answerText();
  QTest::keyClick(exam.get(), judged == QLatin1String("A") ? Qt::Key_B : Qt::Key_A);
  EXPECT_EQ(exam->answerArea()->answerText(), judged);
  exam->showQuestionNumber(1);
  const QString given = exam->answerArea()->answerText();
  QTest::keyClick(exam.get(), given == QLatin1String("A") ? Qt::Key_B : Qt::Key_A);
  EXPECT_EQ(exam->answerArea()->answerText(), given);
}

TEST_F(ExamScreenTest, AFailedGradingTakesDownTheProgressWindowBeforeSayingSo) {
  // The type table is gone: a fault of the bank, not one the learner can mend.
  const QString kNotGraded = QStringLiteral("试卷未能评分：题库暂时无法使用，请稍后再试！");
  const struct {
    const char* name;
    // Each case ends the paper its own way, but both must report the same grading failure.
    std::function<void(ExamScreen&)> end;
  } cases[] = {
      {"submitted", [](ExamScreen& exam) { exam.SubmitPaper(); }},
      {"time-out",
       [](ExamScreen& exam) {
         AppClock::advance(100);
         exam.ClockTick();
       }},
  };
  dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamTime=100"));
  dm->Cn1Table_plan.close();
  for (const auto& c : cases) {
    QStringList said;
    // Starts as true so that the test also fails if the failure message is never asked.
    bool progressShownWithError = true;
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      said << q.text;
      // Records whether the progress window is still visible at the moment the failure is asked.
      if (q.text == kNotGraded) progressShownWithError = InstalledProgressWindow()->isVisible();
      return QVariant(1);
    });
    auto exam = start(1);
    answerFirst(*exam, 1);
    // Without tab_tx1 there are no points to grade by. The table is renamed back right after, so
    // the next case and later tests find it.
    dm->ADOCn1.exec(QStringLiteral("alter table tab_tx1 rename to tx1_gone"));  // no points to grade by
    c.end(*exam);
    dm->ADOCn1.exec(QStringLiteral("alter table tx1_gone rename to tab_tx1"));
    EXPECT_EQ(said.last(), kNotGraded) << c.name;
    EXPECT_FALSE(progressShownWithError) << c.name;
    EXPECT_FALSE(InstalledProgressWindow()->isVisible()) << c.name;
  }
}

TEST_F(ExamScreenTest, NavigatorButtonsPressThroughAccessibilityAsByMouse) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto exam = start(1);
  // Pressing through the accessibility action must select the question like a mouse click does.
  ASSERT_TRUE(PressThroughAccessibility(control(*exam, QStringLiteral("nav5"))));
  EXPECT_EQ(exam->currentQuestion(), 5);
  EXPECT_TRUE(control(*exam, QStringLiteral("nav5"))->isChecked());
  // Pressing the navigator button of the question already on show keeps it checked.
  ASSERT_TRUE(PressThroughAccessibility(control(*exam, QStringLiteral("nav5"))));  // the one on show stays pressed
  EXPECT_EQ(exam->currentQuestion(), 5);
  EXPECT_TRUE(control(*exam, QStringLiteral("nav5"))->isChecked());
  // Paper 1 has 37 questions, so nav38 has no question and the press is refused.
  EXPECT_FALSE(PressThroughAccessibility(control(*exam, QStringLiteral("nav38"))));  // paper 1 has 37
}
