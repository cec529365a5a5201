#pragma once

#include <QString>

class Bank;

enum class UpgradeOutcome { CannotOpen, WrongProduct, AlreadyApplied, TooLarge, Failed, Done };

// What an upgrade file may hold, far above any real upgrade: a file larger, a table
// with more rows, or one cell longer (characters of a text, bytes of a blob) is
// refused before anything is merged. A quarter's upgrade is some 300 KB; the largest
// cell of the demo bank and its upgrades is an article text of 13.5 KB; a download
// stops at the same size.
constexpr qint64 kUpgradeFileByteLimit = qint64(512) << 20;
constexpr int kUpgradeRowLimit = 200000;
constexpr int kUpgradeCellLimit = 4 << 20;

// The message the learner gets for an outcome (message dialog, kind 1). A file refused
// as too large says what is too large in `detail`.
struct UpgradeMessage {
  QString caption;
  QString text;
  int iconPage;
};
UpgradeMessage UpgradeMessageOf(UpgradeOutcome outcome, const QString& detail = {});

// Checks an upgrade file against the bank (product, not applied before, within the
// limits above) and merges its five tables and its identity row into the bank in one
// transaction; either everything lands or nothing. The file gives the bank's content
// only: its rows arrive new, with none of the learner's progress it may carry. The
// file only gives rows: its path is attached as a bound value and nothing stored in it
// runs. Shows the outcome's message.
UpgradeOutcome ImportUpgradeFile(Bank& dm, const QString& path);
