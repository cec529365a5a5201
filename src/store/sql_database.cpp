/*
 * Wraps one SQLite/SQLCipher connection: opening or creating a keyed file, preparing dialect
 * statements through a translate-and-cache step, binding values, and turning engine failures into
 * SqlError exceptions. open, openReadOnly and create all end in openWith, which keys the
 * connection, proves the key by reading the schema and checks required tables. openInEitherFormat
 * and attach retry once in the SqlCipher 4 default format when the portable one reports
 * SQLITE_NOTADB. exec, select, integers and scalar share prepared(), whose statement and
 * key-column caches are dropped together by finalizeAll; close also forgets attached schemas.
 * Transaction and CacheSizeScope are scope guards over a Database.
 */
#include "store/sql_database.h"

#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "store/jet_dialect.h"
#include "store/search_index.h"

namespace {

// Builds the string from the engine's byte count rather than a terminator, so the length always
// comes from sqlite3_column_bytes.
QString ColumnText(sqlite3_stmt* stmt, int i) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                           sqlite3_column_bytes(stmt, i));
}

// Goes by the value's storage class, not the column's declared type: integers become qint64,
// floats double, blobs QByteArray, NULL an invalid QVariant, and anything else is read as text.
QVariant ColumnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    case SQLITE_NULL:
      return QVariant();
    default:
      return ColumnText(stmt, i);
  }
}

