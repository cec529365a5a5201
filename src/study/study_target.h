#pragma once

#include <QDate>
#include <QString>
#include <optional>

class Bank;

// What the bank says about the learner today, as the daily target needs it.
struct StudyFigures {
  QDate examDate;                 // invalid without a plan date
  int newLeft = 0;                // questions never answered (voided ones aside)
  int newToday = 0;               // of those answered today, the ones seen for the first time
  int wrongUnscheduled = 0;       // wrong-set questions without a review date yet
  int reviewsDue = 0;             // review dates today or earlier
  int reviewedToday = 0;          // review questions already answered today
  int answersToday = 0;           // every answer today
  std::optional<int> fixedDaily;  // the plan's own daily count, when the learner set one
};

// Today's share of the work left before the exam.
struct DailyTarget {
  bool shown = false;  // false: no exam date ahead and no daily count of one's own
  int newQuestions = 0;
  int reviews = 0;
  int done = 0;
  bool met() const { return shown && newDone >= newQuestions && reviewsLeft == 0; }
  int newDone = 0;
  int reviewsLeft = 0;
};

// The days before the exam, less about a tenth kept for final mock exams, share the
// new questions evenly (counted as they stood this morning); reviews are those the
// schedule has due, plus the unscheduled wrong set spread over the same days. The
// plan's own daily count of answers, when set, overrides: new questions fill what the
// reviews leave of it.
DailyTarget TodaysTarget(const StudyFigures& figures, const QDate& today);
// Days of the time left that count for new questions and reviews: at least one.
int StudyDaysLeft(int daysToExam);

// The menu's bottom line: the target, a congratulation once it is met, or the
// usual invitation when there is no target. A narrow place puts what is done on a
// line of its own.
QString TargetLine(const DailyTarget& target, bool doneOnItsOwnLine = false);

StudyFigures ReadStudyFigures(Bank& dm, const QDate& today);
