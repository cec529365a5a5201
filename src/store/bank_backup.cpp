#include "store/bank_backup.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "store/data_module.h"
#include "store/sql_database.h"
#include "toolkit/clock.h"
#include "toolkit/logging.h"

namespace {

QString autoFolderOverride;

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool SameFile(const QString& a, const QString& b) {
  const QString canonicalA = QFileInfo(a).canonicalFilePath();
  return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The engine's side files of a database that was written in place.
void RemoveDatabaseFiles(const QString& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// Copies every page of one open database into another inside the engine. The
// destination takes the copy in one write transaction: whole or not at all. The
// destination connection must be keyed first, or the engine writes plain pages.
// Returns the engine's result code, SQLITE_OK when the copy is whole.
int CopyPages(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) return sqlite3_errcode(to);
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  return stepped == SQLITE_DONE ? finished : stepped;
}

// The first bytes of every unencrypted database file.
bool IsPlainDatabase(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

bool PassesIntegrityCheck(Database& db) {
  try {
    const QueryResult result = db.select(QStringLiteral("pragma integrity_check"));
    return result.rows.size() == 1 && result.rows.first().first().toString() == QLatin1String("ok");
  } catch (const SqlError&) {
    return false;  // pages the engine cannot even read
  }
}

QString MissingBankTable(Database& db) {
  try {
    for (const QString& table : BankTableNames())
      if (!db.tableExists(table)) return table;
  } catch (const SqlError&) {
    return BankTableNames().first();
  }
  return {};
}

BackupOutcome NotABackup(const QString& path, const QString& why) {
  return {QStringLiteral("文件“%1”%2，不能用于恢复。").arg(Shown(path), why)};
}

BackupOutcome CheckOpenBackup(Database& db, const QString& path) {
  if (const QString missing = MissingBankTable(db); !missing.isEmpty())
    return NotABackup(path, QStringLiteral("不是本软件的题库备份（缺少数据表 %1）").arg(missing));
  if (!PassesIntegrityCheck(db)) return NotABackup(path, QStringLiteral("已损坏（完整性检查未通过）"));
  return {};
}

// A name beside the target nobody else uses; the copy grows there.
QString PartialNameFor(const QString& target) {
  return QStringLiteral("%1.%2.part").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Puts the checked copy under its name in one step, replacing an older file of that
// name only now.
bool MoveIntoPlace(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                          error);
  return !error;
}

// Writes the copy under the partial name and leaves it there checked, or returns why not.
BackupOutcome WriteCheckedCopy(Database& live, const QString& partial, const QString& target) {
  const QString cannotWrite =
      QStringLiteral("无法写入备份文件“%1”，请检查文件夹是否可写、磁盘空间是否足够。").arg(Shown(target));
  Database copy;
  QString error;
  if (!copy.create(partial, BankKey(), &error)) {
    qCWarning(lcStore) << "cannot create a backup file" << partial << error;
    return {cannotWrite};
  }
  if (const int copied = CopyPages(live.handle(), copy.handle()); copied != SQLITE_OK) {
    qCWarning(lcStore) << "backup failed" << sqlite3_errstr(copied);
    return {copied == SQLITE_BUSY || copied == SQLITE_LOCKED ? QStringLiteral("题库正忙，暂时无法备份，请稍后再试。")
                                                             : cannotWrite};
  }
  try {
    // One file, no side files: the copy can be moved, mailed and opened read-only.
    copy.exec(QStringLiteral("pragma journal_mode=delete"));
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "backup not finished" << failure.message();
    return {cannotWrite};
  }
  copy.close();
  // The learner's records: readable by the learner alone, as the bank itself.
  QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
  const BackupOutcome checked = CheckBackup(partial);
  if (!checked.ok()) {
    qCWarning(lcStore) << "backup did not pass its check" << checked.error;
    return {QStringLiteral("备份文件未通过检查，备份没有完成，请重试。")};
  }
  return {};
}

}  // namespace

BackupOutcome BackupBank(Database& live, const QString& target) {
  if (!live.isOpen()) return {QStringLiteral("题库没有打开，无法备份。")};
  const QFileInfo targetInfo(target);
  if (target.trimmed().isEmpty() || targetInfo.isDir()) return {QStringLiteral("请给备份文件起一个文件名。")};
  if (!targetInfo.dir().exists())
    return {QStringLiteral("文件夹“%1”不存在，请另选保存位置。").arg(Shown(targetInfo.absolutePath()))};
  if (SameFile(target, live.path())) return {QStringLiteral("不能把备份保存到正在使用的题库文件上，请另选文件名。")};
  const QString partial = PartialNameFor(targetInfo.absoluteFilePath());
  BackupOutcome outcome = WriteCheckedCopy(live, partial, target);
  if (outcome.ok() && !MoveIntoPlace(partial, targetInfo.absoluteFilePath()))
    outcome.error = QStringLiteral("无法写入备份文件“%1”，请检查文件夹是否可写。").arg(Shown(target));
  if (!outcome.ok()) RemoveDatabaseFiles(partial);
  return outcome;
}

BackupOutcome CheckBackup(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) return {QStringLiteral("找不到备份文件“%1”。").arg(Shown(path))};
  if (file.size() == 0) return NotABackup(path, QStringLiteral("是空文件"));
  if (IsPlainDatabase(path)) return NotABackup(path, QStringLiteral("是未加密的数据库，不是本软件的题库备份"));
  Database db;
  QString error;
  if (!db.openReadOnly(path, BankKey(), &error)) {
    qCInfo(lcStore) << "not a backup" << path << error;
    return NotABackup(path, QStringLiteral("不是本软件的题库备份，或已损坏"));
  }
  return CheckOpenBackup(db, path);
}

BackupOutcome RestoreBank(TDM1& dm, const QString& path) {
  if (!dm.ADOCn1.isOpen()) return {QStringLiteral("题库没有打开，无法恢复。")};
  if (SameFile(path, dm.ADOCn1.path())) return {QStringLiteral("所选文件就是正在使用的题库，不能用它恢复。")};
  if (const BackupOutcome checked = CheckBackup(path); !checked.ok()) return checked;
  const BackupOutcome safety = WriteAutoBackup(dm.ADOCn1, AutoBackupFolder(), AutoBackupKind::BeforeRestore);
  if (!safety.ok()) return {QStringLiteral("恢复前无法先备份当前的题库，没有进行恢复。\n") + safety.error};
  Database source;
  QString error;
  const bool restored =
      source.openReadOnly(path, BankKey(), &error) && CopyPages(source.handle(), dm.ADOCn1.handle()) == SQLITE_OK;
  if (!restored) {
    qCWarning(lcStore) << "restore failed" << path << error << sqlite3_errmsg(dm.ADOCn1.handle());
    return {QStringLiteral("恢复没有完成，题库保持原样。请关闭其他正在使用题库的程序后重试。")};
  }
  source.close();
  qCInfo(lcStore) << "restored the bank from" << path;
  try {
    if (dm.ReopenBank()) return {};
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "restored bank cannot be read" << failure.message();
  }
  return {QStringLiteral("题库已恢复，但无法重新读取，请重新启动本软件。")};
}

QString AutoBackupFolder() {
  if (!autoFolderOverride.isEmpty()) return autoFolderOverride;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backup");
}

void SetAutoBackupFolder(const QString& folder) { autoFolderOverride = folder; }

namespace {

// bank-YYYYMMDD-HHMMSS.qvbak, and with -before-restore for the copy a restore makes.
const QRegularExpression& AutoBackupNamePattern() {
  static const QRegularExpression pattern(QStringLiteral("^bank-(\\d{8}-\\d{6})(-before-restore)?\\.qvbak$"));
  return pattern;
}

QString AutoBackupName(const QDateTime& made, AutoBackupKind kind) {
  return QStringLiteral("bank-%1%2.qvbak")
      .arg(made.toString(QStringLiteral("yyyyMMdd-HHmmss")),
           kind == AutoBackupKind::BeforeRestore ? QStringLiteral("-before-restore") : QString());
}

}  // namespace

QList<AutoBackup> ListAutoBackups(const QString& folder) {
  QList<AutoBackup> backups;
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
    const QRegularExpressionMatch match = AutoBackupNamePattern().match(file.fileName());
    if (!match.hasMatch()) continue;
    const QDateTime made = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!made.isValid()) continue;
    backups.append({file.absoluteFilePath(), made, file.size(),
                    match.capturedLength(2) > 0 ? AutoBackupKind::BeforeRestore : AutoBackupKind::OnQuit});
  }
  std::sort(backups.begin(), backups.end(), [](const AutoBackup& a, const AutoBackup& b) {
    return a.made != b.made ? a.made > b.made : a.path > b.path;
  });
  return backups;
}

