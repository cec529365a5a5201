#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a sliding knob and 开/关 on it.
class SwitchButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SwitchButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {60, 33}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
