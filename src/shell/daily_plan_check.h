#pragma once

#include <QString>
#include <optional>

class Bank;

enum class PlanVerdict { NotChecked, Below, Met, Exceeded };

// Compares today's answers (plan kind 0) or closed study minutes (kind 1) with the
// daily plan; any other kind checks nothing.
PlanVerdict CompareWithPlan(int planMark, int planAmount, int planTime, qint64 answersToday, qint64 minutesToday);

// Reads the plan row and today's log; nothing when the row cannot be read as integers.
std::optional<PlanVerdict> CheckTodayAgainstPlan(Bank& dm);
