#include "upgrade/upgrade_import.h"

#include <QFileInfo>
#include <QPair>
#include <QVector>
#include <optional>

#include "shell/services/message_dialog.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "toolkit/logging.h"
#include "toolkit/screen_cursor.h"

namespace {

// An upgrade file's identity row (tab_sj): its upgrade id and the product it is for.
struct UpgradeIdentity {
  QString sjbs;
  QString cpbs;
};

// An outcome and, for a file refused as too large, what is too large.
struct UpgradeVerdict {
  UpgradeOutcome outcome;
  QString detail;
};

// The identity columns hold 50 characters: a longer value is no id of ours.
constexpr int kIdentityLength = 50;

// Schema name under which the bank connection reads the upgrade file during a merge.
const QString kUpgradeSchema = QStringLiteral("upgrade_file");

const QString kQuestionTable = QStringLiteral("tab_answ");
const QString kChapterTable = QStringLiteral("tab_kmmc");
const QString kArticleTable = QStringLiteral("tab_rule");
const QString kRegulationTable = QStringLiteral("tab_fgmc");

// A column of the learner's progress and the value the bank builder gives it in a new
// row. An upgrade brings the bank's content only, so these arrive as in a new row,
// whatever the file holds; every other column (ids, texts, key, points, type, order,
// question counts, chart flag) is the file's.
struct FreshColumn {
  QString table;
  QString column;
  QVariant value;
};

const QVector<FreshColumn>& FreshColumns() {
  const QVariant empty = QStringLiteral("");
  static const QVector<FreshColumn> columns = {
      {kQuestionTable, QStringLiteral("A14"), empty},      // the learner's note
      {kQuestionTable, QStringLiteral("E1"), QVariant()},  // day of the last answer
      {kQuestionTable, QStringLiteral("E2"), empty},       // the last answer ("zero" while voided)
      {kQuestionTable, QStringLiteral("E2_1"), empty},     // the answer of the practice under way
      {kQuestionTable, QStringLiteral("E3"), 0},           // times answered
      {kQuestionTable, QStringLiteral("E4"), 0},           // wrong-set score, below 0 while in the set
      {kQuestionTable, QStringLiteral("F1"), 0},           // 1 voided by the learner, 2 the learner's own
      {kQuestionTable, QStringLiteral("csbs"), empty},     // "Y" once the answer time ran out
      {kQuestionTable, QStringLiteral("ecount"), 0},       // times the learner corrected it
      {kChapterTable, QStringLiteral("C4"), 0},            // questions done
      {kChapterTable, QStringLiteral("C6"), FormatScore(0, 0)},  // score
      {kChapterTable, QStringLiteral("D1"), 0},            // answers
      {kChapterTable, QStringLiteral("D2"), 0},            // wrong answers
      // Of an article and a regulation: questions done, answers, wrong answers.
      {kArticleTable, QStringLiteral("q1"), 0},
      {kArticleTable, QStringLiteral("q2"), 0},
      {kArticleTable, QStringLiteral("q4"), 0},
      {kRegulationTable, QStringLiteral("q1"), 0},
      {kRegulationTable, QStringLiteral("q2"), 0},
      {kRegulationTable, QStringLiteral("q4"), 0},
  };
  return columns;
}

std::optional<QVariant> FreshValueOf(const QString& table, const QString& column) {
  for (const FreshColumn& fresh : FreshColumns())
    if (fresh.table.compare(table, Qt::CaseInsensitive) == 0 && fresh.column.compare(column, Qt::CaseInsensitive) == 0)
      return fresh.value;
  return std::nullopt;
}

// The file's table as the bank connection reads it during the merge.
QString SourceOf(const QString& table) {
  return QuoteSqlIdentifier(kUpgradeSchema) + QLatin1Char('.') + QuoteSqlIdentifier(table);
}

// Opens the file on the second connection and reads its identity row; nothing when it
// is no database or has no identity table.
std::optional<UpgradeIdentity> ReadUpgradeIdentity(Bank& dm, const QString& path) {
  dm.Cn2Query1.close();
  dm.ADOCn2.close();
  if (!dm.ADOCn2.openReadOnly(path, {})) return std::nullopt;
  UpgradeIdentity identity;
  try {
    dm.Cn2Query1.setSql(
        QStringLiteral("select sjbs, cpbs from tab_sj where length(sjbs) <= :length and length(cpbs) <= :length"));
    dm.Cn2Query1.setParameter(QStringLiteral("length"), kIdentityLength);
    dm.Cn2Query1.open();
    if (!dm.Cn2Query1.isEmpty()) {
      dm.Cn2Query1.first();
      identity.sjbs = dm.Cn2Query1.text(QStringLiteral("sjbs"));
      identity.cpbs = dm.Cn2Query1.text(QStringLiteral("cpbs"));
    }
  } catch (const SqlError&) {
    return std::nullopt;
  }
  return identity;
}

bool BankHasIdentityRow(Bank& dm, const QString& column, const QString& value) {
  Dataset& query = dm.Cn1Query1;
  query.setSql(QStringLiteral("select * from tab_sj where %1=:%1").arg(column));
  query.setParameter(column, value);
  query.open();
  return !query.isEmpty();
}

// The upgrade file gives rows only: a view standing in for one of its tables would
// run a statement of the file's making, so every source must be a plain table.
void RequirePlainTable(Database& bank, const QString& table) {
  const QVariant kind = bank.scalar(QStringLiteral("select type from %1.sqlite_master where name=? collate nocase")
                                        .arg(QuoteSqlIdentifier(kUpgradeSchema)),
                                    {table});
  if (kind.toString() != QLatin1String("table"))
    throw SqlError(QStringLiteral("no table %1 in the upgrade").arg(table));
}

// How the learner counts the rows of a table: measure word and noun.
QPair<QString, QString> RowWordsOf(const QString& table) {
  if (table == kChapterTable) return {QStringLiteral("个"), QStringLiteral("章节")};
  if (table == kArticleTable) return {QStringLiteral("条"), QStringLiteral("法规条文")};
  if (table == kRegulationTable) return {QStringLiteral("部"), QStringLiteral("法规")};
  return {QStringLiteral("道"), QStringLiteral("试题")};
}

// The bank's columns the merge takes from the file.
QStringList CopiedColumns(Database& bank, const QString& table) {
  QStringList columns;
  for (const QString& column : bank.columnNames(table))
    if (!FreshValueOf(table, column)) columns.append(column);
  return columns;
}

std::optional<QString> TooManyRows(Database& bank, const QString& table) {
  // Counting stops just past the limit.
  const qint64 rows =
      bank.scalar(QStringLiteral("select count(*) from (select 1 from %1 limit ?)").arg(SourceOf(table)),
                  {kUpgradeRowLimit + 1})
          .toLongLong();
  if (rows <= kUpgradeRowLimit) return std::nullopt;
  const auto [measure, noun] = RowWordsOf(table);
  return QStringLiteral("升级文件中的%1过多，一次最多升级 %2 %3！").arg(noun).arg(kUpgradeRowLimit).arg(measure);
}

// The first row holding a copied cell over the limit, named by its place in the file.
// The engine measures each cell; none is read into the program.
std::optional<QString> OversizeCell(Database& bank, const QString& table) {
  QStringList tests;
  for (const QString& column : CopiedColumns(bank, table))
    tests.append(QStringLiteral("length(%1) > :limit").arg(QuoteSqlIdentifier(column)));
  const QVariant row = bank.scalar(
      QStringLiteral("select rowid from %1 where %2 limit 1").arg(SourceOf(table), tests.join(QStringLiteral(" or "))),
      SqlArgs::Named({{QStringLiteral("limit"), kUpgradeCellLimit}}));
  if (row.isNull()) return std::nullopt;
  const qint64 place =
      bank.scalar(QStringLiteral("select count(*) from %1 where rowid <= ?").arg(SourceOf(table)), {row}).toLongLong();
  const auto [measure, noun] = RowWordsOf(table);
  return QStringLiteral("升级文件中第%1%2%3的内容过大，无法升级！").arg(place).arg(measure, noun);
}

struct MergeStep {
  QString sql;
  SqlArgs args;
};

// Copies by the bank's column names, so the columns meet by name, not by position; a
// progress column takes its new row's value, bound. A regulation the bank already lists
// keeps its row (and the learner's counters on it); the catalogue has no unique key
// that would refuse the second one.
MergeStep MergeStatement(Database& bank, const QString& table) {
  QStringList columns;
  QStringList sources;
  SqlArgs args;
  for (const QString& column : bank.columnNames(table)) {
    columns.append(QuoteSqlIdentifier(column));
    const std::optional<QVariant> fresh = FreshValueOf(table, column);
    sources.append(fresh ? QStringLiteral("?") : QuoteSqlIdentifier(column));
    if (fresh) args.positional.append(*fresh);
  }
  QString statement = QStringLiteral("insert into main.%1 (%2) select %3 from %4")
                          .arg(QuoteSqlIdentifier(table), columns.join(QLatin1Char(',')),
                               sources.join(QLatin1Char(',')), SourceOf(table));
  if (table == kRegulationTable) statement += QStringLiteral(" where id not in (select id from main.tab_fgmc)");
  return {statement, args};
}

// The file is measured inside the merge's transaction, so the rows merged are the rows
// measured; a refusal leaves before anything is written. Returns the refusal.
std::optional<QString> MergeRows(Bank& dm, const UpgradeIdentity& identity) {
  Database& bank = dm.ADOCn1;
  Transaction transaction(bank);
  for (const QString& table : UpgradeTableNames()) {
    RequirePlainTable(bank, table);
    if (std::optional<QString> refusal = TooManyRows(bank, table)) return refusal;
    if (std::optional<QString> refusal = OversizeCell(bank, table)) return refusal;
  }
  BulkTextAppend newTexts(bank);
  for (const QString& table : UpgradeTableNames()) {
    const MergeStep merge = MergeStatement(bank, table);
    bank.exec(merge.sql, merge.args);
  }
  newTexts.finish();
  bank.exec(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
            SqlArgs::Named({{QStringLiteral(":sjbs"), identity.sjbs}, {QStringLiteral(":cpbs"), identity.cpbs}}));
  transaction.commit();
  return std::nullopt;
}

// Attached outside the transaction (the engine refuses it inside) and detached after
// it, whatever happened.
UpgradeVerdict MergeUpgrade(Bank& dm, const QString& path, const UpgradeIdentity& identity) {
  const CacheSizeScope bigCache(dm.ADOCn1, kBulkStepCacheKiB);
  try {
    dm.ADOCn1.attach(path, kUpgradeSchema, {});
  } catch (const SqlError&) {
    return {UpgradeOutcome::Failed, {}};
  }
  UpgradeVerdict verdict{UpgradeOutcome::Done, {}};
  try {
    if (std::optional<QString> refusal = MergeRows(dm, identity)) verdict = {UpgradeOutcome::TooLarge, *refusal};
  } catch (const SqlError&) {
    verdict = {UpgradeOutcome::Failed, {}};
  }
  try {
    dm.ADOCn1.detach(kUpgradeSchema);
  } catch (const SqlError&) {
    // Still attached: the next merge attaches under the same name and fails loudly.
  }
  return verdict;
}

// Handles that hold rows of the merged tables read them again, so the new chapters,
// articles and regulations are there for the screens and the progress counters.
void RefreshMergedHandles(Bank& dm) {
  for (Dataset* handle : dm.findChildren<Dataset*>(Qt::FindDirectChildrenOnly))
    if (handle->active() && handle->database() == &dm.ADOCn1 &&
        UpgradeTableNames().contains(handle->tableName(), Qt::CaseInsensitive))
      handle->requery();
}

// The file with the log the engine would read along with it.
qint64 UpgradeFileBytes(const QString& path) {
  return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

UpgradeVerdict MergeUpgradeFile(Bank& dm, const QString& path) {
  if (UpgradeFileBytes(path) > kUpgradeFileByteLimit) return {UpgradeOutcome::TooLarge, {}};
  const std::optional<UpgradeIdentity> identity = ReadUpgradeIdentity(dm, path);
  if (!identity) return {UpgradeOutcome::CannotOpen, {}};
  if (!BankHasIdentityRow(dm, QStringLiteral("cpbs"), identity->cpbs)) return {UpgradeOutcome::WrongProduct, {}};
  if (BankHasIdentityRow(dm, QStringLiteral("sjbs"), identity->sjbs)) return {UpgradeOutcome::AlreadyApplied, {}};
  const UpgradeVerdict verdict = MergeUpgrade(dm, path, *identity);
  if (verdict.outcome == UpgradeOutcome::Done) RefreshMergedHandles(dm);
  return verdict;
}

}  // namespace

UpgradeMessage UpgradeMessageOf(UpgradeOutcome outcome, const QString& detail) {
  switch (outcome) {
    case UpgradeOutcome::CannotOpen:
      return {QStringLiteral("错误"), QStringLiteral("无法打开升级文件！"), 2};
    case UpgradeOutcome::WrongProduct:
      return {QStringLiteral("提示"), QStringLiteral("升级文件不属于本软件！"), 1};
    case UpgradeOutcome::AlreadyApplied:
      return {QStringLiteral("提示"), QStringLiteral("您已升级过了！"), 1};
    case UpgradeOutcome::TooLarge:
      return {QStringLiteral("提示"), detail.isEmpty() ? QStringLiteral("升级文件过大，无法升级！") : detail, 2};
    case UpgradeOutcome::Failed:
      return {QStringLiteral("提示"), QStringLiteral("升级失败！"), 2};
    case UpgradeOutcome::Done:
      break;
  }
  return {QStringLiteral("提示"), QStringLiteral("升级成功！"), 0};
}

UpgradeOutcome ImportUpgradeFile(Bank& dm, const QString& path) {
  SetBusyCursor(true);
  UpgradeVerdict verdict{UpgradeOutcome::Failed, {}};
  try {
    verdict = MergeUpgradeFile(dm, path);
  } catch (const SqlError&) {
    // The identity checks read the bank; a bank that refuses them cannot take the rows.
  }
  SetBusyCursor(false);
  qCInfo(lcUpgrade) << "merge of" << path << "ended:" << int(verdict.outcome);
  const UpgradeMessage message = UpgradeMessageOf(verdict.outcome, verdict.detail);
  ShowMessageDialog(message.caption, message.text, 1, message.iconPage);
  return verdict.outcome;
}
