#include "shell/settings/answer_steps.h"

#include <cmath>

#include "shell/services/app_state.h"
#include "store/bank.h"

int AnswerStepMs(double minutes) {
  // Times carry one decimal; the nudge keeps 0.7 × 600 from landing on 419.99….
  return int(std::floor(minutes * 600.0 + 1e-6));
}

void LoadAnswerSteps(Bank& dm) {
  Dataset& query = dm.Cn1Query1;
  query.setSql(QStringLiteral("select * from tab_tx") + QString::number(AppState::currentPaperNo));
  query.open();
  if (query.isEmpty()) return;
  AppState::answerSteps.clear();
  for (query.first(); !query.eof(); query.next())
    AppState::answerSteps.append(
        {int(query.integer(QStringLiteral("A1"))), AnswerStepMs(query.field(QStringLiteral("time")).toDouble())});
}
