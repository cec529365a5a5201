#include "upgrade/upgrade_import.h"

#include <optional>

#include "shell/services/message_dialog.h"
#include "store/data_module.h"
#include "store/schema.h"
#include "toolkit/logging.h"
#include "toolkit/screen_cursor.h"

namespace {

// An upgrade file's identity row (tab_sj): its upgrade id and the product it is for.
struct UpgradeIdentity {
  QString sjbs;
  QString cpbs;
};

// Page cache of the bank while a merge runs.
constexpr int kMergeCacheKiB = 256 * 1024;

// Schema name under which the bank connection reads the upgrade file during a merge.
const QString kUpgradeSchema = QStringLiteral("upgrade_file");

// Opens the file on the second connection and reads its identity row; nothing when it
// is no database or has no identity table.
std::optional<UpgradeIdentity> ReadUpgradeIdentity(TDM1& dm, const QString& path) {
  dm.Cn2Query1.close();
  dm.ADOCn2.close();
  if (!dm.ADOCn2.openReadOnly(path, {})) return std::nullopt;
  UpgradeIdentity identity;
  try {
    dm.Cn2Query1.setSql(QStringLiteral("select * from tab_sj"));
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

bool BankHasIdentityRow(TDM1& dm, const QString& column, const QString& value) {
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

// Copies by the bank's column names, so the columns meet by name, not by position.
// A regulation the bank already lists keeps its row (and the learner's counters on
// it); the catalogue has no unique key that would refuse the second one.
QString MergeStatement(Database& bank, const QString& table) {
  QStringList columns;
  for (const QString& column : bank.columnNames(table)) columns.append(QuoteSqlIdentifier(column));
  const QString list = columns.join(QLatin1Char(','));
  const QString statement = QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1")
                                .arg(QuoteSqlIdentifier(table), list, QuoteSqlIdentifier(kUpgradeSchema));
  if (table.compare(QLatin1String("tab_fgmc"), Qt::CaseInsensitive) != 0) return statement;
  return statement + QStringLiteral(" where id not in (select id from main.tab_fgmc)");
}

void MergeRows(TDM1& dm, const UpgradeIdentity& identity) {
  Database& bank = dm.ADOCn1;
  Transaction transaction(bank);
  for (const QString& table : UpgradeTableNames()) {
    RequirePlainTable(bank, table);
    bank.exec(MergeStatement(bank, table));
  }
  bank.exec(QStringLiteral("insert into tab_sj(sjbs,cpbs) values(:sjbs,:cpbs)"),
            SqlArgs::Named({{QStringLiteral(":sjbs"), identity.sjbs}, {QStringLiteral(":cpbs"), identity.cpbs}}));
  transaction.commit();
}

// Attached outside the transaction (the engine refuses it inside) and detached after
// it, whatever happened.
bool MergeUpgrade(TDM1& dm, const QString& path, const UpgradeIdentity& identity) {
  // Every new row lands in the tables' indexes; with the default 2 MB cache the same
  // index pages are read, decrypted and written again and again.
  const CacheSizeScope bigCache(dm.ADOCn1, kMergeCacheKiB);
  try {
    dm.ADOCn1.attach(path, kUpgradeSchema, {});
  } catch (const SqlError&) {
    return false;
  }
  bool merged = true;
  try {
    MergeRows(dm, identity);
  } catch (const SqlError&) {
    merged = false;
  }
  try {
    dm.ADOCn1.detach(kUpgradeSchema);
  } catch (const SqlError&) {
    // Still attached: the next merge attaches under the same name and fails loudly.
  }
  return merged;
}

// Handles that hold rows of the merged tables read them again, so the new chapters,
// articles and regulations are there for the screens and the progress counters.
void RefreshMergedHandles(TDM1& dm) {
  for (Dataset* handle : dm.findChildren<Dataset*>(Qt::FindDirectChildrenOnly))
    if (handle->active() && handle->database() == &dm.ADOCn1 &&
        UpgradeTableNames().contains(handle->tableName(), Qt::CaseInsensitive))
      handle->requery();
}

UpgradeOutcome MergeUpgradeFile(TDM1& dm, const QString& path) {
  const std::optional<UpgradeIdentity> identity = ReadUpgradeIdentity(dm, path);
  if (!identity) return UpgradeOutcome::CannotOpen;
  if (!BankHasIdentityRow(dm, QStringLiteral("cpbs"), identity->cpbs)) return UpgradeOutcome::WrongProduct;
  if (BankHasIdentityRow(dm, QStringLiteral("sjbs"), identity->sjbs)) return UpgradeOutcome::AlreadyApplied;
  if (!MergeUpgrade(dm, path, *identity)) return UpgradeOutcome::Failed;
  RefreshMergedHandles(dm);
  return UpgradeOutcome::Done;
}

}  // namespace

UpgradeMessage UpgradeMessageOf(UpgradeOutcome outcome) {
  switch (outcome) {
    case UpgradeOutcome::CannotOpen:
      return {QStringLiteral("错误"), QStringLiteral("无法打开升级文件！"), 2};
    case UpgradeOutcome::WrongProduct:
      return {QStringLiteral("提示"), QStringLiteral("升级文件不属于本软件！"), 1};
    case UpgradeOutcome::AlreadyApplied:
      return {QStringLiteral("提示"), QStringLiteral("您已升级过了！"), 1};
    case UpgradeOutcome::Failed:
      return {QStringLiteral("提示"), QStringLiteral("升级失败！"), 2};
    case UpgradeOutcome::Done:
      break;
  }
  return {QStringLiteral("提示"), QStringLiteral("升级成功！"), 0};
}

UpgradeOutcome ImportUpgradeFile(TDM1& dm, const QString& path) {
  SetBusyCursor(true);
  UpgradeOutcome outcome;
  try {
    outcome = MergeUpgradeFile(dm, path);
  } catch (const SqlError&) {
    // The identity checks read the bank; a bank that refuses them cannot take the rows.
    outcome = UpgradeOutcome::Failed;
  }
  SetBusyCursor(false);
  qCInfo(lcUpgrade) << "merge of" << path << "ended:" << int(outcome);
  const UpgradeMessage message = UpgradeMessageOf(outcome);
  ShowMessageDialog(message.caption, message.text, 1, message.iconPage);
  return outcome;
}
