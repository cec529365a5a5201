#pragma once

#include <QString>
#include <exception>

// Why a step on the bank failed, as far as the learner can do something about it.
enum class BankTrouble { Busy, DiskFull, ReadOnly, Damaged, Unreadable, Other };

// From an engine result code (primary or extended).
BankTrouble TroubleOfCode(int engineCode);
// From whatever a step threw: an engine refusal by its code, anything else Other.
BankTrouble TroubleOf(const std::exception& failure);

// What happened and what to do, one sentence for a message after "…未能保存：" or alone.
QString TroubleAdvice(BankTrouble trouble);
