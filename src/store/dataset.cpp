#include "store/dataset.h"

namespace {
const QString kRowId = QStringLiteral("qv_rowid");

// One index field, optionally followed by " DESC" for a descending order.
QString OrderTerm(const QString& field) {
  static const QString descending = QStringLiteral(" desc");
  const QString trimmed = field.trimmed();
  if (!trimmed.endsWith(descending, Qt::CaseInsensitive)) return QuoteSqlIdentifier(trimmed);
  return QuoteSqlIdentifier(trimmed.chopped(descending.size()).trimmed()) + descending;
}
}  // namespace

struct Dataset::Store {
  QVector<ColumnOrigin> columns;
  QVector<QVariantList> rows;
  QHash<QString, int> columnByName;  // lower-case name -> column
  QHash<QString, int> columnBySpelling;  // names as the screens spell them
  int rowIdColumn = -1;
  // Lower-case text -> first row, per column, built on first search and dropped on
  // every write. Only for columns that hold text alone.
  QHash<int, std::optional<QHash<QString, int>>> textIndexes;

  const QHash<QString, int>* textIndex(int column) {
    auto it = textIndexes.find(column);
    if (it == textIndexes.end()) it = textIndexes.insert(column, buildTextIndex(column));
    return it->has_value() ? &it->value() : nullptr;
  }

  std::optional<QHash<QString, int>> buildTextIndex(int column) const {
    QHash<QString, int> index;
    for (int row = rows.size() - 1; row >= 0; --row) {
      const QVariant& cell = rows[row].at(column);
      if (cell.isNull()) continue;
      if (cell.typeId() != QMetaType::QString) return std::nullopt;
      index.insert(cell.toString().toCaseFolded(), row);
    }
    return index;
  }

  void index() {
    columnByName.clear();
    rowIdColumn = -1;
    for (int i = 0; i < columns.size(); ++i) {
      const QString key = columns[i].name.toLower();
      if (key == kRowId) rowIdColumn = i;
      else if (!columnByName.contains(key)) columnByName.insert(key, i);
    }
  }
};

Dataset::Dataset(Database* db, const QString& handleName, QObject* parent) : QObject(parent), db_(db) {
  setObjectName(handleName);
}

Dataset::~Dataset() = default;

void Dataset::setTableName(const QString& table) {
  if (active()) throw SqlError(QStringLiteral("%1: close the handle before changing its table").arg(objectName()));
  table_ = table;
  sql_.clear();
}

void Dataset::setIndexFieldNames(const QString& fields) { indexFields_ = fields; }

void Dataset::setSql(const QString& sql) {
  if (active()) close();
  sql_ = sql;
  table_.clear();
  parameters_.clear();
}

void Dataset::setParameter(const QString& name, const QVariant& value) {
  for (auto& p : parameters_) {
    if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
      p.second = value;
      return;
    }
  }
  parameters_.append({name, value});
}

void Dataset::execSql() {
  SqlArgs args;
  args.named = parameters_;
  db_->exec(sql_, args);
}

void Dataset::open() {
  if (active()) return;
  readRows();
  state_ = State::Browse;
  applyFilter();
}

void Dataset::close() {
  if (!active()) return;
  store_.reset();
  visible_.clear();
  current_ = -1;
  eof_ = bof_ = true;
  state_ = State::Inactive;
  Q_EMIT rowsReset();
}

void Dataset::requery() {
  if (!active()) return open();
  postPending();
  QVariant key;
  const int keyColumn = store_->rowIdColumn;
  if (keyColumn >= 0 && current_ >= 0) key = currentRow().at(keyColumn);
  readRows();
  applyFilter();
  if (key.isValid()) {
    for (int i = 0; i < visible_.size(); ++i) {
      if (store_->rows[visible_[i]].at(keyColumn) == key) return moveTo(i);
    }
  }
}

