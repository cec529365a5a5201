#pragma once

#include "practice/practice_engine.h"

// 练习: the chapter practice screen.
class PracticeScreen : public PracticeEngine {
  Q_OBJECT

 public:
  explicit PracticeScreen(Bank& dm, QWidget* parent = nullptr);
  static PracticeScreenTraits Traits();
};
