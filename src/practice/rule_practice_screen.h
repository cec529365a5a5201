#pragma once

#include "practice/practice_engine.h"

// 考点练习: the questions linked to one regulation article, on the practice engine.
// The opener writes the article's title on the hint board.
class RulePracticeScreen : public PracticeEngine {
  Q_OBJECT

 public:
  explicit RulePracticeScreen(Bank& dm, QWidget* parent = nullptr);
  static PracticeScreenTraits Traits();
};
