/*
 * Tests RecordPracticeAnswer on a bank opened from PracticeFixture, with AppClock fixed so that
 * the dates it writes can be compared exactly. Each test records answers by position in the
 * Cn1Query_tm dataset. It then reads the stored tab_answ row and the counters in other tables
 * straight through ADOCn1. SetUp opens that dataset on the new questions of code 010203, so
 * position 1 is the first of them. Tests that need another selection reopen it through
 * ChapterBrowser::SelectionStatement. TearDown restores the system clock so that a fixed time does
 * not leak into later tests.
 */
#include <gtest/gtest.h>

#include "practice/chapter_browser.h"
#include "practice/judge.h"
#include "practice_fixture.h"
#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"

namespace {

class RecordAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed before the bank opens, so every date the answers write is this day.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    dm = bank.open();
    set().setSql(ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203")));
    set().open();
  }
  void TearDown() override { AppClock::useSystem(); }
  // Returns the bank's own dataset by reference, so setSql and open here change what
  // RecordPracticeAnswer reads and moves.
  Dataset& set() { return dm->Cn1Query_tm; }
  QVariantList row(const QString& id) {
    // The columns come back in the listed order, so r[0] is E1 and r[4] is E4. value(0) gives an
    // empty list when no row has that A1.
    return dm->ADOCn1.select(QStringLiteral("select E1,E2,E2_1,E3,E4 from tab_answ where A1=?"), {id}).rows.value(0);
  }
  // scalar yields one value, here the A2 of the row the query returns first.
  int logAnswers() { return dm->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(); }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(RecordAnswerTest, AWrongFirstAnswerEntersTheWrongSetAndReachesEveryCounter) {
  // SingleId(1) sits at position 1 of the new-question set, and B is the wrong answer the test
  // name speaks of.
  EXPECT_EQ(RecordPracticeAnswer(*dm, set(), 1, QStringLiteral("B")), JudgeResult::Recorded);
  const QVariantList r = row(PracticeFixture::SingleId(1));
  EXPECT_EQ(BankDate(r[0]), QDate(2026, 12, 12));
  EXPECT_EQ(r[1].toString(), QStringLiteral("B"));
  EXPECT_EQ(r[2].toString(), QStringLiteral("B"));
  EXPECT_EQ(r[3].toInt(), 1);
  // A wrong first answer starts E4 at -3, and later answers move it from there.
  EXPECT_EQ(r[4].toInt(), -3);
  EXPECT_EQ(logAnswers(), 1);
  // One wrong answer is counted once each in D2 of code 01, in q4 of one tab_rule row and in q1 of
  // one tab_fgmc row.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select D2 from tab_kmmc where C1='01'")).toInt(), 1);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select q4 from tab_rule where ftid='A10001057'")).toInt(), 1);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select q1 from tab_fgmc where id='A'")).toInt(), 1);
}

TEST_F(RecordAnswerTest, OnlyNewOrChangedAnswersAreCounted) {
  const struct {
    const char* answer;
    JudgeResult result;
    int times;  // e3 after
  } steps[] = {{"A", JudgeResult::Recorded, 1}, {"A", JudgeResult::Unchanged, 1}, {"B", JudgeResult::Recorded, 2},
               {"A", JudgeResult::Recorded, 3}, {"", JudgeResult::NoAnswer, 3}};
  // Trace: A gives Recorded and E3 1. The same A gives Unchanged and E3 stays 1. B gives 2, A
  // again gives 3, and empty gives NoAnswer with E3 still 3.
  for (const auto& s : steps) {
    EXPECT_EQ(RecordPracticeAnswer(*dm, set(), 2, QString::fromLatin1(s.answer)), s.result) << s.answer;
    EXPECT_EQ(row(PracticeFixture::SingleId(2))[3].toInt(), s.times) << s.answer;
  }
  // Leaving it empty clears the run's answer but keeps the last recorded one.
  EXPECT_EQ(row(PracticeFixture::SingleId(2))[2].toString(), QString());
  EXPECT_EQ(row(PracticeFixture::SingleId(2))[1].toString(), QStringLiteral("A"));
  EXPECT_EQ(logAnswers(), 3);
  // Position 0 names no record, so nothing is judged or written.
  EXPECT_EQ(RecordPracticeAnswer(*dm, set(), 0, QStringLiteral("A")), JudgeResult::NoQuestion);
}

TEST_F(RecordAnswerTest, ALaterRunCountsFromTheStoredAnswer) {
  RecordPracticeAnswer(*dm, set(), 3, QStringLiteral("C"));  // wrong first: −3
  // Moving a day on and blanking E2_1 for every row starts a new run, while E2 keeps each stored
  // answer.
  AppClock::advance(24 * 3600);
  dm->ADOCn1.exec(QStringLiteral("Update tab_answ set E2_1= ''"));
  set().setSql(ChapterBrowser::SelectionStatement(ChapterBrowser::WrongQuestions, QStringLiteral("010203")));
  set().open();
  // Only SingleId(3) was answered, and answered wrong, so the wrong set holds that one question.
  ASSERT_EQ(set().recordCount(), 1);
  RecordPracticeAnswer(*dm, set(), 1, QStringLiteral("A"));
  // The right answer moves E4 one step from the stored -3 rather than starting from a first
  // answer.
  EXPECT_EQ(row(PracticeFixture::SingleId(3))[4].toInt(), -2);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select B1 from tab_rz where A1=?"), {BankDateValue(AppClock::today())})
                .toInt(),
            1);  // another day: a distinct question again
}

