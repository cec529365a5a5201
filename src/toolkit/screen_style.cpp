#include "toolkit/screen_style.h"

#include <algorithm>

#include <QLCDNumber>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

const QString& ScreenButtonStyleSheet() {
  static const QString style = QStringLiteral(
      "QPushButton { border: 1px solid #5f82ad; border-radius: 6px; color: #13294b;"
      " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #cfdcec); }"
      "QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #aec6e6); }"
      "QPushButton:disabled { color: #9aa5b1; border-color: #b8c4d2; background: #e9eef4; }");
  return style;
}

void PaintScreenBackground(QWidget* screen) {
  QPainter p(screen);
  QLinearGradient back(0, 0, 0, screen->height());
  back.setColorAt(0, QColor(234, 241, 250));
  back.setColorAt(1, QColor(208, 222, 240));
  p.fillRect(screen->rect(), back);
  p.setPen(QPen(QColor(47, 84, 130), 2));
  p.drawRect(screen->rect().adjusted(1, 1, -2, -2));
}

void PlacedLayout::apply(const QSize& actual) const {
  const double sx = double(actual.width()) / normalSize_.width();
  const double sy = double(actual.height()) / normalSize_.height();
  for (const auto& [widget, r] : placements_)
    widget->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx), qRound(r.height() * sy));
}

QPushButton* MakeHotSpotButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setToolTip(caption);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                  "QPushButton:hover { background: rgba(255,255,255,40); border-radius: 8px; }"
                                  "QPushButton:pressed { background: rgba(0,0,0,40); border-radius: 8px; }"
                                  // An unavailable face is washed out.
                                  "QPushButton:disabled { background: rgba(232,240,250,170); border-radius: 8px; }"));
  return b;
}

QLCDNumber* MakeCounterDisplay(const QString& caption, const QString& name, QWidget* parent) {
  auto* number = new QLCDNumber(5, parent);
  number->setObjectName(name);
  number->setAccessibleName(caption);
  number->setSegmentStyle(QLCDNumber::Flat);
  number->setStyleSheet(QStringLiteral("QLCDNumber { background: #0d2a4a; color: #7fe0c9; border-radius: 4px; }"));
  return number;
}

QPushButton* MakeDialogButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setStyleSheet(ScreenButtonStyleSheet());
  b->setCursor(Qt::PointingHandCursor);
  b->setAutoDefault(false);
  b->setFixedHeight(28);
  b->setMinimumWidth(std::max(79, b->fontMetrics().horizontalAdvance(caption) + 28));
  return b;
}

QPushButton* MakeScreenButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}
