#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;
class Bank;

// What a backup step reports: nothing when it is done, else the learner's message.
struct BackupOutcome {
  QString error;
  // The bank file itself was written and may be half-written; the error says where
  // its former content is kept.
  bool bankTouched = false;
  bool ok() const { return error.isEmpty(); }
};

// Copies the open bank, while it stays in use, into target: encrypted with the bank
// key, and put under the chosen name only once the copy passed the integrity check.
// A failed copy leaves no file behind and an older file of that name as it was.
BackupOutcome BackupBank(Database& live, const QString& target);

// Whether a file is a whole backup of a bank of this product.
BackupOutcome CheckBackup(const QString& path);

// Replaces the content of the data module's bank with a checked backup, all or
// nothing, after putting the current content aside in the automatic backup folder;
// the data module then reads the restored bank. The backup gives rows only: they are
// copied into a bank made anew with the program's schema, which is opened and read as
// the program would before it replaces the live content.
BackupOutcome RestoreBank(Bank& dm, const QString& path);

// At start, for a bank file the program cannot use: keeps the file aside as
// <bank>.unusable-YYYYMMDD-HHMMSS, then writes a bank rebuilt from the checked backup
// over it (the file stays the same file). keptAs receives the name kept aside.
BackupOutcome ReplaceUnusableBank(const QString& bankPath, const QString& backupPath, QString* keptAs = nullptr);

// For a bank file in SQLCipher 4's default format (closed): keeps it as it is as
// <bank>.sqlcipher4-YYYYMMDD-HHMMSS, then writes over it the same rows in a bank of the
// portable format, rebuilt and checked as a restore's (the file stays the same file).
// keptAs receives the name kept aside.
BackupOutcome ConvertBankToPortableFormat(const QString& bankPath, QString* keptAs = nullptr);

// The automatic backups: made on quitting and before every restore, in the user's
// data folder; only the newest ones are kept.
enum class AutoBackupKind { OnQuit, BeforeRestore };

struct AutoBackup {
  QString path;
  QDateTime made;
  qint64 size = 0;
  AutoBackupKind kind = AutoBackupKind::OnQuit;
};

constexpr int kKeptAutoBackups = 5;

// <user data folder>/backup/, or the folder a test set.
QString AutoBackupFolder();
void SetAutoBackupFolder(const QString& folder);

// Newest first; files of other names in the folder are not the program's.
QList<AutoBackup> ListAutoBackups(const QString& folder);
BackupOutcome WriteAutoBackup(Database& live, const QString& folder, AutoBackupKind kind);
// Deletes the backups made on quitting beyond the newest kKeptAutoBackups, and every
// copy made before a restore but the newest: the bank as it was before the last
// restore stays however often the learner quits.
void PruneAutoBackups(const QString& folder);
// The newest automatic backup (on quitting or before a restore) that passes the check.
std::optional<AutoBackup> NewestUsableBackup(const QString& folder);

// The quitting step: never stops the program, a failure is only logged.
void BackUpOnQuit(Bank& dm);

// The name the save dialog proposes: 题库备份-YYYYMMDD.qvbak.
QString SuggestedBackupName();
