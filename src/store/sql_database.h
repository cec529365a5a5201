#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <stdexcept>

#include "store/cipher_format.h"

struct sqlite3;
struct sqlite3_stmt;

// A statement the engine refused, carrying the engine's own message and its extended
// result code (0 for refusals of this program's own making).
class SqlError : public std::runtime_error {
 public:
  explicit SqlError(const QString& message, int code = 0)
      : std::runtime_error(message.toStdString()), code_(code) {}
  QString message() const { return QString::fromStdString(what()); }
  int code() const { return code_; }

 private:
  int code_;
};

// Values bound to a statement: positional ("?") in order, or named (":A1").
struct SqlArgs {
  QVariantList positional;
  QVector<QPair<QString, QVariant>> named;

  SqlArgs() = default;
  SqlArgs(std::initializer_list<QVariant> values) : positional(values) {}
  static SqlArgs List(QVariantList values) {
    SqlArgs a;
    a.positional = std::move(values);
    return a;
  }
  static SqlArgs Named(std::initializer_list<QPair<QString, QVariant>> values) {
    SqlArgs a;
    a.named = values;
    return a;
  }
  bool empty() const { return positional.isEmpty() && named.isEmpty(); }
};

// Where a result column came from, so an edited row can be written back.
struct ColumnOrigin {
  QString name;         // as the statement names it
  QString table;        // base table, empty for computed columns
  QString tableColumn;  // column name in the base table
};

struct QueryResult {
  QVector<ColumnOrigin> columns;
  QVector<QVariantList> rows;
};

// One connection to an encrypted bank file. Statements are written in the bank's
// dialect and translated once; prepared statements are cached by their text.
class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the file read-write without creating it. An empty key opens a plain file.
  // A wrong key, an empty file, or a database lacking one of the required tables
  // leaves the connection closed and the file as it was. A keyed file is read in the
  // portable format, or in SQLCipher 4's defaults where the linked library can.
  bool open(const QString& path, const QByteArray& key, QString* error = nullptr,
            const QStringList& requiredTables = {});
  // Opens a file only to read it; nothing about the file changes.
  bool openReadOnly(const QString& path, const QByteArray& key, QString* error = nullptr);
  // Creates a new bank file (refuses to touch one that exists), in the portable format.
  bool create(const QString& path, const QByteArray& key, QString* error = nullptr);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // How long a statement waits for another program holding the bank (5 s on opening).
  void setBusyTimeout(int milliseconds);
  QString path() const { return path_; }
  // The format the open file was read in.
  CipherFormat cipherFormat() const { return cipherFormat_; }

  void exec(const QString& sql, const SqlArgs& args = {});
  // Runs a statement of the engine's own dialect as written, untranslated and uncached:
  // the statements the engine keeps of a schema.
  void execNative(const QString& sql);
  QueryResult select(const QString& sql, const SqlArgs& args = {});
  // First column of the first row, or a null value.
  QVariant scalar(const QString& sql, const SqlArgs& args = {});
  // The first column of every row as whole numbers, for long lists of row ids.
  QVector<qint64> integers(const QString& sql, const SqlArgs& args = {});
  qint64 lastInsertRowId() const;
  int changes() const;

  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;

  QStringList tableNames();
  QStringList columnNames(const QString& table);
  bool tableExists(const QString& table);
  // Whether every one of the named triggers is in the schema.
  bool triggersExist(const QStringList& names);
  // Columns that identify a row of the table: its primary key or first unique index.
  QStringList keyColumns(const QString& table);

  // Attaches another bank file under a schema name; the path goes in as a bound value,
  // read in either format as open() reads it. Must happen outside a transaction. Statements naming the file with "in '<file>'"
  // then read this schema.
  void attach(const QString& path, const QString& schema, const QByteArray& key);
  void detach(const QString& schema);

  sqlite3* handle() const { return db_; }

 private:
  bool openInEitherFormat(const QString& path, const QByteArray& key, int flags, QString* error,
                          const QStringList& requiredTables = {});
  // The engine's result: SQLITE_OK when open.
  int openWith(const QString& path, const QByteArray& key, int flags, CipherFormat format, QString* error,
               const QStringList& requiredTables = {});
  void attachInFormat(const QString& path, const QString& schema, const QByteArray& key, CipherFormat format);
  sqlite3_stmt* prepared(const QString& sql);
  void bind(sqlite3_stmt* stmt, const SqlArgs& args);
  [[noreturn]] void fail(const QString& context);
  void finalizeAll();

  sqlite3* db_ = nullptr;
  QString path_;
  CipherFormat cipherFormat_ = CipherFormat::Portable;
  QHash<QString, sqlite3_stmt*> cache_;
  QHash<QString, QStringList> keyCache_;
  QHash<QString, QString> attachedSchemaByPath_;
};

// The page cache of a bulk step (a merge, an import, an index build): every new row
// lands in the tables' indexes, and with a small cache the same index pages are read,
// decrypted and written again and again.
constexpr int kBulkStepCacheKiB = 256 * 1024;

// A larger page cache for one bulk step (a merge), given back afterwards: the engine
// then frees the pages the step held.
class CacheSizeScope {
 public:
  CacheSizeScope(Database& db, int kibibytes);
  ~CacheSizeScope();
  CacheSizeScope(const CacheSizeScope&) = delete;
  CacheSizeScope& operator=(const CacheSizeScope&) = delete;

 private:
  Database& db_;
  QVariant previous_;
};

// Transaction that rolls back unless committed. Inside another one it joins it: the
// outer transaction commits or rolls back the whole.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void commit();
  void rollback();
  bool outermost() const { return outermost_; }

 private:
  Database& db_;
  bool outermost_;
  bool done_ = false;
};

// The one helper that writes a value into statement text.
QString QuoteSqlText(const QString& value);
// "(" + each value quoted + ")", the list form the counter statements take.
QString SqlInList(const QStringList& values);
// A table or column name written into statement text.
QString QuoteSqlIdentifier(const QString& name);
// "(column >= 'prefix' and column < 'next')": the text column's values that start
// with prefix, in letter-case-blind comparison, as a range an index on the column
// serves (left() and like cannot use one). An empty prefix matches every value.
QString PrefixRangeCondition(const QString& column, const QString& prefix);