// Engine strings such as sqlite3_column_table_name are null for computed columns; those come back
// as a null QString.
QString CString(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

Database::Database() = default;

// Closing finalizes every cached statement before the handle goes, so destroying an open Database
// releases the connection.
Database::~Database() { close(); }

namespace {

// Used by open and openReadOnly only; create makes its own empty file and never passes through
// here.
bool IsDatabaseFile(const QString& path, QString* error) {
  const QFileInfo file(path);
  if (!file.isFile()) {
    if (error) *error = QStringLiteral("file not found: %1").arg(path);
    return false;
  }
  // An empty file would be taken for a new database and written to.
  if (file.size() == 0) {
    if (error) *error = QStringLiteral("empty file: %1").arg(path);
    return false;
  }
  return true;
}

}  // namespace

// The file check runs first, so the engine never gets to create a file at a missing path. Only
// this read-write path passes requiredTables; a read-only open checks no tables.
bool Database::open(const QString& path, const QByteArray& key, QString* error, const QStringList& requiredTables) {
  return IsDatabaseFile(path, error) && openInEitherFormat(path, key, SQLITE_OPEN_READWRITE, error, requiredTables);
}

bool Database::openReadOnly(const QString& path, const QByteArray& key, QString* error) {
  return IsDatabaseFile(path, error) && openInEitherFormat(path, key, SQLITE_OPEN_READONLY, error);
}

namespace {

// What the engine says of a keyed file whose pages do not authenticate: a wrong key,
// another format, or a damaged first page.
bool UnreadableWithThoseSettings(int engineCode) { return (engineCode & 0xff) == SQLITE_NOTADB; }

}  // namespace

bool Database::openInEitherFormat(const QString& path, const QByteArray& key, int flags, QString* error,
                                  const QStringList& requiredTables) {
  // Example: a keyed file written in SqlCipher 4 defaults fails here with SQLITE_NOTADB, passes
  // the three checks below and opens on the second attempt; an unkeyed file, a missing table
  // (SQLITE_ERROR) or a busy file ends after this first attempt with its error kept.
  const int portable = openWith(path, key, flags, CipherFormat::Portable, error, requiredTables);
  if (portable == SQLITE_OK) return true;
  if (key.isEmpty() || !UnreadableWithThoseSettings(portable) || !LinkedCipherReads(CipherFormat::SqlCipher4Default))
    return false;
  // The portable format's refusal is the one worth telling when neither reads it.
  QString otherError;
  return openWith(path, key, flags, CipherFormat::SqlCipher4Default, &otherError, requiredTables) == SQLITE_OK;
}

namespace {

// The engine's name for an in-memory database; create opens it directly with SQLITE_OPEN_CREATE,
// since there is no file to make first.
constexpr char kInMemory[] = ":memory:";

// Every database the program makes holds the learner's records: readable by the
// learner alone from its first byte (the engine's side files take the file's mode).
bool CreatePrivateFile(const QString& path, QString* error) {
  // O_EXCL makes creation fail if the path exists, even if it appeared after create's existence
  // check; the file stays empty with mode 0600 for openWith to fill.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

// Makes the file itself with owner-only permissions, then opens it read-write without
// SQLITE_OPEN_CREATE, the engine taking the empty file as a new database. If opening fails the
// just-made file is removed, so a failed create leaves nothing behind.
bool Database::create(const QString& path, const QByteArray& key, QString* error) {
  if (path == QLatin1String(kInMemory))
    return openWith(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, CipherFormat::Portable, error) == SQLITE_OK;
  if (QFileInfo::exists(path)) {
    if (error) *error = QStringLiteral("file exists: %1").arg(path);
    return false;
  }
  if (!CreatePrivateFile(path, error)) return false;
  if (openWith(path, key, SQLITE_OPEN_READWRITE, CipherFormat::Portable, error) == SQLITE_OK) return true;
  QFile::remove(path);
  return false;
}

int Database::openWith(const QString& path, const QByteArray& key, int flags, CipherFormat format, QString* error,
                       const QStringList& requiredTables) {
  // Any earlier connection is closed first, so a failed open leaves the object closed rather than
  // still on the previous file.
  close();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  // Waits for another reader before anything touches the file.
  if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 5000);
  // With an empty key neither the key nor cipher settings are applied, so the file is read as a
  // plain database.
  if (rc == SQLITE_OK && !key.isEmpty()) rc = sqlite3_key(db, key.constData(), key.size());
  // The settings go in before anything is read: the key is derived with them.
  if (rc == SQLITE_OK && !key.isEmpty() && !ApplyCipherFormat(db, format)) rc = SQLITE_NOTADB;
  // Reading the schema is the first moment a wrong key or a foreign file shows.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  // Holds the first required table not found; the loop stops there. The lookup ignores letter
  // case, so requiring Tab_X accepts a table named tab_x.
  QString missing;
  for (const QString& table : requiredTables) {
    if (rc != SQLITE_OK) break;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "select 1 from sqlite_master where type='table' and name=? collate nocase", -1, &stmt,
                            nullptr);
    if (rc != SQLITE_OK) break;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_ROW) missing = table;
    sqlite3_finalize(stmt);
    if (!missing.isEmpty()) break;
  }
  // A file in another format is read, never written: it is converted from a copy kept as it was.
  const bool writable = (flags & SQLITE_OPEN_READWRITE) != 0 && format == CipherFormat::Portable;
  if (rc == SQLITE_OK && missing.isEmpty() && writable)
    rc = sqlite3_exec(db, "pragma journal_mode=WAL; pragma synchronous=NORMAL; pragma foreign_keys=OFF;",
                      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK || !missing.isEmpty()) {
    // A missing table reports "no table <name>" with SQLITE_ERROR, which openInEitherFormat does
    // not retry; an engine failure reports the engine's own message and code.
    if (error) *error = missing.isEmpty() ? CString(sqlite3_errmsg(db)) : QStringLiteral("no table %1").arg(missing);
    sqlite3_close(db);
    return missing.isEmpty() ? rc : SQLITE_ERROR;
  }
  // Functions are registered only on a connection that passed every check, just before it becomes
  // db_.
  RegisterJetFunctions(db);
  RegisterSearchFunctions(db);
  db_ = db;
  path_ = path;
  // An unkeyed file is recorded as Portable whatever format was asked for.
  cipherFormat_ = key.isEmpty() ? CipherFormat::Portable : format;
  return SQLITE_OK;
}

