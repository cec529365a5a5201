#include "toolkit/clock_emblem.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int kDegreesPerSecond = 36;  // one turn in ten seconds

}  // namespace

ClockEmblem::ClockEmblem(QWidget* parent) : QWidget(parent) { setAccessibleName(QStringLiteral("计时动画")); }

void ClockEmblem::showSeconds(qint64 seconds) {
  const int angle = int(seconds % 10) * kDegreesPerSecond;
  if (angle == angle_) return;
  angle_ = angle;
  update();
}

void ClockEmblem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = rect().center();
  const qreal r = std::min(width(), height()) / 2.0 - 4;
  p.setPen(QPen(QColor(47, 109, 179, 90), 4));
  p.drawEllipse(c, r, r);
  p.setPen(QPen(QColor(232, 165, 40), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -angle_ * 16, 90 * 16);
  p.setPen(QPen(QColor(29, 77, 134), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, c + QPointF(0, -r * 0.6));
  p.drawLine(c, c + QPointF(r * 0.45 * std::cos(angle_ * M_PI / 180), r * 0.45 * std::sin(angle_ * M_PI / 180)));
}
