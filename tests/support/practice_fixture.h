#pragma once

#include "fixture_bank.h"

// A program folder with pictures and a chapter 010203 of 45 single-choice questions
// (key A, four options, linked to one or two articles), 3 true/false questions
// (key B, the last two the parts of a composite question) and a chapter 010204 with
// 2 multiple-choice questions (key AC).
class PracticeFixture : public FixtureBank {
 public:
  PracticeFixture();
  static void Content(BankWriter& writer);
  static QString SingleId(int n);  // n = 1 … 45
};
