#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Dataset;

// A grid's view of a data set: chosen fields as columns with titles; the grid's
// current row and the data set's current record follow each other.
class DatasetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Column {
    QString field;
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  };

  DatasetModel(Dataset& dataset, QList<Column> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Dataset& dataset() const { return dataset_; }

 private:
  Dataset& dataset_;
  QList<Column> columns_;
};
