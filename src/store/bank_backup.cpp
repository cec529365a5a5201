#include "store/bank_backup.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "store/bank_trouble.h"
#include "store/cipher_format.h"
#include "store/bank.h"
#include "store/schema.h"
#include "store/search_index.h"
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

// The engine's side files beside a database file.
void RemoveSideFiles(const QString& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

// A database file that was written in place, with its side files.
void RemoveDatabaseFiles(const QString& path) {
  QFile::remove(path);
  RemoveSideFiles(path);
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

// Engines from SQLite 3.44 on (Debian 13) also check word indexes. The search index is
// made again from the texts whenever a bank is rebuilt, so what they say of it alone
// does not make a file unusable, as on the older engine that does not look.
bool IsAboutTheSearchIndex(const QString& finding) {
  return finding.contains(QLatin1String("FTS")) && finding.contains(QLatin1String(".tab_find"));
}

bool PassesIntegrityCheck(Database& db) {
  try {
    const QueryResult result = db.select(QStringLiteral("pragma integrity_check"));
    return !result.rows.isEmpty() && std::all_of(result.rows.cbegin(), result.rows.cend(), [](const QVariantList& row) {
      const QString finding = row.first().toString();
      return finding == QLatin1String("ok") || IsAboutTheSearchIndex(finding);
    });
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

QString SchemaProblemOf(Database& db) {
  try {
    return BankSchemaProblem(db);
  } catch (const SqlError& failure) {
    return failure.message();
  }
}

BackupOutcome NotABackup(const QString& path, const QString& why) {
  return {QStringLiteral("文件“%1”%2，不能用于恢复。").arg(Shown(path), why)};
}

BackupOutcome CheckOpenBackup(Database& db, const QString& path) {
  if (const QString missing = MissingBankTable(db); !missing.isEmpty())
    return NotABackup(path, QStringLiteral("不是本软件的题库备份（缺少数据表 %1）").arg(missing));
  if (const QString problem = SchemaProblemOf(db); !problem.isEmpty())
    return NotABackup(path, QStringLiteral("不是本软件的题库备份（%1）").arg(problem));
  if (!PassesIntegrityCheck(db)) return NotABackup(path, QStringLiteral("已损坏（完整性检查未通过）"));
  return {};
}

// A name beside the target nobody else uses; the copy grows there. The suffix is the
// program's own, so a copy cut off by a kill is known again and removed later.
QString PartialNameFor(const QString& target) {
  return QStringLiteral("%1.%2.qvpart").arg(target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// Copies cut off by a kill, with the engine's side files: this version's names and the
// names earlier versions gave (<name>.qvbak.<8 hex>.part).
const QRegularExpression& LeftoverNamePattern() {
  static const QRegularExpression pattern(
      QStringLiteral("(\\.[0-9a-f]{8}\\.qvpart|\\.qvbak\\.[0-9a-f]{8}\\.part)(-wal|-shm|-journal)?$"));
  return pattern;
}

// Only the learner's own files: another account's leftovers are not ours to remove.
void RemoveLeftovers(const QString& folder) {
  for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    if (!LeftoverNamePattern().match(file.fileName()).hasMatch() || file.ownerId() != ::getuid()) continue;
    if (QFile::remove(file.absoluteFilePath())) qCInfo(lcStore) << "removed a leftover copy" << file.absoluteFilePath();
  }
}

// The learner's message for a copy the engine could not write.
QString CannotWriteCopy(const QString& target, int engineCode) {
  const BankTrouble trouble = TroubleOfCode(engineCode);
  if (trouble == BankTrouble::DiskFull)
    return QStringLiteral("无法写入备份文件“%1”：%2").arg(Shown(target), TroubleAdvice(trouble));
  if (trouble == BankTrouble::Busy) return QStringLiteral("题库正忙，暂时无法备份，请稍后再试。");
  return QStringLiteral("无法写入备份文件“%1”，请检查文件夹是否可写、磁盘空间是否足够。").arg(Shown(target));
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
  Database copy;
  QString error;
  if (!copy.create(partial, BankKey(), &error)) {
    qCWarning(lcStore) << "cannot create a backup file" << partial << error;
    return {CannotWriteCopy(target, errno == ENOSPC ? SQLITE_FULL : SQLITE_CANTOPEN)};
  }
  if (const int copied = CopyPages(live.handle(), copy.handle()); copied != SQLITE_OK) {
    qCWarning(lcStore) << "backup failed" << sqlite3_errstr(copied);
    return {CannotWriteCopy(target, copied)};
  }
  try {
    // One file, no side files: the copy can be moved, mailed and opened read-only.
    copy.exec(QStringLiteral("pragma journal_mode=delete"));
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "backup not finished" << failure.message();
    return {CannotWriteCopy(target, failure.code())};
  }
  copy.close();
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
  RemoveLeftovers(targetInfo.absolutePath());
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
    if (std::optional<QString> format = UnreadableFormatProblem(path, BankKey())) return {*format};
    return NotABackup(path, QStringLiteral("不是本软件的题库备份，或已损坏"));
  }
  return CheckOpenBackup(db, path);
}

namespace {

// Schema name under which a rebuilt bank reads the backup's rows.
const QString kBackupSchema = QStringLiteral("backup_file");

QStringList ColumnNamesOf(Database& db, const QString& schema, const QString& table) {
  QStringList names;
  for (const TableColumn& column : TableColumns(db, schema, table)) names.append(column.name);
  return names;
}

// The bank's columns the backup has too, so they meet by name: an older backup lacks
// the later ones (they stay empty), and a column no version made is left behind.
QStringList SharedColumns(Database& db, const QString& table) {
  const QStringList theirs = ColumnNamesOf(db, kBackupSchema, table);
  QStringList shared;
  for (const QString& column : ColumnNamesOf(db, QStringLiteral("main"), table))
    if (theirs.contains(column, Qt::CaseInsensitive)) shared.append(QuoteSqlIdentifier(column));
  return shared;
}

void CopyTableRows(Database& copy, const QString& table) {
  const QStringList columns = SharedColumns(copy, table);
  if (columns.isEmpty()) return;
  const QString list = columns.join(QLatin1Char(','));
  copy.exec(QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1")
                .arg(QuoteSqlIdentifier(table), list, QuoteSqlIdentifier(kBackupSchema)));
}

void CopyBackupRows(Database& copy) {
  Transaction transaction(copy);
  // The check before refused a view or virtual table in a bank table's place; what is
  // missing here is a table an older version did not have.
  for (const QString& table : BankDataTableNames()) CopyTableRows(copy, table);
  // The archived papers' own tables, made again by the program's own statement.
  for (const QString& paper : PaperTableNames(copy, kBackupSchema)) {
    copy.exec(PaperTableStatement(paper));
    CopyTableRows(copy, paper);
  }
  transaction.commit();
}

QString NotRestored(const QString& why) { return QStringLiteral("恢复没有完成，题库保持原样。") + why; }

QString NotRestoredFor(int engineCode) {
  if ((engineCode & 0xff) == SQLITE_CONSTRAINT) return NotRestored(QStringLiteral("备份文件中的数据不符合题库的要求。"));
  const BankTrouble trouble = TroubleOfCode(engineCode);
  if (trouble == BankTrouble::Busy) return NotRestored(QStringLiteral("请关闭其他正在使用题库的程序后重试。"));
  return NotRestored(TroubleAdvice(trouble));
}

// A new bank at target with the program's own schema and the backup's rows only:
// nothing of the backup's schema (triggers, views, indexes, table definitions) comes along.
BackupOutcome RebuildFromBackup(const QString& backup, const QString& target) {
  Database copy;
  QString error;
  if (!copy.create(target, BankKey(), &error)) {
    qCWarning(lcStore) << "cannot create the restored bank" << error;
    return {NotRestoredFor(errno == ENOSPC ? SQLITE_FULL : SQLITE_CANTOPEN)};
  }
  try {
    CreateBankSchemaWithoutDerivedTables(copy);
    copy.attach(backup, kBackupSchema, BankKey());
    CopyBackupRows(copy);
    copy.detach(kBackupSchema);
    AddDerivedTables(copy);
    copy.exec(QStringLiteral("pragma journal_mode=delete"));
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "cannot rebuild the bank from" << backup << failure.message();
    return {NotRestoredFor(failure.code())};
  }
  return {};
}

// Opens the rebuilt bank the way the program opens its bank, and reads every table.
BackupOutcome CheckRebuilt(const QString& path) {
  Database db;
  QString error;
  bool usable = db.open(path, BankKey(), &error, BankTableNames());
  try {
    usable = usable && BankSchemaProblem(db).isEmpty() && PassesIntegrityCheck(db);
    if (usable) BringBankToSchema(db);
    for (const QString& table : BankDataTableNames())
      if (usable) db.select(QStringLiteral("select * from %1 limit 1").arg(QuoteSqlIdentifier(table)));
  } catch (const SqlError& failure) {
    error = failure.message();
    usable = false;
  }
  if (usable) return {};
  qCWarning(lcStore) << "the rebuilt bank does not open" << path << error;
  return {NotRestored(QStringLiteral("备份文件不能还原成可用的题库。"))};
}

// The rebuilt copy of a checked backup, under a leftover name in the folder: removed by
// the caller, or by the next backup should the program be killed meanwhile.
BackupOutcome RebuildChecked(const QString& backup, const QString& folder, QString* rebuilt) {
  if (!QDir().mkpath(folder)) return {NotRestored(QStringLiteral("无法建立文件夹“%1”。").arg(Shown(folder)))};
  RemoveLeftovers(folder);
  *rebuilt = PartialNameFor(QDir(folder).filePath(QStringLiteral("restore")));
  BackupOutcome outcome = RebuildFromBackup(backup, *rebuilt);
  if (outcome.ok()) outcome = CheckRebuilt(*rebuilt);
  if (!outcome.ok()) RemoveDatabaseFiles(*rebuilt);
  return outcome;
}

BackupOutcome CopyIntoLiveBank(const QString& rebuilt, Database& live) {
  Database source;
  QString error;
  if (!source.openReadOnly(rebuilt, BankKey(), &error)) {
    qCWarning(lcStore) << "cannot read the rebuilt bank" << error;
    return {NotRestored(QStringLiteral("备份文件不能还原成可用的题库。"))};
  }
  if (const int copied = CopyPages(source.handle(), live.handle()); copied != SQLITE_OK) {
    qCWarning(lcStore) << "restore failed" << sqlite3_errstr(copied);
    return {NotRestoredFor(copied)};
  }
  return {};
}

// A copy of a file readable by the learner alone from its first byte.
// Every byte of an open source into an open target, flushed; false at the first short write.
bool CopyContent(QFile& source, QFile& target) {
  while (!source.atEnd()) {
    const QByteArray chunk = source.read(1 << 20);
    if (chunk.isEmpty() || target.write(chunk) != chunk.size()) return false;
  }
  return target.flush();
}

bool CopyPrivately(const QString& from, const QString& to) {
  QFile source(from);
  QFile target(to);
  if (!source.open(QIODevice::ReadOnly) ||
      !target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
    return false;
  if (CopyContent(source, target)) return true;
  target.close();
  QFile::remove(to);
  return false;
}

// Writes from's bytes over the bank file in place, so the file (and whatever holds it
// open to guard it) stays the same; the engine's side files of the old content go first.
bool OverwriteBankFile(const QString& from, const QString& bank) {
  RemoveSideFiles(bank);
  QFile source(from);
  QFile target(bank);
  if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return CopyContent(source, target) && ::fsync(target.handle()) == 0;
}

}  // namespace

BackupOutcome RestoreBank(Bank& dm, const QString& path) {
  if (!dm.ADOCn1.isOpen()) return {QStringLiteral("题库没有打开，无法恢复。")};
  if (SameFile(path, dm.ADOCn1.path())) return {QStringLiteral("所选文件就是正在使用的题库，不能用它恢复。")};
  if (const BackupOutcome checked = CheckBackup(path); !checked.ok()) return checked;
  const BackupOutcome safety = WriteAutoBackup(dm.ADOCn1, AutoBackupFolder(), AutoBackupKind::BeforeRestore);
  if (!safety.ok()) return {QStringLiteral("恢复前无法先备份当前的题库，没有进行恢复。\n") + safety.error};
  QString rebuilt;
  BackupOutcome outcome = RebuildChecked(path, AutoBackupFolder(), &rebuilt);
  if (outcome.ok()) {
    outcome = CopyIntoLiveBank(rebuilt, dm.ADOCn1);
    RemoveDatabaseFiles(rebuilt);
  }
  if (!outcome.ok()) return outcome;
  qCInfo(lcStore) << "restored the bank from" << path;
  try {
    if (dm.ReopenBank()) return {};
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "restored bank cannot be read" << failure.message();
  }
  return {QStringLiteral("题库已恢复，但无法重新读取，请重新启动本软件。")};
}

std::optional<AutoBackup> NewestUsableBackup(const QString& folder) {
  for (const AutoBackup& backup : ListAutoBackups(folder))
    if (CheckBackup(backup.path).ok()) return backup;
  return std::nullopt;
}

namespace {

QString AsideName(const QString& bankPath, const QString& why) {
  return QStringLiteral("%1.%2-%3").arg(bankPath, why, AppClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

// Keeps the bank file (with its unfinished transactions) aside as it is, for a later
// look, then writes a bank rebuilt from the checked source over it.
BackupOutcome RebuildBankFile(const QString& bankPath, const QString& source, const QString& aside) {
  const bool keptAside = CopyPrivately(bankPath, aside) &&
                         (!QFileInfo::exists(bankPath + QStringLiteral("-wal")) ||
                          CopyPrivately(bankPath + QStringLiteral("-wal"), aside + QStringLiteral("-wal")));
  if (!keptAside) {
    RemoveDatabaseFiles(aside);
    return {NotRestored(QStringLiteral("无法先把当前的题库文件另存为“%1”，请检查磁盘空间。").arg(Shown(aside)))};
  }
  QString rebuilt;
  BackupOutcome outcome = RebuildChecked(source, QFileInfo(bankPath).absolutePath(), &rebuilt);
  if (outcome.ok() && !OverwriteBankFile(rebuilt, bankPath)) {
    outcome.error = QStringLiteral("无法写入题库文件“%1”，请检查磁盘空间和文件权限。原来的题库已另存为“%2”。")
                        .arg(Shown(bankPath), Shown(aside));
    outcome.bankTouched = true;
  }
  RemoveDatabaseFiles(rebuilt);
  return outcome;
}

}  // namespace

BackupOutcome ReplaceUnusableBank(const QString& bankPath, const QString& backupPath, QString* keptAs) {
  if (const BackupOutcome checked = CheckBackup(backupPath); !checked.ok()) return checked;
  const QString aside = AsideName(bankPath, QStringLiteral("unusable"));
  if (keptAs) *keptAs = aside;
  const BackupOutcome outcome = RebuildBankFile(bankPath, backupPath, aside);
  if (outcome.ok()) qCInfo(lcStore) << "replaced the unusable bank" << bankPath << "from" << backupPath;
  return outcome;
}

BackupOutcome ConvertBankToPortableFormat(const QString& bankPath, QString* keptAs) {
  // Read as a backup is: the same checks, then its rows only.
  if (const BackupOutcome checked = CheckBackup(bankPath); !checked.ok()) return checked;
  const QString aside = AsideName(bankPath, QStringLiteral("sqlcipher4"));
  if (keptAs) *keptAs = aside;
  const BackupOutcome outcome = RebuildBankFile(bankPath, bankPath, aside);
  if (outcome.ok()) qCInfo(lcStore) << "converted the bank to the portable format" << bankPath << "kept" << aside;
  return outcome;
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
  int onQuit = 0;
  bool beforeRestoreKept = false;
  for (const AutoBackup& backup : ListAutoBackups(folder)) {
    const bool kept = backup.kind == AutoBackupKind::BeforeRestore ? !std::exchange(beforeRestoreKept, true)
                                                                    : ++onQuit <= kKeptAutoBackups;
    if (!kept) QFile::remove(backup.path);
  }
}

BackupOutcome WriteAutoBackup(Database& live, const QString& folder, AutoBackupKind kind) {
  if (!QDir().mkpath(folder)) return {QStringLiteral("无法建立备份文件夹“%1”。").arg(Shown(folder))};
  const BackupOutcome outcome = BackupBank(live, QDir(folder).filePath(AutoBackupName(AppClock::now(), kind)));
  if (outcome.ok()) PruneAutoBackups(folder);
  return outcome;
}

void BackUpOnQuit(Bank& dm) {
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
