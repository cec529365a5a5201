#include "toolkit/switch_button.h"

#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::toggled, this, [this](bool on) {
    setAccessibleDescription(on ? QStringLiteral("开") : QStringLiteral("关"));
  });
}

void SwitchButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
  const qreal radius = track.height() / 2;
  p.setPen(QPen(QColor(70, 100, 140), 1));
  p.setBrush(isChecked() ? QColor(64, 150, 90) : QColor(160, 168, 178));
  p.drawRoundedRect(track, radius, radius);
  const qreal knob = track.height() - 4;
  const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
  p.setPen(Qt::white);
  QFont f = font();
  f.setPixelSize(12);
  p.setFont(f);
  const QRectF label = isChecked() ? QRectF(track.left() + 6, track.top(), track.width() / 2, track.height())
                                   : QRectF(track.center().x() - 2, track.top(), track.width() / 2, track.height());
  p.drawText(label, Qt::AlignCenter, isChecked() ? QStringLiteral("开") : QStringLiteral("关"));
}
