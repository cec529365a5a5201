#pragma once

#include <QDate>
#include <QDateTime>

// The program's one source of "today" and "now". Tests fix or advance it so day
// flags, countdowns and clocks can be checked without waiting.
namespace AppClock {

QDateTime now();
QDate today();

// Freezes the clock at the given moment (for tests).
void setFixed(const QDateTime& moment);
// Moves a frozen clock forward.
void advance(qint64 seconds);
// Back to the system clock.
void useSystem();

}  // namespace AppClock
