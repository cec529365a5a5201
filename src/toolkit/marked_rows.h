#pragma once

#include <QStyledItemDelegate>

class QListView;
class QStandardItemModel;

// A list whose rows are short pieces of rich text (a heading line, then a few lines of
// text with words marked), every row the same height: the view lays out and paints
// only the rows on screen, however many the list holds.
class MarkedRowDelegate : public QStyledItemDelegate {
 public:
  // The role that holds each row's rich text; DisplayRole holds it as plain text.
  static constexpr int kMarkupRole = Qt::UserRole + 1;

  MarkedRowDelegate(int lines, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int lines_;
};

// A view of uniform marked rows (lines each) on model, in the program's list colours.
QListView* MakeMarkedRowList(QStandardItemModel* model, int lines, QWidget* parent);
