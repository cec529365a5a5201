#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A button drawn from pictures: its face, a pressed face while checked, and its
// caption centred on top; greyed when disabled.
class FaceButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit FaceButton(const QString& caption, QWidget* parent = nullptr);
  void setFaces(const QPixmap& face, const QPixmap& pressedFace);
  void setFace(const QPixmap& face);
  QSize sizeHint() const override { return face_.isNull() ? QSize(30, 26) : face_.size(); }
  QSize minimumSizeHint() const override { return {16, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap face_;
  QPixmap pressedFace_;
};