void Dataset::readRows() {
  QString statement = sql_;
  SqlArgs args;
  if (!table_.isEmpty()) {
    statement = QStringLiteral("select rowid as %1, * from %2").arg(kRowId, QuoteSqlIdentifier(table_));
    if (!indexFields_.isEmpty()) {
      QStringList order;
      for (const QString& f : indexFields_.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        order.append(OrderTerm(f));
      statement += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    }
  } else {
    if (sql_.trimmed().isEmpty()) throw SqlError(QStringLiteral("%1: no statement").arg(objectName()));
    args.named = parameters_;
  }
  QueryResult result = db_->select(statement, args);
  auto store = std::make_shared<Store>();
  store->columns = std::move(result.columns);
  store->rows = std::move(result.rows);
  store->index();
  store_ = std::move(store);
}

void Dataset::applyFilter() {
  visible_.clear();
  visible_.reserve(store_->rows.size());
  const bool filtering = filtered_ && filterExpr_;
  if (filtering) {
    filterExpr_->bindColumns([this](const QString& name) { return store_->columnByName.value(name.toLower(), -1); });
  }
  for (int i = 0; i < store_->rows.size(); ++i)
    if (!filtering || filterExpr_->matchesRow(store_->rows[i])) visible_.append(i);
  Q_EMIT rowsReset();
  current_ = -1;
  moveTo(0);
  bof_ = true;
  eof_ = visible_.isEmpty();
}

void Dataset::requireActive() const {
  if (!active()) throw SqlError(QStringLiteral("%1: the handle is closed").arg(objectName()));
}

void Dataset::requireRow() const {
  requireActive();
  if (current_ < 0 || current_ >= visible_.size())
    throw SqlError(QStringLiteral("%1: there is no current record").arg(objectName()));
}

int Dataset::recordCount() const { return active() ? visible_.size() : 0; }

int Dataset::recNo() const { return current_ < 0 ? 0 : current_ + 1; }

void Dataset::moveTo(int visibleIndex) {
  if (visible_.isEmpty()) {
    eof_ = bof_ = true;
    const bool moved = current_ != -1;
    current_ = -1;
    if (moved) Q_EMIT currentChanged();
    return;
  }
  const int target = std::clamp(visibleIndex, 0, int(visible_.size()) - 1);
  if (target != current_) {
    current_ = target;
    Q_EMIT currentChanged();
  }
}

void Dataset::setRecNo(int n) {
  requireActive();
  postPending();
  bof_ = eof_ = false;
  moveTo(n - 1);
}

void Dataset::first() {
  requireActive();
  postPending();
  bof_ = true;
  moveTo(0);
  eof_ = visible_.isEmpty();
}

void Dataset::last() {
  requireActive();
  postPending();
  bof_ = visible_.isEmpty();
  moveTo(visible_.size() - 1);
  eof_ = visible_.isEmpty();
}

void Dataset::next() {
  requireActive();
  postPending();
  bof_ = false;
  if (current_ + 1 >= visible_.size()) {
    eof_ = true;
    return;
  }
  moveTo(current_ + 1);
}

void Dataset::prior() {
  requireActive();
  postPending();
  eof_ = false;
  if (current_ <= 0) {
    bof_ = true;
    return;
  }
  moveTo(current_ - 1);
}

QStringList Dataset::fieldNames() const {
  requireActive();
  QStringList names;
  for (int i = 0; i < store_->columns.size(); ++i)
    if (i != store_->rowIdColumn) names.append(store_->columns[i].name);
  return names;
}

int Dataset::columnOf(const QString& name) const {
  requireActive();
  const auto known = store_->columnBySpelling.constFind(name);
  if (known != store_->columnBySpelling.constEnd()) return known.value();
  const int column = store_->columnByName.value(name.toLower(), -1);
  store_->columnBySpelling.insert(name, column);
  return column;
}

bool Dataset::hasField(const QString& name) const { return active() && columnOf(name) >= 0; }

QVariantList& Dataset::currentRow() { return store_->rows[visible_[current_]]; }
const QVariantList& Dataset::currentRow() const { return store_->rows[visible_[current_]]; }

QVariant Dataset::field(const QString& name) const {
  requireRow();
  const int column = columnOf(name);
  if (column < 0) throw SqlError(QStringLiteral("%1: no field %2").arg(objectName(), name));
  return state_ == State::Browse ? currentRow().at(column) : editBuffer_.at(column);
}

QVariant Dataset::fieldAt(int visibleRow, int column) const {
  if (!active() || visibleRow < 0 || visibleRow >= visible_.size()) return {};
  if ((state_ == State::Edit || state_ == State::Insert) && visibleRow == current_) return editBuffer_.value(column);
  return store_->rows[visible_[visibleRow]].value(column);
}

void Dataset::edit() {
  requireRow();
  if (state_ != State::Browse) return;
  editBuffer_ = currentRow();
  changed_ = QVector<bool>(editBuffer_.size(), false);
  state_ = State::Edit;
}

void Dataset::append() {
  requireActive();
  postPending();
  editBuffer_ = QVariantList(store_->columns.size());
  changed_ = QVector<bool>(editBuffer_.size(), false);
  // The new row is shown at the end until it is posted.
  store_->rows.append(editBuffer_);
  store_->textIndexes.clear();
  visible_.append(store_->rows.size() - 1);
  current_ = visible_.size() - 1;
  eof_ = bof_ = false;
  state_ = State::Insert;
  Q_EMIT rowsReset();
  Q_EMIT currentChanged();
}

void Dataset::setField(const QString& name, const QVariant& value) {
  if (state_ == State::Browse) edit();
  requireRow();
  const int column = columnOf(name);
  if (column < 0) throw SqlError(QStringLiteral("%1: no field %2").arg(objectName(), name));
  editBuffer_[column] = value;
  changed_[column] = true;
}

void Dataset::cancel() {
  if (state_ == State::Insert) {
    store_->rows.removeLast();
    store_->textIndexes.clear();
    visible_.removeLast();
    state_ = State::Browse;
    Q_EMIT rowsReset();
    moveTo(current_);
    return;
  }
  if (state_ == State::Edit) state_ = State::Browse;
}

void Dataset::postPending() {
  if (state_ == State::Edit || state_ == State::Insert) post();
}

QString Dataset::baseTableFor(int column) const {
  if (!table_.isEmpty()) return table_;
  return store_->columns[column].table;
}

void Dataset::post() {
  if (state_ == State::Edit) writeEditedRow();
  else if (state_ == State::Insert) insertNewRow();
  else return;
  forgetIndexesOfChangedColumns();
  currentRow() = editBuffer_;
  state_ = State::Browse;
  Q_EMIT rowUpdated(current_);
}

void Dataset::forgetIndexesOfChangedColumns() {
  const QVariantList& stored = currentRow();
  for (auto it = store_->textIndexes.begin(); it != store_->textIndexes.end();) {
    if (stored.value(it.key()) != editBuffer_.value(it.key())) it = store_->textIndexes.erase(it);
    else ++it;
  }
}

void Dataset::writeEditedRow() {
  // Changed columns grouped by the table they came from.
  QHash<QString, QVector<int>> columnsByTable;
  for (int c = 0; c < changed_.size(); ++c) {
    if (!changed_[c]) continue;
    const QString table = baseTableFor(c);
    if (table.isEmpty())
      throw SqlError(QStringLiteral("%1: field %2 cannot be written").arg(objectName(), store_->columns[c].name));
    columnsByTable[table].append(c);
  }
  const QVariantList& original = currentRow();
  for (auto it = columnsByTable.cbegin(); it != columnsByTable.cend(); ++it) {
    QStringList assignments;
    SqlArgs args;
    for (int c : it.value()) {
      const QString column = store_->columns[c].tableColumn.isEmpty() ? store_->columns[c].name
                                                                       : store_->columns[c].tableColumn;
      assignments.append(QuoteSqlIdentifier(column) + QStringLiteral("=?"));
      args.positional.append(editBuffer_[c]);
    }
    QStringList conditions;
    if (store_->rowIdColumn >= 0 && !table_.isEmpty()) {
      conditions.append(QStringLiteral("rowid=?"));
      args.positional.append(original.at(store_->rowIdColumn));
    } else {
      const QStringList key = db_->keyColumns(it.key());
      for (const QString& keyColumn : key) {
        int found = -1;
        for (int c = 0; c < store_->columns.size() && found < 0; ++c) {
          const ColumnOrigin& origin = store_->columns[c];
          if (origin.table.compare(it.key(), Qt::CaseInsensitive) == 0 &&
              origin.tableColumn.compare(keyColumn, Qt::CaseInsensitive) == 0)
            found = c;
        }
        if (found < 0) {
          conditions.clear();
          break;
        }
        conditions.append(QuoteSqlIdentifier(keyColumn) + QStringLiteral("=?"));
        args.positional.append(original.at(found));
      }
      if (conditions.isEmpty())
        throw SqlError(QStringLiteral("%1: the rows of %2 cannot be told apart").arg(objectName(), it.key()));
    }
    db_->exec(QStringLiteral("update %1 set %2 where %3")
                  .arg(QuoteSqlIdentifier(it.key()), assignments.join(QLatin1Char(',')),
                       conditions.join(QStringLiteral(" and "))),
              args);
  }
}

void Dataset::insertNewRow() {
  QString table = table_;
  QStringList columns, marks;
  SqlArgs args;
  for (int c = 0; c < changed_.size(); ++c) {
    if (!changed_[c]) continue;
    const ColumnOrigin& origin = store_->columns[c];
    if (table.isEmpty()) table = origin.table;
    if (table.isEmpty() || (table_.isEmpty() && origin.table.compare(table, Qt::CaseInsensitive) != 0))
      throw SqlError(QStringLiteral("%1: a new row must belong to one table").arg(objectName()));
    columns.append(QuoteSqlIdentifier(origin.tableColumn.isEmpty() ? origin.name : origin.tableColumn));
    marks.append(QStringLiteral("?"));
    args.positional.append(editBuffer_[c]);
  }
  if (table.isEmpty()) throw SqlError(QStringLiteral("%1: nothing to insert").arg(objectName()));
  const QString statement =
      columns.isEmpty()
          ? QStringLiteral("insert into %1 default values").arg(QuoteSqlIdentifier(table))
          : QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(QuoteSqlIdentifier(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  db_->exec(statement, args);
  if (store_->rowIdColumn >= 0) {
    // Read the row back so columns the engine filled in are seen too.
    const QueryResult stored = db_->select(
        QStringLiteral("select rowid as %1, * from %2 where rowid=?").arg(kRowId, QuoteSqlIdentifier(table)),
        {db_->lastInsertRowId()});
    if (!stored.rows.isEmpty()) editBuffer_ = stored.rows.first();
  }
}

void Dataset::setFilter(const QString& expression) {
  filterText_ = expression;
  filterExpr_.reset();
  if (!expression.trimmed().isEmpty()) filterExpr_.emplace(expression);
  if (active() && filterExpr_)
    filterExpr_->bindColumns([this](const QString& name) { return store_->columnByName.value(name.toLower(), -1); });
  if (active() && filtered_) {
    postPending();
    applyFilter();
  }
}

void Dataset::setFiltered(bool on) {
  if (filtered_ == on) return;
  filtered_ = on;
  if (active()) {
    postPending();
    applyFilter();
  }
}

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
  requireActive();
  postPending();
  const int column = columnOf(fieldName);
  if (column < 0) throw SqlError(QStringLiteral("%1: no field %2").arg(objectName(), fieldName));
  const bool valueIsNull = !value.isValid() || value.isNull();
  const bool unfiltered = !filtered_ && visible_.size() == store_->rows.size();
  if (unfiltered && !valueIsNull && value.typeId() == QMetaType::QString) {
    if (const QHash<QString, int>* index = store_->textIndex(column)) {
      const auto hit = index->constFind(value.toString().toCaseFolded());
      if (hit == index->constEnd()) return false;
      bof_ = eof_ = false;
      moveTo(hit.value());
      return true;
    }
  }
  for (int i = 0; i < visible_.size(); ++i) {
    const QVariant& cell = store_->rows[visible_[i]].at(column);
    const bool cellIsNull = !cell.isValid() || cell.isNull();
    if (cellIsNull || valueIsNull ? cellIsNull == valueIsNull : CompareBankValues(cell, value) == 0) {
      bof_ = eof_ = false;
      moveTo(i);
      return true;
    }
  }
  return false;
}

std::unique_ptr<Dataset> Dataset::clone(QObject* parent) const {
  auto copy = std::make_unique<Dataset>(db_, objectName() + QStringLiteral("_clone"), parent);
  copy->table_ = table_;
  copy->indexFields_ = indexFields_;
  copy->sql_ = sql_;
  copy->parameters_ = parameters_;
  if (active()) {
    copy->store_ = store_;
    copy->state_ = State::Browse;
    copy->applyFilter();
  }
  return copy;
}

Dataset::KeptRows Dataset::keepRows() const { return {store_, store_->rows}; }

bool Dataset::putBackRows(const KeptRows& kept) {
  if (!active() || kept.store.lock() != store_) return false;
  if (state_ != State::Browse) cancel();
  const int position = current_;
  store_->rows = kept.rows;
  store_->textIndexes.clear();
  applyFilter();
  moveTo(position);
  return true;
}

DatasetTransaction::DatasetTransaction(Database& db, std::initializer_list<Dataset*> touched) : transaction_(db) {
  // Implicitly shared: the copy costs nothing until a write in the transaction.
  for (Dataset* set : touched)
    touched_.append({set, set->active() ? std::optional(set->keepRows()) : std::nullopt});
}

DatasetTransaction::~DatasetTransaction() {
  if (committed_ || !transaction_.outermost()) return;
  try {
    transaction_.rollback();
    for (const Touched& touched : std::as_const(touched_)) {
      Dataset& set = *touched.set;
      if (!set.active() || (touched.rowsBefore && set.putBackRows(*touched.rowsBefore))) continue;
      if (set.state() != Dataset::State::Browse) set.cancel();
      set.requery();
    }
  } catch (const SqlError&) {
    // The bank is out of reach; the failure that brought us here is what is reported.
  }
}