void Database::setBusyTimeout(int milliseconds) {
  if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

// Also forgets the cached key columns, so both caches are rebuilt from the current schema on next
// use.
void Database::finalizeAll() {
  for (sqlite3_stmt* stmt : std::as_const(cache_)) sqlite3_finalize(stmt);
  cache_.clear();
  keyCache_.clear();
}

void Database::close() {
  if (!db_) return;
  finalizeAll();
  // Attached schemas end with the connection, so a reopened connection attaches its files again.
  attachedSchemaByPath_.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
}

// Always throws. Example: a failed "select * from t" gives "<engine message> [select * from t]"
// with the extended result code; on a closed connection the message is "database is not open" with
// SQLITE_MISUSE.
void Database::fail(const QString& context) {
  const QString message = db_ ? CString(sqlite3_errmsg(db_)) : QStringLiteral("database is not open");
  const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
  throw SqlError(context.isEmpty() ? message : message + QStringLiteral(" [") + context + QLatin1Char(']'), code);
}

// The cache is keyed by the untranslated text, so a hit skips translation and attachment. A null
// return means the text held no statement; nothing is cached for it.
sqlite3_stmt* Database::prepared(const QString& sql) {
  if (!db_) fail({});
  constexpr int kMaxCachedStatements = 512;
  if (sqlite3_stmt* cached = cache_.value(sql)) {
    // Reset and cleared so a reused statement starts from its first row with every parameter NULL
    // until bind sets it.
    sqlite3_reset(cached);
    sqlite3_clear_bindings(cached);
    return cached;
  }
  // The translator asks for a schema for each file a statement names: a known path reuses its
  // schema, a new one gets qv_in plus the current count, e.g. qv_in0 first, then qv_in1 once one
  // file is attached.
  const TranslatedSql translated = TranslateJetSql(sql, [this](const QString& path) {
    const QString known = attachedSchemaByPath_.value(path);
    return known.isEmpty() ? QStringLiteral("qv_in%1").arg(attachedSchemaByPath_.size()) : known;
  });
  for (const AttachedFile& file : translated.attachments)
    if (!attachedSchemaByPath_.contains(file.path)) attach(file.path, file.schema, {});
  // At 512 entries the whole cache goes, key columns included, rather than one statement being
  // evicted.
  if (cache_.size() >= kMaxCachedStatements) finalizeAll();
  sqlite3_stmt* stmt = nullptr;
  const QByteArray utf8 = translated.sql.toUtf8();
  if (sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &stmt, nullptr) != SQLITE_OK) fail(sql);
  if (stmt) cache_.insert(sql, stmt);
  return stmt;
}

// Positional values take parameters 1, 2, ... in order; named ones are looked up by name with ':'
// added when missing, so A1 and :A1 bind the same parameter.
void Database::bind(sqlite3_stmt* stmt, const SqlArgs& args) {
  auto bindOne = [&](int index, const QVariant& v) {
    int rc = SQLITE_OK;
    // sqlite3_bind_parameter_index gives 0 for an unknown name, which ends here as an SqlError
    // with code 0.
    if (index <= 0) throw SqlError(QStringLiteral("no such parameter"));
    // An invalid or null QVariant of any type binds SQL NULL.
    if (!v.isValid() || v.isNull()) {
      rc = sqlite3_bind_null(stmt, index);
    } else {
      switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::Bool:
          // Integer-like types and bool bind as 64-bit integers, so true binds 1.
          rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
          break;
        case QMetaType::Double:
        case QMetaType::Float:
          rc = sqlite3_bind_double(stmt, index, v.toDouble());
          break;
        case QMetaType::QByteArray: {
          const QByteArray bytes = v.toByteArray();
          rc = sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
          break;
        }
        case QMetaType::QDate:
          // Dates bind as ISO yyyy-MM-dd text, which sorts in date order.
          rc = sqlite3_bind_text(stmt, index, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                 SQLITE_TRANSIENT);
          break;
        default: {
          // Every other type binds as its QString form in UTF-8, copied by the engine.
          const QByteArray utf8 = v.toString().toUtf8();
          rc = sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) fail({});
  };
  for (int i = 0; i < args.positional.size(); ++i) bindOne(i + 1, args.positional.at(i));
  for (const auto& [name, value] : args.named) {
    const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    bindOne(sqlite3_bind_parameter_index(stmt, key.constData()), value);
  }
}

namespace {

// Leaves a cached statement ready for its next use.
struct StatementScope {
  sqlite3_stmt* stmt;
  // Runs on every exit from exec, select and integers, a throw from bind or fail included, so no
  // cached statement is left mid-step.
  ~StatementScope() { sqlite3_reset(stmt); }
};

}  // namespace

void Database::exec(const QString& sql, const SqlArgs& args) {
  sqlite3_stmt* stmt = prepared(sql);
  if (!stmt) return;  // empty statement
  StatementScope scope{stmt};
  bind(stmt, args);
  int rc;
  // Any rows the statement yields are stepped past and dropped; only SQLITE_DONE counts as
  // success.
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) fail(sql);
}

