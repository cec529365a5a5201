#pragma once

#include <QString>

// One writer per bank file. A copy of the program holds an advisory lock on the bank
// file itself for its whole run, so a second copy on the same bank — another account
// on a shared bank, or the same bank named twice with --bank — is told and ends
// instead of losing counter updates to the first.
//
// The lock is flock(2) on a descriptor of its own, opened read-only and kept open: it is
// independent of the engine's POSIX record locks on the same file, leaves no file
// behind, stays through a restore (the bank is rewritten in place; the file stays),
// and the kernel drops it when the holder ends, also by a crash.
//
// Take it before the engine opens the bank and let it go after the engine has closed
// it: closing any descriptor of a file drops the process's POSIX locks on it, which
// the engine relies on.
class BankLock {
 public:
  explicit BankLock(const QString& bankPath);
  ~BankLock();
  BankLock(const BankLock&) = delete;
  BankLock& operator=(const BankLock&) = delete;

  // This copy holds the bank.
  bool held() const { return descriptor_ >= 0; }
  // Another running copy holds the bank: this one must not open it.
  bool heldElsewhere() const { return heldElsewhere_; }

  // What the learner is told when another copy holds the bank.
  static QString InUseMessage(const QString& bankPath);

 private:
  int descriptor_ = -1;
  bool heldElsewhere_ = false;
};

// Says InUseMessage to the learner (and on standard error, for a start from a terminal).
void TellBankInUse(const QString& bankPath);
