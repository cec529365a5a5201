#include "study/countdown.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QColor kManyDays(100, 203, 37);
const QColor kFewDays(255, 0, 0);
constexpr qint64 kShownDaysLimit = 1000;

}  // namespace

CountdownDisplay CountdownFor(qint64 daysLeft) {
  CountdownDisplay d;
  d.dayText = daysLeft < kShownDaysLimit ? QString::number(daysLeft) : QStringLiteral("999");
  if (daysLeft < 0) {
    d.headline = QStringLiteral("考试已结束！");
  } else if (daysLeft == 0) {
    d.headline = QStringLiteral("祝考试成功！");
  } else {
    d.headline = QStringLiteral("距离考试还有");
    d.showDays = true;
    d.dayColor = daysLeft > 7 ? kManyDays : kFewDays;
  }
  return d;
}

QString PlanDateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  if (!format.contains(QStringLiteral("yyyy"))) format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
  return format;
}

QString FormatPlanDate(const QDate& date) { return QLocale().toString(date, PlanDateFormat()); }

std::optional<QDate> ParsePlanDate(const QString& text) {
  const QString trimmed = text.trimmed();
  for (const QString& format : {PlanDateFormat(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d")}) {
    const QDate date = QLocale().toDate(trimmed, format);
    if (date.isValid()) return date;
  }
  return std::nullopt;
}
