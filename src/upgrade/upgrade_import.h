#pragma once

#include <QString>

class TDM1;

enum class UpgradeOutcome { CannotOpen, WrongProduct, AlreadyApplied, Failed, Done };

// The message the learner gets for an outcome (message dialog, kind 1).
struct UpgradeMessage {
  QString caption;
  QString text;
  int iconPage;
};
UpgradeMessage UpgradeMessageOf(UpgradeOutcome outcome);

// Checks an upgrade file against the bank (product, not applied before) and merges
// its five tables and its identity row into the bank in one transaction; either
// everything lands or nothing. The file only gives rows: its path is attached as a
// bound value and nothing stored in it runs. Shows the outcome's message.
UpgradeOutcome ImportUpgradeFile(TDM1& dm, const QString& path);
