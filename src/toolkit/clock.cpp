#include "toolkit/clock.h"

#include <optional>

namespace {
std::optional<QDateTime> fixedMoment;
}

namespace AppClock {

QDateTime now() { return fixedMoment ? *fixedMoment : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixed(const QDateTime& moment) { fixedMoment = moment; }
void advance(qint64 seconds) {
  if (fixedMoment) fixedMoment = fixedMoment->addSecs(seconds);
}
void useSystem() { fixedMoment.reset(); }

}  // namespace AppClock
