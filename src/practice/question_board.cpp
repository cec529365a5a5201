#include "practice/question_board.h"

#include <algorithm>

void QuestionBoard::init(int total) {
  total_ = total;
  groupTotal_ = (total + kGroupSize - 1) / kGroupSize;
  groupNumber_ = 1;
  groupStart_ = 1;
  groupSize_ = std::min(total, kGroupSize);
}

void QuestionBoard::previousGroup() {
  if (!hasPreviousGroup()) return;
  const int k = groupNumber_;
  groupStart_ = kGroupSize * k - 2 * kGroupSize + 1;
  groupNumber_ = k - 1;
  groupSize_ = kGroupSize;
}

void QuestionBoard::nextGroup() {
  if (!hasNextGroup()) return;
  const int k = groupNumber_;
  groupStart_ = kGroupSize * k + 1;
  groupNumber_ = k + 1;
  groupSize_ = total_ < kGroupSize * k + kGroupSize ? total_ - kGroupSize * k : kGroupSize;
}

int QuestionBoard::buttonOfPosition(int position) const {
  const int i = position - groupStart_;
  return i >= 0 && i < groupSize_ ? i : -1;
}
