#include "toolkit/marked_rows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextDocument>

namespace {

constexpr int kMarginX = 6;
constexpr int kMarginY = 4;

}  // namespace

MarkedRowDelegate::MarkedRowDelegate(int lines, QObject* parent) : QStyledItemDelegate(parent), lines_(lines) {}

void MarkedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

  const QRect area = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
  QTextDocument document;
  document.setDefaultFont(option.font);
  document.setDocumentMargin(0);
  document.setHtml(index.data(kMarkupRole).toString());
  document.setTextWidth(area.width());
  painter->save();
  painter->translate(area.topLeft());
  // Text past the row's lines is cut off rather than spilling into the next row.
  const QRect clip(0, 0, area.width(), area.height());
  painter->setClipRect(clip);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = clip;
  context.palette = option.palette;
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

QSize MarkedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {0, QFontMetrics(option.font).lineSpacing() * lines_ + 2 * kMarginY};
}

QListView* MakeMarkedRowList(QStandardItemModel* model, int lines, QWidget* parent) {
  auto* view = new QListView(parent);
  view->setModel(model);
  view->setItemDelegate(new MarkedRowDelegate(lines, view));
  view->setUniformItemSizes(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setAlternatingRowColors(true);
  view->setStyleSheet(QStringLiteral("QListView { background: white; alternate-background-color: #f1f5fb; }"
                                     "QListView::item:selected { background: #cfe0f6; }"));
  return view;
}