void Database::execNative(const QString& sql) {
  if (!db_) fail({});
  // sqlite3_exec runs each statement in the text in turn; a failure throws with the whole text as
  // context.
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

QueryResult Database::select(const QString& sql, const SqlArgs& args) {
  QueryResult result;
  sqlite3_stmt* stmt = prepared(sql);
  if (!stmt) return result;
  StatementScope scope{stmt};
  bind(stmt, args);
  // Column origins are read before stepping; table and origin names are empty for expression
  // columns.
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    result.columns.append({CString(sqlite3_column_name(stmt, i)), CString(sqlite3_column_table_name(stmt, i)),
                           CString(sqlite3_column_origin_name(stmt, i))});
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    QVariantList row;
    row.reserve(count);
    for (int i = 0; i < count; ++i) row.append(ColumnValue(stmt, i));
    result.rows.append(std::move(row));
  }
  if (rc != SQLITE_DONE) fail(sql);
  return result;
}

QVector<qint64> Database::integers(const QString& sql, const SqlArgs& args) {
  QVector<qint64> values;
  sqlite3_stmt* stmt = prepared(sql);
  if (!stmt) return values;
  StatementScope scope{stmt};
  bind(stmt, args);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) values.append(sqlite3_column_int64(stmt, 0));
  if (rc != SQLITE_DONE) fail(sql);
  return values;
}

QVariant Database::scalar(const QString& sql, const SqlArgs& args) {
  const QueryResult result = select(sql, args);
  // An empty result or a row with no columns gives an invalid QVariant, the same as a single NULL
  // value.
  if (result.rows.isEmpty() || result.rows.first().isEmpty()) return {};
  return result.rows.first().first();
}

qint64 Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int Database::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

// begin and commit throw through exec when the engine refuses, e.g. begin while a transaction is
// already open.
void Database::begin() { exec(QStringLiteral("begin")); }
void Database::commit() { exec(QStringLiteral("commit")); }
// With no transaction open this does nothing, so cleanup paths may call it unconditionally.
void Database::rollback() {
  if (inTransaction()) exec(QStringLiteral("rollback"));
}
// Autocommit off means a transaction is open.
bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

QStringList Database::tableNames() {
  QStringList names;
  const QueryResult r = select(QStringLiteral("select name from sqlite_master where type='table' order by name"));
  for (const QVariantList& row : r.rows) names.append(row.first().toString());
  return names;
}

bool Database::tableExists(const QString& table) {
  return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                {table})
             .toInt() > 0;
}

bool Database::triggersExist(const QStringList& names) {
  QVariantList values(names.cbegin(), names.cend());
  // One placeholder per name: three names give ?,?,?.
  const QString marks = QStringLiteral("?,").repeated(names.size()).chopped(1);
  return scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and name in (%1)").arg(marks),
                SqlArgs::List(values))
             .toInt() == names.size();
}

QStringList Database::columnNames(const QString& table) {
  QStringList names;
  // Each table_info row carries the column name in field 1.
  const QueryResult r = select(QStringLiteral("pragma table_info(%1)").arg(QuoteSqlIdentifier(table)));
  for (const QVariantList& row : r.rows) names.append(row.at(1).toString());
  return names;
}

