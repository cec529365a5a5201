#include "toolkit/face_button.h"

#include <QPainter>

FaceButton::FaceButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setAccessibleName(caption);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
}

void FaceButton::setFaces(const QPixmap& face, const QPixmap& pressedFace) {
  face_ = face;
  pressedFace_ = pressedFace;
  update();
}

void FaceButton::setFace(const QPixmap& face) {
  face_ = face;
  update();
}

void FaceButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap& picture = isChecked() && !pressedFace_.isNull() ? pressedFace_ : face_;
  if (!picture.isNull()) p.drawPixmap(rect(), picture);
  if (!isEnabled()) p.fillRect(rect(), QColor(230, 234, 240, 170));
  p.setPen(!isEnabled() ? QColor(150, 158, 168) : isChecked() ? QColor(Qt::white) : QColor(20, 40, 70));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, text());
}
