#pragma once

#include "practice/practice_engine.h"

// 练习: the chapter practice screen.
class TFrmLxxt : public PracticeEngine {
  Q_OBJECT

 public:
  explicit TFrmLxxt(TDM1& dm, QWidget* parent = nullptr);
  static PracticeScreenTraits Traits();
};
