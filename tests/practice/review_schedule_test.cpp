/*
 * Tests the review schedule in two layers. First, NextReview is checked as a pure function. The
 * checks cover interval, due date, lapses, reps and last date after wrong and right answers, and
 * the cap an exam date sets on the wait. Second, ReviewRecordTest drives RecordPracticeAnswer on a
 * fixture bank and reads tab_review directly. It covers which answers enter the schedule, how
 * answers on later days move the row, the plan's ExamDate, the answer and review written as one
 * unit, the table appearing on an older bank, the DueReview selection, and the two ways the
 * practice screen opens on due questions. Each fixture test fixes the clock at kToday, and
 * TearDown restores it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "practice/chapter_browser.h"
#include "practice/judge.h"
#include "practice/review_schedule.h"
#include "practice_fixture.h"
#include "shell/services/app_state.h"
#include "shell/start_window.h"
#include "store/codes.h"
#include "store/schema.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

const QDate kToday(2026, 12, 12);

// Builds a current state with kToday first and kToday minus interval last, matching the
// DueDate-to-LastDate order that review() reads, as if the last wait had just run out today.
ReviewState State(int interval, int lapses, int reps) {
  return ReviewState{kToday, interval, lapses, reps, kToday.addDays(-interval)};
}

}  // namespace

TEST(NextReview, WrongComesBackTomorrowAndRightWaitsLongerEachTime) {
  const QDate noExam;
  const QDate farExam(2027, 6, 20);
  const struct {
    const char* name;
    std::optional<ReviewState> current;
    bool right;
    QDate exam;
    int interval, lapses, reps;
  } cases[] = {
      {"first answer wrong", std::nullopt, false, noExam, 1, 1, 0},
      {"first answer right", std::nullopt, true, noExam, 3, 0, 1},
      {"right after a lapse", State(1, 1, 0), true, noExam, 3, 1, 1},
      {"right again", State(3, 1, 1), true, farExam, 7, 1, 2},
      {"right a third time", State(7, 1, 2), true, farExam, 15, 1, 3},
      {"right a fourth time", State(15, 1, 3), true, noExam, 31, 1, 4},
      {"never past half a year", State(100, 2, 6), true, noExam, 180, 2, 7},
      {"wrong after a long wait", State(31, 2, 4), false, farExam, 1, 3, 0},
  };
  // Wrong answers reset the interval to 1, add a lapse and zero reps. Right answers go 3, 7, 15,
  // 31, each twice the last plus one. State(100, 2, 6) would reach 201, so the ceiling of 180
  // applies.
  for (const auto& c : cases) {
    const ReviewState next = NextReview(c.current, c.right, kToday, c.exam);
    EXPECT_EQ(next.interval, c.interval) << c.name;
    // The due date is today plus the returned interval in every case.
    EXPECT_EQ(next.due, kToday.addDays(c.interval)) << c.name;
    EXPECT_EQ(next.lapses, c.lapses) << c.name;
    EXPECT_EQ(next.reps, c.reps) << c.name;
    EXPECT_EQ(next.last, kToday) << c.name;
  }
}

TEST(NextReview, AnExamAheadBringsTheQuestionBackBeforeIt) {
  const struct {
    const char* name;
    bool right;
    QDate exam;
    QDate due;
  } cases[] = {
      {"exam in 8 days", true, kToday.addDays(8), kToday.addDays(7)},
      {"exam in 40 days: no effect", true, kToday.addDays(40), kToday.addDays(31)},
      {"exam tomorrow: never before tomorrow", true, kToday.addDays(1), kToday.addDays(1)},
      {"exam tomorrow, wrong", false, kToday.addDays(1), kToday.addDays(1)},
      {"exam today: no bound", true, kToday, kToday.addDays(31)},
      {"exam passed: no bound", true, kToday.addDays(-3), kToday.addDays(31)},
      {"no exam date", true, QDate(), kToday.addDays(31)},
  };
  // From State(15, 1, 3), a right answer would wait 31 days. An exam in 8 days pulls the due date
  // to day 7, the day before it, while one 40 days off leaves 31. The bound never goes below
  // tomorrow, and an exam today or already past sets none.
  for (const auto& c : cases) {
    const ReviewState next = NextReview(State(15, 1, 3), c.right, kToday, c.exam);
    EXPECT_EQ(next.due, c.due) << c.name;
    // The interval follows the bounded due date, for example 7 for the 8-day exam rather than 31.
    EXPECT_EQ(next.interval, kToday.daysTo(c.due)) << c.name;
  }
}

namespace {

// Each test starts at 10:00 on kToday with the set opened on every tab_answ row in a1 order, so
// answer() can reach any question by its id.
class ReviewRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppClock::setFixed(QDateTime(kToday, QTime(10, 0)));
    AppState::screenMode = QStringLiteral("1024");
    // The bank opens after the clock is fixed, so the rows SetUp writes carry kToday.
    dm = bank.open();
    // A self-assessed question (key 1: 会) beside the fixture's chapters.
    dm->ADOCn1.exec(QStringLiteral("insert into tab_answ (A1, A2, A10, A13, F1, xx) values (?, '1', '010204', 61, 0, 99)"),
                    {kSubjectiveId});
    // Reopening after the insert puts the new subjective row into the set.
    openAll();
  }
  void TearDown() override { AppClock::useSystem(); }

  void openAll() {
    set().setSql(QStringLiteral("select * from tab_answ order by a1"));
    set().open();
  }
  Dataset& set() { return dm->Cn1Query_tm; }
  // Returns the 1-based record number of id, or 0 when locate fails, which RecordPracticeAnswer
  // reports as NoQuestion.
  int positionOf(const QString& id) { return set().locate(QStringLiteral("a1"), id) ? set().recNo() : 0; }
  JudgeResult answer(const QString& id, const QString& text) {
    return RecordPracticeAnswer(*dm, set(), positionOf(id), text);
  }
  // DueDate, Interval, Lapses, Reps, LastDate; empty without a row.
  QVariantList review(const QString& id) {
    return dm->ADOCn1
        .select(QStringLiteral("select DueDate, Interval, Lapses, Reps, LastDate from tab_review where A1=?"), {id})
        .rows.value(0);
  }
  // Writes a row shaped like the one a wrong answer leaves: interval 1, one lapse, no reps, and
  // the last date the day before due.
  void schedule(const QString& id, const QDate& due) {
    dm->ADOCn1.exec(QStringLiteral("insert into tab_review (A1, DueDate, Interval, Lapses, Reps, LastDate) "
                                   "values (?, ?, 1, 1, 0, ?)"),
                    {id, BankDateValue(due), BankDateValue(due.addDays(-1))});
  }

  static inline const QString kSubjectiveId = QStringLiteral("0102046100000001");
  static inline const QString kMultipleId = QStringLiteral("0102042100000001");
  static inline const QString kTrueFalseId = QStringLiteral("0102034100000001");

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(ReviewRecordTest, WrongAnswersEnterTheScheduleTheWayTheyAreJudged) {
  const struct {
    QString id;
    const char* answer;
    bool scheduled;
  } cases[] = {
      {PracticeFixture::SingleId(1), "B", true},
      {PracticeFixture::SingleId(2), "A", false},
      {PracticeFixture::SingleId(3), "a", false},  // letter case aside, as judged
      {kMultipleId, "A", true},
      {QStringLiteral("0102042100000002"), "AC", false},
      {kTrueFalseId, "A", true},
      {kSubjectiveId, "0", true},  // 不会
  };
  // Only answers judged wrong gain a row. Of the single-choice ones, B on SingleId(1) is wrong,
  // while A and lowercase a are right. The subjective answer 0 counts as wrong.
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.id, QString::fromLatin1(c.answer)), JudgeResult::Recorded) << c.id.toStdString();
    const QVariantList row = review(c.id);
    EXPECT_EQ(!row.isEmpty(), c.scheduled) << c.id.toStdString();
    if (row.isEmpty()) continue;
    // A first wrong answer schedules tomorrow with interval 1, lapses 1, reps 0 and last today,
    // matching NextReview with no current state.
    EXPECT_EQ(BankDate(row[0]), kToday.addDays(1)) << c.id.toStdString();
    EXPECT_EQ(row[1].toInt(), 1);
    EXPECT_EQ(row[2].toInt(), 1);
    EXPECT_EQ(row[3].toInt(), 0);
    EXPECT_EQ(BankDate(row[4]), kToday);
  }
}

TEST_F(ReviewRecordTest, LaterAnswersMoveTheReviewAndTheWrongSetCountsAsBefore) {
  const QString id = PracticeFixture::SingleId(1);
  const struct {
    int day;  // days after the first
    const char* answer;
    JudgeResult result;
    int interval, lapses, reps, errorScore;
  } steps[] = {
      {0, "B", JudgeResult::Recorded, 1, 1, 0, -3}, {0, "B", JudgeResult::Unchanged, 1, 1, 0, -3},
      {1, "A", JudgeResult::Recorded, 3, 1, 1, -2}, {4, "A", JudgeResult::Recorded, 7, 1, 2, -1},
      {11, "C", JudgeResult::Recorded, 1, 2, 0, -2}, {12, "A", JudgeResult::Recorded, 3, 2, 1, -1},
      {15, "A", JudgeResult::Recorded, 7, 2, 2, 0},  {22, "A", JudgeResult::Recorded, 15, 2, 3, 0},
  };
  // lastDay starts at 0, so the first two steps share day 0 and the second meets the stored B,
  // giving Unchanged.
  int lastDay = 0;
  for (const auto& s : steps) {
    // On a new day the clock moves, E2_1 is cleared and the set reopens, so the same id can be
    // answered again.
    if (s.day != lastDay) {
      AppClock::setFixed(QDateTime(kToday.addDays(s.day), QTime(10, 0)));
      dm->ADOCn1.exec(QStringLiteral("Update tab_answ set E2_1= ''"));  // a new run
      openAll();
      lastDay = s.day;
    }
    EXPECT_EQ(answer(id, QString::fromLatin1(s.answer)), s.result) << s.day;
    const QVariantList row = review(id);
    ASSERT_FALSE(row.isEmpty()) << s.day;
    // The row falls due on the day answered plus its interval, for example day 4 plus 7 gives day
    // 11.
    EXPECT_EQ(BankDate(row[0]), kToday.addDays(s.day + s.interval)) << s.day;
    EXPECT_EQ(row[1].toInt(), s.interval) << s.day;
    EXPECT_EQ(row[2].toInt(), s.lapses) << s.day;
    EXPECT_EQ(row[3].toInt(), s.reps) << s.day;
    EXPECT_EQ(BankDate(row[4]), kToday.addDays(s.day)) << s.day;
    // E4 goes -3, -2, -1 with right answers. The wrong C on day 11 brings it back to -2 and adds a
    // lapse. Days 12 and 15 lift it to -1 and 0, where it stays on day 22 as the interval grows to
    // 15.
    EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select E4 from tab_answ where A1=?"), {id}).toInt(), s.errorScore)
        << s.day;
  }
}

TEST_F(ReviewRecordTest, ThePlansExamDateBoundsTheWait) {
  const struct {
    QVariant exam;
    int interval;
  } cases[] = {{BankDateValue(kToday.addDays(2)), 1}, {QStringLiteral("soon"), 3}, {QVariant(), 3}};
  // An exam two days out caps the wait at one day, the day before it. Text that is no date, and
  // NULL, both leave the 3 days a right answer after a lapse gets.
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamDate=?"), {c.exam});
    // The fresh row has one lapse and no reps, so a right answer takes the after-a-lapse step.
    schedule(PracticeFixture::SingleId(5), kToday);
    EXPECT_EQ(answer(PracticeFixture::SingleId(5), QStringLiteral("A")), JudgeResult::Recorded);
    EXPECT_EQ(review(PracticeFixture::SingleId(5)).value(1).toInt(), c.interval) << c.exam.toString().toStdString();
    // Clearing the schedule and both answer columns makes each pass a first answer on a newly
    // scheduled row.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_review"));
    dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2_1='', E2=''"));
    openAll();
  }
}

// The review row and the answer are one write: a failure in either leaves neither.
TEST_F(ReviewRecordTest, AFailedAnswerLeavesNoReviewAndAFailedReviewNoAnswer) {
  // Each pass makes exactly one of the two writes fail: the update of tab_answ, or the insert into
  // tab_review.
  for (const char* table : {"tab_answ", "tab_review"}) {
    const QString trigger = QStringLiteral("refuse_%1").arg(QLatin1String(table));
    // raise(abort) aborts the statement the trigger fires on, which answer() surfaces as an
    // exception.
    dm->ADOCn1.exec(QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, 'refused'); end")
                        .arg(trigger, QLatin1String(qstrcmp(table, "tab_answ") == 0 ? "update" : "insert"),
                             QLatin1String(table)));
    EXPECT_ANY_THROW(answer(PracticeFixture::SingleId(1), QStringLiteral("B"))) << table;
    EXPECT_TRUE(review(PracticeFixture::SingleId(1)).isEmpty()) << table;
    // E3 still 0 and an empty tab_rz show the answer's counts were undone along with the review
    // row.
    EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select E3 from tab_answ where A1=?"), {PracticeFixture::SingleId(1)})
                  .toInt(),
              0)
        << table;
    EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_rz")).toInt(), 0) << table;
    // The trigger is dropped before the next pass, so only one write fails at a time.
    dm->ADOCn1.exec(QStringLiteral("drop trigger ") + trigger);
  }
  // With both triggers gone, the same answer goes through and schedules the question.
  EXPECT_EQ(answer(PracticeFixture::SingleId(1), QStringLiteral("B")), JudgeResult::Recorded);
  EXPECT_FALSE(review(PracticeFixture::SingleId(1)).isEmpty());
}

TEST_F(ReviewRecordTest, AnOlderBankGainsTheScheduleOnOpening) {
  // The Bank is destroyed before the file is opened on a connection of its own for the drop.
  dm.reset();
  {
    Database old;
    ASSERT_TRUE(old.open(bank.bankPath(), BankKey()));
    old.exec(QStringLiteral("drop table tab_review"));
  }
  // Opening the bank again is what restores tab_review, with the columns and the ix_review_due
  // index checked below.
  dm = bank.open();
  ASSERT_TRUE(dm->connected());
  EXPECT_EQ(dm->ADOCn1.columnNames(QStringLiteral("tab_review")).join(','),
            QStringLiteral("A1,DueDate,Interval,Lapses,Reps,LastDate"));
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and name=?"),
                              {QStringLiteral("ix_review_due")})
                .toInt(),
            1);
  openAll();
  // The rebuilt table takes a new review row as usual.
  EXPECT_EQ(answer(PracticeFixture::SingleId(1), QStringLiteral("B")), JudgeResult::Recorded);
  EXPECT_FALSE(review(PracticeFixture::SingleId(1)).isEmpty());

  // An upgrade file carries question tables only.
  QTemporaryDir dir;
  Database upgrade;
  ASSERT_TRUE(upgrade.create(dir.filePath(QStringLiteral("upgrade.mdb")), BankKey()));
  // The true argument builds the upgrade layout, which the check shows lacks tab_review.
  CreateBankSchema(upgrade, true);
  EXPECT_FALSE(upgrade.tableExists(QStringLiteral("tab_review")));
}

TEST_F(ReviewRecordTest, DueReviewTakesExactlyTheDueQuestionsOfEveryChapter) {
  schedule(PracticeFixture::SingleId(4), kToday);
  schedule(PracticeFixture::SingleId(7), kToday.addDays(-1));
  schedule(kMultipleId, kToday);
  schedule(kTrueFalseId, kToday.addDays(-30));
  schedule(PracticeFixture::SingleId(8), kToday.addDays(1));  // not yet
  schedule(PracticeFixture::SingleId(9), kToday.addDays(-1));
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1 where A1=?"), {PracticeFixture::SingleId(9)});  // voided
  set().setSql(ChapterBrowser::SelectionStatement(ChapterBrowser::DueReview, QStringLiteral("010204")));  // the chapter aside
  set().open();
  // Four rows qualify across two chapters, SingleId(7) and kTrueFalseId by their overdue dates.
  // SingleId(4) and kMultipleId are due today and come last in type order.
  QStringList ids;
  for (int k = 1; k <= set().recordCount(); ++k) {
    set().setRecNo(k);
    ids << set().text(QStringLiteral("a1"));
  }
  // Soonest due first, then by type.
  EXPECT_EQ(ids, (QStringList{kTrueFalseId, PracticeFixture::SingleId(7), PracticeFixture::SingleId(4), kMultipleId}));
}

namespace {

// What the practice screen opened on, or the message shown instead.
struct Opened {
  QStringList ids;
  QString hint;  // the hint board's text while the screen is up
  QStringList messages;
  // Stays -1 unless a message window with an icons stack appears, so 0 proves that page was shown.
  int icon = -1;
};

// A responder script that, on the practice screen, records the hint and every a1 of Cn1Query_tm as
// opened, then closes the screen. Any other modal has its text and icon page recorded and is
// answered 1.
ModalResponder::Script Recording(Bank& dm, Opened& opened) {
  return [&dm, &opened](const ModalResponder::Question& q) -> QVariant {
    if (q.kind == QLatin1String("screen")) {
      // The hint is read while the screen is up, since the test later expects it to have changed
      // back.
      opened.hint = AppState::chapterHint;
      Dataset& questions = dm.Cn1Query_tm;
      for (int k = 1; k <= questions.recordCount(); ++k) {
        questions.setRecNo(k);
        opened.ids << questions.text(QStringLiteral("a1"));
      }
      // Closing the screen hands control back to the code that opened it.
      q.window->close();
      return {};
    }
    opened.messages << q.text;
    if (auto* icons = q.window ? q.window->findChild<QStackedWidget*>(QStringLiteral("icons")) : nullptr)
      opened.icon = icons->currentIndex();
    return 1;
  };
}

}  // namespace

TEST_F(ReviewRecordTest, TheBrowsersButtonAndTheMenuWordOpenTheDueReview) {
  const struct {
    const char* name;
    bool due;
    std::function<void()> open;
  } cases[] = {
      {"browser, nothing due", false,
       [&] {
         ChapterBrowser browser(*dm);
         browser.show();
         QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("dueReview")), Qt::LeftButton);
       }},
      {"menu, nothing due", false,
       [&] {
         StartWindow window(*dm);
         window.show();
         window.runMenuCommand(QStringLiteral("review"), {});
       }},
      {"browser, two due", true,
       [&] {
         ChapterBrowser browser(*dm);
         browser.show();
         QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("dueReview")), Qt::LeftButton);
       }},
      {"menu, two due", true,
       [&] {
         StartWindow window(*dm);
         window.show();
         window.runMenuCommand(QStringLiteral("review"), {});
       }},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty schedule. The due cases add kMultipleId due today and
    // SingleId(2) two days overdue.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_review"));
    if (c.due) {
      schedule(kMultipleId, kToday);
      schedule(PracticeFixture::SingleId(2), kToday.addDays(-2));
    }
    Opened opened;
    {
      ScriptedResponder responder(Recording(*dm, opened));
      // The responder lives only through c.open(), so it answers just the modals that opening
      // raises.
      c.open();
    }
    const QString reviewHint = QStringLiteral("今日复习：各章节今天到期的错题");
    if (c.due) {
      // SingleId(2), two days overdue, comes before kMultipleId, due today.
      EXPECT_EQ(opened.ids, (QStringList{PracticeFixture::SingleId(2), kMultipleId})) << c.name;
      EXPECT_TRUE(opened.messages.isEmpty()) << c.name;
      EXPECT_EQ(opened.hint, reviewHint) << c.name;
      EXPECT_NE(AppState::chapterHint, reviewHint) << c.name;  // the chapter's own hint is back
    } else {
      EXPECT_TRUE(opened.ids.isEmpty()) << c.name;
      // With nothing due, a single message appears and no screen opens.
      EXPECT_EQ(opened.messages, QStringList{QStringLiteral("今天没有需要复习的题目！")}) << c.name;
      EXPECT_EQ(opened.icon, 0) << c.name;  // 提示
    }
    dm = bank.open();  // a closed start window closes the bank
  }
}
