#include "store/dataset_model.h"

#include "store/dataset.h"

DatasetModel::DatasetModel(Dataset& dataset, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset), columns_(std::move(columns)) {
  connect(&dataset_, &Dataset::rowsReset, this, [this] {
    beginResetModel();
    endResetModel();
  });
  connect(&dataset_, &Dataset::rowUpdated, this, [this](int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : dataset_.recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_.size(); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !dataset_.active()) return {};
  const Column& column = columns_.at(index.column());
  if (role == Qt::TextAlignmentRole) return int(column.alignment);
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const int field = dataset_.columnOf(column.field);
  return field < 0 ? QVariant() : dataset_.fieldAt(index.row(), field);
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return columns_.value(section).title;
  return {};
}
