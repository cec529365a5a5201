#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <optional>

// What the plan window shows for a number of days left to the exam.
struct CountdownDisplay {
  QString headline;
  QString dayText;
  bool showDays = false;
  QColor dayColor;
};

CountdownDisplay CountdownFor(qint64 daysLeft);

// The exam date as shown and typed: the system's short date format, with four-digit
// years so a typed date cannot land in the wrong century.
QString PlanDateFormat();
QString FormatPlanDate(const QDate& date);
// A typed exam date; also accepts the bank's own yyyy-MM-dd. Nothing when it is no date.
std::optional<QDate> ParsePlanDate(const QString& text);