QStringList Database::keyColumns(const QString& table) {
  const QString cacheKey = table.toLower();
  // Results are cached by lower-cased table name until finalizeAll, so Tab and tab share one
  // entry.
  if (keyCache_.contains(cacheKey)) return keyCache_.value(cacheKey);
  QStringList key;
  const QueryResult info = select(QStringLiteral("pragma table_info(%1)").arg(QuoteSqlIdentifier(table)));
  QVector<QPair<int, QString>> pk;
  // Field 5 of table_info is the column's position in the primary key, 0 outside it; sorting
  // restores key order, so positions 2 and 1 come out as 1, 2.
  for (const QVariantList& row : info.rows)
    if (row.at(5).toInt() > 0) pk.append({row.at(5).toInt(), row.at(1).toString()});
  std::sort(pk.begin(), pk.end());
  for (const auto& p : pk) key.append(p.second);
  if (key.isEmpty()) {
    const QueryResult indexes = select(QStringLiteral("pragma index_list(%1)").arg(QuoteSqlIdentifier(table)));
    for (const QVariantList& index : indexes.rows) {
      // Without a primary key, the first unique index in index_list order gives the key: field 2
      // there is the unique flag, and index_info field 2 each column's name.
      if (index.at(2).toInt() != 1) continue;
      const QueryResult cols =
          select(QStringLiteral("pragma index_info(%1)").arg(QuoteSqlIdentifier(index.at(1).toString())));
      for (const QVariantList& col : cols.rows) key.append(col.at(2).toString());
      break;
    }
  }
  // An empty list is cached too, for a table with neither kind of key.
  keyCache_.insert(cacheKey, key);
  return key;
}

// The path map changes only after the attach succeeds, so a failed attach can be retried under the
// same schema name.
void Database::attach(const QString& path, const QString& schema, const QByteArray& key) {
  // Checked here because the engine would otherwise create an empty file at a missing path.
  if (!QFileInfo(path).isFile()) throw SqlError(QStringLiteral("file not found: %1").arg(path));
  try {
    attachInFormat(path, schema, key, CipherFormat::Portable);
  } catch (const SqlError& failure) {
    // Same retry rule as openInEitherFormat: only a keyed attach refused with SQLITE_NOTADB, and
    // only when the library can read SqlCipher 4 defaults.
    if (key.isEmpty() || !UnreadableWithThoseSettings(failure.code()) ||
        !LinkedCipherReads(CipherFormat::SqlCipher4Default))
      throw;
    attachInFormat(path, schema, key, CipherFormat::SqlCipher4Default);
  }
  attachedSchemaByPath_.insert(path, schema);
}

void Database::attachInFormat(const QString& path, const QString& schema, const QByteArray& key,
                              CipherFormat format) {
  if (format == CipherFormat::Portable) {
    // Path and key go in as bound text; only the bracket-quoted schema name is written into the
    // statement.
    exec(QStringLiteral("attach database ? as %1 key ?").arg(QuoteSqlIdentifier(schema)), {path, QString::fromUtf8(key)});
    return;
  }
  // The library reads an attached file with its process-wide default format, so that
  // default changes for this one attachment only, with no other attachment meanwhile.
  static std::mutex attaching;
  // The mutex is static, so this section is serialized across every Database in the process.
  const std::lock_guard<std::mutex> oneAtATime(attaching);
  // A refused setting surfaces as SQLITE_NOTADB with "cannot read <path>".
  if (!SetAttachFormat(db_, format)) throw SqlError(QStringLiteral("cannot read %1").arg(path), SQLITE_NOTADB);
  try {
    exec(QStringLiteral("attach database ? as %1 key ?").arg(QuoteSqlIdentifier(schema)), {path, QString::fromUtf8(key)});
  } catch (const SqlError&) {
    // The default is restored on failure too, before the error propagates.
    SetAttachFormat(db_, CipherFormat::Portable);
    throw;
  }
  SetAttachFormat(db_, CipherFormat::Portable);
}

void Database::detach(const QString& schema) {
  // Cached statements may read the schema; they are prepared again on next use.
  finalizeAll();
  exec(QStringLiteral("detach database %1").arg(QuoteSqlIdentifier(schema)));
  // The map is searched by value to find the path; a failed detach throws from exec before the map
  // changes.
  attachedSchemaByPath_.remove(attachedSchemaByPath_.key(schema));
}

