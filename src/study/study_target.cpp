/*
 * Turns what the bank records about the learner into today's study target and the menu line that
 * shows it. ReadStudyFigures runs counting queries on the bank's connection and fills a
 * StudyFigures. TodaysTarget takes those figures and either spreads the remaining new questions
 * and unscheduled wrong answers over the study days before the exam, or uses the plan's fixed
 * daily count. TargetLine formats the resulting DailyTarget as text, so the three are called in
 * that order.
 */
#include "study/study_target.h"

#include "store/codes.h"
#include "store/bank.h"
#include "store/question_tally.h"

namespace {

// Rounds up so that nothing is left over for after the exam: 7 over 3 parts gives 3. A part count
// of zero or less returns the whole amount, as if all of it fell on today.
int CeilDiv(int amount, int parts) { return parts <= 0 ? amount : (amount + parts - 1) / parts; }

// Runs a query that yields one value and reads it with toInt.
int Count(Database& bank, const QString& sql, const SqlArgs& args = {}) { return bank.scalar(sql, args).toInt(); }

// Reads only the first row of tab_plan. The amount is returned only when it parses as an int, is
// positive and the mark says the plan counts answers; an empty table or any other mark leaves the
// target to the exam date.
std::optional<int> FixedDailyCount(Bank& dm) {
  const QueryResult plan = dm.ADOCn1.select(QStringLiteral("select PlanMark, PlanAmount from tab_plan"));
  if (plan.rows.isEmpty()) return std::nullopt;
  const QVariantList& row = plan.rows.first();
  bool ok = false;
  const int amount = row.at(1).toInt(&ok);
  // Mark 0 is a plan by number of answers; 1 counts minutes instead.
  if (row.at(0).toInt() != 0 || !ok || amount <= 0) return std::nullopt;
  return amount;
}

// With no tab_review table there is no schedule, so reviewsDue and reviewedToday stay 0 and every
// wrong answer (E4 below zero, f1 not 1) counts as unscheduled.
void ReadReviewFigures(Database& bank, const QVariant& today, StudyFigures& figures) {
  if (!bank.tableExists(QStringLiteral("tab_review"))) {
    figures.wrongUnscheduled = Count(bank, QStringLiteral("select count(*) from tab_answ where E4 < 0 and f1<>1"));
    return;
  }
  // The test is <= rather than =, so days that were missed pile onto today.
  figures.reviewsDue =
      Count(bank, QStringLiteral("select count(*) from tab_review r, tab_answ a where r.A1=a.A1 and a.f1<>1 and "
                                 "r.DueDate <= ?"),
            {today});
  // Answered today and not new today: a review done.
  figures.reviewedToday = Count(
      bank, QStringLiteral("select count(*) from tab_review r, tab_answ a where r.A1=a.A1 and r.LastDate = ? and "
                           "not (a.E3 = 1 and a.E1 = ?)"),
      {today, today});
  // Wrong answers that already have a review row are left out here, so none is counted both as due
  // and as unscheduled.
  figures.wrongUnscheduled =
      Count(bank, QStringLiteral("select count(*) from tab_answ where E4 < 0 and f1<>1 and A1 not in "
                                 "(select A1 from tab_review)"));
}

}  // namespace

// Integer division sets aside the tenth: 25 days gives 25 - 2 = 23, and 9 days gives 9 - 0 = 9.
// The floor of 1 also covers a missing exam date, passed in as -1, so later divisions by the
// result never divide by zero or a negative number.
int StudyDaysLeft(int daysToExam) { return std::max(1, daysToExam - daysToExam / 10); }

// Example: 20 days to the exam gives 18 study days. With 5 reviews due, 36 unscheduled wrong
// answers and 2 reviewed today, reviewsLeft is 5 + ceil(36/18) = 7 and reviews is 9. With 340 new
// questions left and 20 new today, newQuestions is ceil(360/18) = 20. Adding today's work back in
// keeps the target from shrinking as the learner answers.
DailyTarget TodaysTarget(const StudyFigures& figures, const QDate& today) {
  DailyTarget target;
  // An exam date of today or earlier gives 0 or less, so it counts as no exam ahead, the same as a
  // missing date.
  const int daysToExam = figures.examDate.isValid() ? int(today.daysTo(figures.examDate)) : -1;
  const bool examAhead = daysToExam >= 1;
  // With neither an exam ahead nor a fixed count, shown stays false and every figure stays 0.
  if (!examAhead && !figures.fixedDaily) return target;
  target.shown = true;
  const int days = StudyDaysLeft(daysToExam);
  // Unscheduled wrong answers are spread only when there is an exam ahead. Under a fixed plan with
  // no exam date, only the scheduled reviews that are due count.
  target.reviewsLeft = figures.reviewsDue + (examAhead ? CeilDiv(figures.wrongUnscheduled, days) : 0);
  // reviewedToday is added back so the total stays fixed through the day while reviewsLeft falls
  // to 0.
  target.reviews = target.reviewsLeft + figures.reviewedToday;
  // The plan's own count is of answers a day; reviews take their part of it.
  target.newQuestions = figures.fixedDaily ? std::max(0, *figures.fixedDaily - target.reviews)
                                           : CeilDiv(figures.newLeft + figures.newToday, days);
  // newDone is what met() compares with newQuestions; done counts every answer and is only
  // displayed.
  target.newDone = figures.newToday;
  target.done = figures.answersToday;
  return target;
}

// The checks run in order. No target gives the invitation. When both counts are 0 (possible only
// when exam-date mode has nothing left), the suggestion of mock exams is shown, even before met()
// is checked. Next comes the congratulation. Otherwise the full target is shown, with a newline or
// a dot separator before the done count.
QString TargetLine(const DailyTarget& target, bool doneOnItsOwnLine) {
  if (!target.shown) return QStringLiteral("请选择一项，开始今天的学习");
  if (target.newQuestions == 0 && target.reviews == 0)
    return QStringLiteral("题目都已做过，今天多做几套模拟试卷巩固一下吧！");
  if (target.met())
    return QStringLiteral("今日目标已完成，共答题 %1 道，继续保持！").arg(target.done);
  return QStringLiteral("今日目标：新题 %1 道 · 复习 %2 道%3已完成 %4 道")
      .arg(target.newQuestions)
      .arg(target.reviews)
      .arg(doneOnItsOwnLine ? QStringLiteral("\n") : QStringLiteral(" · "))
      .arg(target.done);
}

// Today is converted once into the bank's date form and reused as the parameter of every query
// that concerns today.
StudyFigures ReadStudyFigures(Bank& dm, const QDate& today) {
  Database& bank = dm.ADOCn1;
  StudyFigures figures;
  const QVariant day = BankDateValue(today);
  figures.examDate = BankDate(bank.scalar(QStringLiteral("select ExamDate from tab_plan")));
  figures.fixedDaily = FixedDailyCount(dm);
  figures.newLeft = NewQuestionsLeft(bank);
  figures.newToday = Count(bank, QStringLiteral("select count(*) from tab_answ where E1 = ? and E3 = 1"), {day});
  figures.answersToday = Count(bank, QStringLiteral("select A2 from tab_rz where A1 = ?"), {day});
  ReadReviewFigures(bank, day, figures);
  return figures;
}
