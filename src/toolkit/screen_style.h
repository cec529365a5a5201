#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QLCDNumber;
class QPushButton;
class QWidget;

// The look the program's screens share: rounded light buttons and a soft blue page
// with a navy frame.
const QString& ScreenButtonStyleSheet();
void PaintScreenBackground(QWidget* screen);

// A button of the answering screens; it never takes the focus, so that keys reach
// the screen itself.
QPushButton* MakeScreenButton(const QString& caption, const QString& name, QWidget* parent);
// A button of a laid-out dialog in the screens' style: 28 high, at least 79 wide and
// as wide as its caption needs, and no default of Enter.
QPushButton* MakeDialogButton(const QString& caption, const QString& name, QWidget* parent);

// A transparent button laid over a face painted on a background picture.
QPushButton* MakeHotSpotButton(const QString& caption, const QString& name, QWidget* parent);
// A five-digit counter display of the side panels.
QLCDNumber* MakeCounterDisplay(const QString& caption, const QString& name, QWidget* parent);

// Controls placed at the positions of a screen's normal layout; a smaller (compact)
// window keeps the arrangement, scaled to its size.
class PlacedLayout {
 public:
  explicit PlacedLayout(const QSize& normalSize) : normalSize_(normalSize) {}
  void place(QWidget* widget, const QRect& normal) { placements_.append({widget, normal}); }
  void apply(const QSize& actualSize) const;

 private:
  QSize normalSize_;
  QVector<QPair<QWidget*, QRect>> placements_;
};