// outermost_ is fixed here: only the object that found no open transaction begins, commits or
// rolls back; an inner one only marks itself done.
Transaction::Transaction(Database& db) : db_(db), outermost_(!db.inTransaction()) {
  if (outermost_) db_.begin();
}

Transaction::~Transaction() {
  // Leaving scope without commit or rollback, e.g. while an exception unwinds, rolls back the
  // outermost transaction.
  if (!done_ && outermost_) {
    try {
      db_.rollback();
    } catch (const SqlError&) {
      // The original failure is what the caller reports.
    }
  }
}

void Transaction::commit() {
  if (outermost_) db_.commit();
  // Set after commit, so a failing commit leaves it false and the destructor still rolls back.
  done_ = true;
}

void Transaction::rollback() {
  // Set first, so a throwing rollback is not tried again by the destructor.
  done_ = true;
  if (outermost_) db_.rollback();
}

// Doubles each single quote: it's becomes 'it''s'.
QString QuoteSqlText(const QString& value) {
  QString escaped = value;
  escaped.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

CacheSizeScope::CacheSizeScope(Database& db, int kibibytes)
    : db_(db), previous_(db.scalar(QStringLiteral("pragma main.cache_size"))) {
  // A negative cache_size counts KiB, so kBulkStepCacheKiB (262144) is set as -262144; the
  // destructor restores the earlier value as it was read.
  db_.exec(QStringLiteral("pragma main.cache_size = %1").arg(-qint64(kibibytes)));
}

CacheSizeScope::~CacheSizeScope() {
  try {
    db_.exec(QStringLiteral("pragma main.cache_size = %1").arg(previous_.toLongLong()));
  } catch (const SqlError&) {
    // A smaller cache is only a saving; the bank is as the step left it.
  }
}

namespace {

// The least text greater than every text starting with prefix; empty when none is.
QString PrefixUpperBound(QString prefix) {
  while (!prefix.isEmpty() && prefix.back().unicode() == 0xFFFF) prefix.chop(1);
  // Example: ab becomes ac; a followed by U+FFFF becomes b; a prefix of only U+FFFF characters
  // becomes empty.
  if (!prefix.isEmpty()) prefix.back() = QChar(char16_t(prefix.back().unicode() + 1));
  return prefix;
}

// The column compares without letter case by folding A-Z to a-z, so the bounds do too.
QString FoldAsciiCase(QString text) {
  // Only ASCII letters fold: Ab becomes ab, while other letters keep their case.
  for (QChar& c : text)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(char16_t(c.unicode() + 32));
  return text;
}

}  // namespace

// Example: column Name and prefix Ch give ([Name] >= 'ch' and [Name] < 'ci'); with no upper bound
// only the >= half remains.
QString PrefixRangeCondition(const QString& column, const QString& prefix) {
  const QString lower = FoldAsciiCase(prefix);
  const QString upper = PrefixUpperBound(lower);
  const QString name = QuoteSqlIdentifier(column);
  if (lower.isEmpty()) return QStringLiteral("(1=1)");
  if (upper.isEmpty()) return QStringLiteral("(%1 >= %2)").arg(name, QuoteSqlText(lower));
  return QStringLiteral("(%1 >= %2 and %1 < %3)").arg(name, QuoteSqlText(lower), QuoteSqlText(upper));
}

// Example: a and b'c give ('a','b''c'); an empty list gives ().
QString SqlInList(const QStringList& values) {
  QStringList quoted;
  quoted.reserve(values.size());
  for (const QString& v : values) quoted.append(QuoteSqlText(v));
  return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Brackets, because the dialect reads double quotes as string delimiters.
QString QuoteSqlIdentifier(const QString& name) {
  // A ']' would end the bracketed name early, so such names are refused rather than escaped.
  if (name.contains(QLatin1Char(']'))) throw SqlError(QStringLiteral("invalid name: %1").arg(name));
  return QLatin1Char('[') + name + QLatin1Char(']');
}