void PruneAutoBackups(const QString& folder) {
  const QList<AutoBackup> backups = ListAutoBackups(folder);
  for (qsizetype i = kKeptAutoBackups; i < backups.size(); ++i) QFile::remove(backups.at(i).path);
}

BackupOutcome WriteAutoBackup(Database& live, const QString& folder, AutoBackupKind kind) {
  if (!QDir().mkpath(folder)) return {QStringLiteral("无法建立备份文件夹“%1”。").arg(Shown(folder))};
  const BackupOutcome outcome = BackupBank(live, QDir(folder).filePath(AutoBackupName(AppClock::now(), kind)));
  if (outcome.ok()) PruneAutoBackups(folder);
  return outcome;
}

void BackUpOnQuit(TDM1& dm) {
  if (!dm.ADOCn1.isOpen()) return;
  try {
    const BackupOutcome outcome = WriteAutoBackup(dm.ADOCn1, AutoBackupFolder(), AutoBackupKind::OnQuit);
    if (!outcome.ok()) qCWarning(lcStore) << "no backup on quitting:" << outcome.error;
  } catch (const std::exception& failure) {
    qCWarning(lcStore) << "no backup on quitting:" << failure.what();
  }
}

QString SuggestedBackupName() {
  return QStringLiteral("题库备份-%1.qvbak").arg(AppClock::today().toString(QStringLiteral("yyyyMMdd")));
}