TEST_F(RecordAnswerTest, SelectionStatementsPickTheirSets) {
  // One answered wrong, one answered right, one voided, one voided and answered.
  RecordPracticeAnswer(*dm, set(), 1, QStringLiteral("B"));
  RecordPracticeAnswer(*dm, set(), 2, QStringLiteral("A"));
  // F1=1 voids SingleId(3) without any answer.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1 where A1=?"), {PracticeFixture::SingleId(3)});
  // SingleId(4) is voided yet carries an answer, which is why Review still counts it.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1, E2='zero', E4=-1 where A1=?"), {PracticeFixture::SingleId(4)});
  // A NULL status on SingleId(5) keeps it out of the new questions as well.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=NULL where A1=?"), {PracticeFixture::SingleId(5)});
  const struct {
    ChapterBrowser::Mode mode;
    const char* code;
    int count;
  } cases[] = {
      {ChapterBrowser::NewQuestions, "010203", 48 - 2 - 2 - 1},  // answered, voided and NULL status left out
      {ChapterBrowser::DoubleClick, "010203", 43},
      {ChapterBrowser::WrongQuestions, "010203", 1},
      {ChapterBrowser::Review, "010203", 3},  // the voided one with an answer too
      {ChapterBrowser::NewQuestions, "0102", 45},  // a section covers its chapters
      {ChapterBrowser::NewQuestions, "0102'; delete from tab_answ; --", 0},
  };
  // DoubleClick gives the same 43 as new questions here, while the wrong set holds only
  // SingleId(1).
  for (const auto& c : cases) {
    set().setSql(ChapterBrowser::SelectionStatement(c.mode, QString::fromLatin1(c.code)));
    set().open();
    EXPECT_EQ(set().recordCount(), c.count) << c.mode << " " << c.code;
  }
  // The quoted code matched nothing, and the table still holds all 50 rows, so the delete inside
  // it never ran.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ")).toInt(), 50);
  set().setSql(ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203")));
  set().open();
  EXPECT_EQ(set().text(QStringLiteral("a13")), QStringLiteral("11"));  // by type first
}

TEST_F(RecordAnswerTest, AnAnswerTheBankRefusesLeavesTheSetAsTheScreenNumberedIt) {
  ASSERT_EQ(RecordPracticeAnswer(*dm, set(), 1, QStringLiteral("B")), JudgeResult::Recorded);
  const int questions = set().recordCount();
  // A second connection on the same file takes the write lock with begin immediate, so the bank
  // refuses the next answer.
  Database other;
  ASSERT_TRUE(other.open(bank.bankPath(), BankKey()));
  other.exec(QStringLiteral("begin immediate"));
  // With a 50 ms busy wait, the blocked write fails quickly as SqlError.
  dm->ADOCn1.setBusyTimeout(50);
  EXPECT_THROW(RecordPracticeAnswer(*dm, set(), 2, QStringLiteral("A")), SqlError);
  // Rolling back frees the lock for the retry below.
  other.rollback();
  // The set's statement no longer selects the first (answered) question; the set keeps it.
  ASSERT_EQ(set().recordCount(), questions);
  set().setRecNo(1);
  EXPECT_EQ(set().text(QStringLiteral("a1")), PracticeFixture::SingleId(1));
  EXPECT_EQ(set().text(QStringLiteral("e2")), QStringLiteral("B"));
  set().setRecNo(2);
  EXPECT_EQ(set().text(QStringLiteral("a1")), PracticeFixture::SingleId(2));
  EXPECT_EQ(set().text(QStringLiteral("e2")), QString());
  // Given again, the answer lands on the question it was given to.
  EXPECT_EQ(RecordPracticeAnswer(*dm, set(), 2, QStringLiteral("A")), JudgeResult::Recorded);
  EXPECT_EQ(row(PracticeFixture::SingleId(2))[1].toString(), QStringLiteral("A"));
  // SingleId(3) stays empty, so the retried answer did not slide onto the next question after the
  // failure.
  EXPECT_EQ(row(PracticeFixture::SingleId(3))[1].toString(), QString());
}
