#pragma once

#include <QWidget>

// A small ring beside a running clock whose hand moves one step each time the clock
// ticks: it never wakes the program on its own.
class ClockEmblem : public QWidget {
 public:
  explicit ClockEmblem(QWidget* parent);
  // Turns the hand to where it stands after so many seconds.
  void showSeconds(qint64 seconds);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int angle_ = 0;
};
