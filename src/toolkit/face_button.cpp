#include "toolkit/face_button.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {

// The face stays pressed for the item on show, so Qt would offer it as a check box
// whose only action toggles it; pressing it must act as the click a mouse gives.
class AccessibleFaceButton : public QAccessibleWidget {
 public:
  explicit AccessibleFaceButton(FaceButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    const QString own = QAccessibleWidget::text(t);
    return t == QAccessible::Name && own.isEmpty() ? button()->text() : own;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    s.pressed = button()->isDown();
    return s;
  }
  QStringList actionNames() const override {
    QStringList names;
    if (button()->isEnabled()) names << pressAction();
    return names + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != pressAction()) return QAccessibleWidget::doAction(action);
    if (button()->isEnabled()) button()->click();
  }

 private:
  FaceButton* button() const { return static_cast<FaceButton*>(widget()); }
};

QAccessibleInterface* AccessibleFaceButtonOf(const QString& className, QObject* object) {
  return className == QLatin1String("FaceButton") ? new AccessibleFaceButton(static_cast<FaceButton*>(object))
                                                  : nullptr;
}

}  // namespace

FaceButton::FaceButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(AccessibleFaceButtonOf), true);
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
