#pragma once

#include <QDate>
#include <optional>

// Where a question stands in the spaced review of the wrong set.
struct ReviewState {
  QDate due;         // the day it comes back
  int interval = 0;  // days from the last answer to the due day
  int lapses = 0;    // wrong answers so far
  int reps = 0;      // right answers since the last wrong one
  QDate last;        // the day of the last answer
};

// The state after an answer given today. A wrong answer brings the question back
// tomorrow (interval 1). A right one waits 3 days the first time, then twice the last
// interval plus one (3, 7, 15, 31 …, at most 180). With an exam date still ahead the
// question comes back before it: at the latest the day before the exam, never earlier
// than tomorrow; the interval is then the days actually waited. examDate may be invalid.
ReviewState NextReview(const std::optional<ReviewState>& current, bool right, const QDate& today,
                       const QDate& examDate);
