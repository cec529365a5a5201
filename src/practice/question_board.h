#pragma once

// The question board pages through a set in groups of 20: which positions the
// group shows, and where "上一题"/"下一题" lead.
class QuestionBoard {
 public:
  static constexpr int kGroupSize = 20;

  // Group 1 of a set of n questions.
  void init(int total);
  void previousGroup();
  void nextGroup();

  int total() const { return total_; }
  int groupTotal() const { return groupTotal_; }
  int groupNumber() const { return groupNumber_; }
  int groupStart() const { return groupStart_; }
  int groupSize() const { return groupSize_; }
  bool hasPreviousGroup() const { return groupNumber_ > 1; }
  bool hasNextGroup() const { return groupNumber_ < groupTotal_; }

  // Position shown by board button i (0-based), or 0 for a disabled button.
  int positionOfButton(int i) const { return i < groupSize_ ? groupStart_ + i : 0; }
  // Button showing a position, or -1 when it is not in the group.
  int buttonOfPosition(int position) const;

 private:
  int total_ = 0;
  int groupTotal_ = 0;
  int groupNumber_ = 0;
  int groupStart_ = 0;
  int groupSize_ = 0;
};
