#include "practice/review_schedule.h"

#include <algorithm>

namespace {

constexpr int kFirstRightInterval = 3;
constexpr int kLongestInterval = 180;

int RightInterval(const std::optional<ReviewState>& current) {
  if (!current) return kFirstRightInterval;
  return std::clamp(current->interval * 2 + 1, kFirstRightInterval, kLongestInterval);
}

// The due day moved before the exam, when the exam is still ahead.
QDate BeforeExam(const QDate& due, const QDate& today, const QDate& examDate) {
  if (!examDate.isValid() || examDate <= today) return due;
  return std::max(today.addDays(1), std::min(due, examDate.addDays(-1)));
}

}  // namespace

ReviewState NextReview(const std::optional<ReviewState>& current, bool right, const QDate& today,
                       const QDate& examDate) {
  ReviewState next = current.value_or(ReviewState{});
  next.last = today;
  if (right) {
    next.interval = RightInterval(current);
    next.reps += 1;
  } else {
    next.interval = 1;
    next.lapses += 1;
    next.reps = 0;
  }
  next.due = BeforeExam(today.addDays(next.interval), today, examDate);
  next.interval = int(today.daysTo(next.due));
  return next;
}
