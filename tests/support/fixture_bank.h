#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "bank_writer.h"
#include "store/bank.h"

// A program folder in a temporary directory with a bank made by the bank builder.
// The fill function adds the rows a test needs; the default adds a small tree:
// chapters 01, 0102, 010203 (and "xx"), regulation group A with regulation A00001
// and its articles A00001001, A00001002, and three questions in 010203.
class FixtureBank {
 public:
  using Fill = std::function<void(BankWriter&)>;

  explicit FixtureBank(const Fill& fill = DefaultContent);
  QString programDir() const { return dir_.path() + QLatin1Char('/'); }
  QString bankPath() const { return programDir() + BankRelativePath(); }
  // A data module connected to this bank.
  std::unique_ptr<Bank> open() const;
  // A data module as the practice and regulation screens find it: the clock fixed at
  // 2026-12-12 10:00, the larger layout, answer time on single-choice questions, and
  // the first paper's question types open. The caller puts the system clock back.
  std::unique_ptr<Bank> openForScreens() const;

  static void DefaultContent(BankWriter& writer);

 private:
  QTemporaryDir dir_;
};
