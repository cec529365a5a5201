#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

#include "store/filter_expression.h"
#include "store/sql_database.h"

// A shared table or query handle with a current record: the screens browse, filter,
// edit and post through it, and grids bind to it. A table handle reads its whole
// table (in index order when one is set); a query handle runs the statement it holds.
// Rows are read when the handle opens; posting writes the edited row back to its
// base table by key and keeps the cached row in step.
class Dataset : public QObject {
  Q_OBJECT

 public:
  enum class State { Inactive, Browse, Edit, Insert };

  Dataset(Database* db, const QString& handleName, QObject* parent = nullptr);
  ~Dataset() override;

  QString handleName() const { return objectName(); }
  Database* database() const { return db_; }

  // Table handles.
  void setTableName(const QString& table);
  QString tableName() const { return table_; }
  void setIndexFieldNames(const QString& fields);

  // Query handles.
  void setSql(const QString& sql);
  QString sql() const { return sql_; }
  void setParameter(const QString& name, const QVariant& value);
  // Runs the held statement without reading rows (update, insert, delete).
  void execSql();

  void open();
  void close();
  bool active() const { return state_ != State::Inactive; }
  State state() const { return state_; }
  // Reads the rows again, keeping the current row when it still exists.
  void requery();

  int recordCount() const;
  bool isEmpty() const { return recordCount() == 0; }
  int recNo() const;  // 1-based; 0 when there is no current row
  void setRecNo(int n);
  void first();
  void last();
  void next();
  void prior();
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }

  QStringList fieldNames() const;
  bool hasField(const QString& name) const;
  QVariant field(const QString& name) const;
  QString text(const QString& name) const { return field(name).toString(); }
  // NULL reads as 0, as counters incremented through a data set do.
  qint64 integer(const QString& name) const { return field(name).toLongLong(); }
  // Value of a field in the n-th visible row (0-based), for grids.
  QVariant fieldAt(int visibleRow, int column) const;
  int columnOf(const QString& name) const;

  void edit();
  void append();
  void setField(const QString& name, const QVariant& value);
  void post();
  void cancel();

  void setFilter(const QString& expression);
  QString filter() const { return filterText_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }

  // Moves to the first visible row whose field equals value (text without letter case).
  bool locate(const QString& field, const QVariant& value);

  // A second cursor over the same rows, with its own position and filter.
  std::unique_ptr<Dataset> clone(QObject* parent = nullptr) const;

 Q_SIGNALS:
  void currentChanged();
  void rowsReset();
  void rowUpdated(int visibleRow);

 private:
  friend class DatasetTransaction;
  struct Store;

  // The rows as they are now, and putting them back (shared with the set's clones):
  // a write that rolled back leaves the set as it was before it, row for row.
  struct KeptRows {
    std::weak_ptr<Store> store;  // the rows are of this reading only
    QVector<QVariantList> rows;
  };
  KeptRows keepRows() const;
  // False when the set was closed or read anew since, and the kept rows are not its own.
  bool putBackRows(const KeptRows& kept);

  void requireActive() const;
  void requireRow() const;
  void readRows();
  void applyFilter();
  void moveTo(int visibleIndex);
  void postPending();
  void writeEditedRow();
  void insertNewRow();
  void forgetIndexesOfChangedColumns();
  QVariantList& currentRow();
  const QVariantList& currentRow() const;
  QString baseTableFor(int column) const;

  Database* db_;
  QString table_;
  QString indexFields_;
  QString sql_;
  QVector<QPair<QString, QVariant>> parameters_;

  std::shared_ptr<Store> store_;
  QVector<int> visible_;
  int current_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  State state_ = State::Inactive;
  QVariantList editBuffer_;
  QVector<bool> changed_;

  QString filterText_;
  bool filtered_ = false;
  std::optional<FilterExpression> filterExpr_;
};

// A transaction over writes made through data sets. Not committed, it rolls back and
// the sets it names show the rows they held when it began (a set not yet open then
// reads the bank again), so that none of them shows a change the bank does not hold,
// and none loses a row it held: a practice set stays the set the screen numbered,
// though its statement would no longer select the questions already answered.
class DatasetTransaction {
 public:
  DatasetTransaction(Database& db, std::initializer_list<Dataset*> touched);
  ~DatasetTransaction();
  DatasetTransaction(const DatasetTransaction&) = delete;
  DatasetTransaction& operator=(const DatasetTransaction&) = delete;
  void commit() {
    transaction_.commit();
    committed_ = true;
  }

 private:
  struct Touched {
    Dataset* set;
    std::optional<Dataset::KeptRows> rowsBefore;  // none when the set was not open
  };

  Transaction transaction_;
  QVector<Touched> touched_;
  bool committed_ = false;
};
