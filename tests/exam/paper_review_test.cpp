/*
 * Checks that answering questions on an exam paper moves the review schedule in tab_review the
 * same way practice answers do. The clock is pinned to one day and a new paper is started and its
 * table opened. One single-choice question is then answered wrong, right and wrong again, and
 * after each answer its review row is read back and compared with the expected due date, interval,
 * lapses and reps. A second question answered right at once must add no row of its own.
 */
#include <gtest/gtest.h>

#include "demo_program.h"
#include "exam/exam_answer.h"
#include "exam/paper_assembly.h"
#include "shell/services/app_state.h"
#include "store/codes.h"
#include "toolkit/clock.h"

namespace {

// The first question of the paper whose key is one option letter, made current.
bool ToSingleChoice(Dataset& paper) {
  // Records are numbered from 1 and setRecNo moves the dataset, so on true the matching question
  // stays current for the caller; on false the last record is left current.
  for (int k = 1; k <= paper.recordCount(); ++k) {
    paper.setRecNo(k);
    const QString key = paper.text(QStringLiteral("A2")).toUpper();
    // The key is upper-cased first, so a stored "b" also counts; only a one-letter key from A to D
    // qualifies.
    if (key.size() == 1 && key >= QLatin1String("A") && key <= QLatin1String("D")) return true;
  }
  return false;
}

}  // namespace

TEST(PaperReview, ExamAnswersMoveTheReviewLikePracticeAnswers) {
  const QDate today(2026, 12, 12);
  AppClock::setFixed(QDateTime(today, QTime(9, 0)));
  // The destructor restores the system clock even when an ASSERT below leaves the test early.
  const struct SystemClockAfter {
    ~SystemClockAfter() { AppClock::useSystem(); }
  } systemClockAfter;
  DemoProgram demo;
  auto dm = demo.open();
  ASSERT_TRUE(dm->connected());
  dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamDate=NULL"));
  AppState::currentPaperNo = 1;
  const PaperNumbering paper = StartNewPaper(*dm, 1, today);
  OpenPaperTable(*dm, paper.tableName, true);
  Dataset& rows = dm->Cn1Query_exam;
  ASSERT_TRUE(ToSingleChoice(rows));
  const QString id = rows.text(QStringLiteral("A1"));
  const QString key = rows.text(QStringLiteral("A2")).toUpper();
  // The wrong answer is A unless the key is A, in which case it is B, so it can never equal the
  // key.
  const QString wrong = key == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
  const struct {
    QString answer;
    int interval, lapses, reps;
  } steps[] = {{wrong, 1, 1, 0}, {key.toLower(), 3, 1, 1}, {wrong, 1, 2, 0}};
  for (const auto& s : steps) {
    ASSERT_TRUE(RecordPaperAnswer(*dm, rows, s.answer));
    // value(0) yields an empty list when no review row exists, so the size check fails instead of
    // indexing past the end.
    const QVariantList row =
        dm->ADOCn1.select(QStringLiteral("select DueDate, Interval, Lapses, Reps from tab_review where A1=?"), {id})
            .rows.value(0);
    ASSERT_EQ(row.size(), 4) << s.answer.toStdString();
    // The due date is always today plus the interval, e.g. after the right answer it is three days
    // on.
    EXPECT_EQ(BankDate(row[0]), today.addDays(s.interval)) << s.answer.toStdString();
    EXPECT_EQ(row[1].toInt(), s.interval) << s.answer.toStdString();
    EXPECT_EQ(row[2].toInt(), s.lapses) << s.answer.toStdString();
    EXPECT_EQ(row[3].toInt(), s.reps) << s.answer.toStdString();
  }
  // A question answered right and never wrong stays out of the schedule.
  ASSERT_TRUE(rows.recordCount() > 1);
  // Picks whichever of records 1 and 2 is not current, so the question whose review row was just
  // built is not answered again.
  rows.setRecNo(rows.recNo() == 1 ? 2 : 1);
  ASSERT_TRUE(RecordPaperAnswer(*dm, rows, rows.text(QStringLiteral("A2"))));
  // A count of 1 means only the first question's row is there, so the right answer added nothing.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_review")).toInt(), 1);
}
