#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "demo_program.h"
#include "exam/exam_screen.h"
#include "exam/paper_assembly.h"
#include "practice/answer_area.h"
#include "shell/app_state.h"
#include "store/codes.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

class ExamScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    AppState::screenMode = QStringLiteral("1024");
    dm = demo.open();
    ASSERT_TRUE(dm->connected());
  }
  void TearDown() override { AppClock::useSystem(); }

  std::unique_ptr<TFrmExam> start(int paperNo) {
    AppState::currentPaperNo = paperNo;
    paper = AppendArchiveRow(*dm, paperNo, AppClock::today());
    CreatePaperTable(*dm, paper);
    auto exam = std::make_unique<TFrmExam>(*dm);
    exam->PreparePaper(paper.tableName, paper.paperName, QStringLiteral("new"), 0, QStringLiteral("0:00:00"));
    exam->OpenPaper();
    exam->show();
    return exam;
  }
  // Answers question k with its key (right) or another letter (wrong); non-choice
  // questions are answered "会".
  void answer(TFrmExam& exam, int k, bool right) {
    exam.showQuestionNumber(k);
    Dataset& row = dm->Cn1Query_exam;
    const QString key = row.text(QStringLiteral("A2"));
    const int page = exam.answerArea()->page();
    if (page == kPageSingle || page == kPageMultiple) {
      const QString letters = right ? key : (key == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"));
      for (QChar c : letters) exam.answerArea()->pressOption(c.unicode() - 'A');
    } else if (page == kPageTrueFalse) {
      const bool pressTrue = (key == QLatin1String("A")) == right;
      QTest::mouseClick(exam.findChild<QAbstractButton*>(pressTrue ? QStringLiteral("true") : QStringLiteral("false")),
                        Qt::LeftButton);
    } else {
      exam.answerArea()->restore(right ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }
  void answerFirst(TFrmExam& exam, int n) {
    for (int k = 1; k <= n; ++k) answer(exam, k, true);
    exam.showQuestionNumber(n + 1 <= exam.questionCount() ? n + 1 : 1);
  }
  bool archived() {
    return dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj where A1=?"), {paper.tableName}).toInt() == 1;
  }

  DemoProgram demo;
  std::unique_ptr<TDM1> dm;
  PaperNumbering paper;
};

}  // namespace

TEST_F(ExamScreenTest, SubmittingAsksByTheUnansweredCount) {
  const struct {
    int answered;
    int choice;  // 1 确定, 3 取消, 2 作废
    const char* text;  // nullptr: no question, dropped silently
    bool graded, kept;
  } cases[] = {
      {0, 1, nullptr, false, false},
      {1, 3, "你还有36道题未做，确定要交卷吗？", false, true},
      {1, 2, "你还有36道题未做，确定要交卷吗？", false, false},
      {37, 1, "恭喜你已经做完试卷，确定要交卷吗？", true, true},
  };
  for (const auto& c : cases) {
    QStringList asked;
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      asked << q.text;
      if (q.kind == QLatin1String("dialog")) EXPECT_EQ(q.buttons, (QStringList{"确定", "取消", "作废"}));
      return QVariant(c.choice);
    });
    auto exam = start(1);
    answerFirst(*exam, c.answered);
    exam->SubmitPaper();
    if (c.text) {
      ASSERT_FALSE(asked.isEmpty()) << c.answered;
      EXPECT_EQ(asked.first(), QString::fromUtf8(c.text));
    } else {
      EXPECT_TRUE(asked.isEmpty());
    }
    EXPECT_EQ(exam->reviewing(), c.graded) << c.answered;
    EXPECT_EQ(archived(), c.kept) << c.answered << " " << c.choice;
    EXPECT_EQ(exam->isVisible(), c.choice == 3 || c.graded) << c.answered;
  }
}

TEST_F(ExamScreenTest, GradingScoresTheRightAnswersAndKeepsByThePassMark) {
  const struct {
    int passMark;
    bool kept;
  } cases[] = {{10, true}, {11, false}};
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=?"), {c.passMark});
    dm->Cn1Table_plan.close();
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(1); });
    auto exam = start(1);
    for (int k = 1; k <= 10; ++k) answer(*exam, k, true);  // ten single choices, one point each
    for (int k = 11; k <= 37; ++k) answer(*exam, k, false);
    AppClock::advance(125);
    exam->SubmitPaper();
    ASSERT_TRUE(exam->reviewing());
    EXPECT_EQ(exam->score(), 10);
    EXPECT_EQ(exam->findChild<QLabel*>(QStringLiteral("scoreLine"))->text(), QStringLiteral("得分：10 分"));
    EXPECT_EQ(exam->timeUsed(), QStringLiteral("0:02:05"));
    EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select D2 from tab_cj where A1=?"), {paper.tableName}).toString(),
              QStringLiteral("0:02:05"));
    EXPECT_EQ(exam->faceOf(1), QStringLiteral("yes"));
    EXPECT_EQ(exam->faceOf(12), QStringLiteral("no"));
    exam->SubmitPaper();  // "关闭" in review
    EXPECT_EQ(archived(), c.kept) << c.passMark;
  }
  // The bank learnt every answer of the paper.
  EXPECT_GE(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ where E3 > 0")).toInt(), 37);
  EXPECT_GE(dm->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(), 74);
}

TEST_F(ExamScreenTest, PausedTimeIsNotCountedAndTimeOutGradesOrDrops) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
  auto exam = start(1);
  AppClock::advance(60);
  QTest::mouseClick(exam->findChild<QPushButton*>(QStringLiteral("pause")), Qt::LeftButton);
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
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamTime=100"));
    dm->Cn1Table_plan.close();
    auto paper2 = start(2);
    answerFirst(*paper2, c.answered);
    AppClock::advance(100);
    paper2->ClockTick();
    EXPECT_EQ(paper2->reviewing(), c.graded) << c.answered;
    EXPECT_EQ(archived(), c.graded) << c.answered;
    EXPECT_TRUE(responder.asked().last().text == QStringLiteral("很遗憾，考试时间到了！"));
  }
}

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
