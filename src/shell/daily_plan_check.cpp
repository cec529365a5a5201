#include "shell/daily_plan_check.h"

#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"

namespace {

std::optional<int> StrictInteger(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

PlanVerdict Compare(qint64 done, qint64 target) {
  if (done < target) return PlanVerdict::Below;
  return done == target ? PlanVerdict::Met : PlanVerdict::Exceeded;
}

}  // namespace

PlanVerdict CompareWithPlan(int planMark, int planAmount, int planTime, qint64 answersToday, qint64 minutesToday) {
  if (planMark == 0) return Compare(answersToday, planAmount);
  if (planMark == 1) return Compare(minutesToday, planTime);
  return PlanVerdict::NotChecked;
}

std::optional<PlanVerdict> CheckTodayAgainstPlan(Bank& dm) {
  try {
    Dataset& plan = dm.Cn1Table_plan;
    plan.open();
    plan.first();
    if (plan.isEmpty()) return std::nullopt;
    const auto mark = StrictInteger(plan.field(QStringLiteral("PlanMark")));
    const auto amount = StrictInteger(plan.field(QStringLiteral("PlanAmount")));
    const auto time = StrictInteger(plan.field(QStringLiteral("PlanTime")));
    if (!mark || !amount || !time) return std::nullopt;
    qint64 done = 0, minutes = 0;
    dm.Cn1Table_rz.open();
    if (dm.Cn1Table_rz.locate(QStringLiteral("A1"), BankDateValue(AppClock::today()))) {
      done = dm.Cn1Table_rz.integer(QStringLiteral("A2"));
      minutes = ParseStudyTime(dm.Cn1Table_rz.text(QStringLiteral("D1"))) / 60;
    }
    return CompareWithPlan(*mark, *amount, *time, done, minutes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
