#include "exam/exam_answer.h"

#include "practice/judge.h"
#include "store/codes.h"
#include "store/data_module.h"
#include "toolkit/clock.h"

namespace {

QStringList PointSlots(const Dataset& row) {
  QStringList slots;
  for (int k = 3; k <= 12; ++k) slots.append(row.text(QStringLiteral("K%1").arg(k)));
  return slots;
}

void WriteAnswer(Dataset& row, const QString& answer) {
  row.setField(QStringLiteral("E2_1"), answer);
  row.setField(QStringLiteral("E2"), answer);
  row.setField(QStringLiteral("E1"), BankDateValue(AppClock::today()));
  row.post();
}

}  // namespace

void UpdateBankRow(TDM1& dm, const QString& questionId, const QString& answer) {
  Dataset& bank = dm.Cn1Query_tm;
  if (!bank.active()) return;
  const bool wasFiltered = bank.filtered();
  bank.setFiltered(false);
  if (bank.locate(QStringLiteral("A1"), questionId)) {
    const bool first = bank.text(QStringLiteral("E2")).isEmpty();
    const bool right = answer == bank.text(QStringLiteral("A2"));
    bank.setField(QStringLiteral("E4"), NextErrorScore(int(bank.integer(QStringLiteral("E4"))), first, right));
    bank.setField(QStringLiteral("E3"), bank.integer(QStringLiteral("E3")) + 1);
    WriteAnswer(bank, answer);
  }
  bank.setFiltered(wasFiltered);
}

bool RecordPaperAnswer(TDM1& dm, Dataset& paper, const QString& answer) {
  if (answer.isEmpty()) {
    paper.setField(QStringLiteral("E2_1"), QString());
    paper.post();
    return false;
  }
  // The paper row, the bank row, the day log and every counter: all or nothing.
  DatasetTransaction write(dm.ADOCn1, {&paper, &dm.Cn1Query_tm, &dm.Cn1Table_rz, &dm.Cn1Table_kmmc});
  if (answer != paper.text(QStringLiteral("E2_1"))) {
    const AnswerFlags flags = FlagsOf(BankDate(paper.field(QStringLiteral("E1"))), paper.text(QStringLiteral("E2")),
                                      paper.text(QStringLiteral("A2")), answer, AppClock::today());
    RecordAnswerCounters(dm, flags, paper.text(QStringLiteral("A10")), PointsOf(PointSlots(paper)));
    UpdateBankRow(dm, paper.text(QStringLiteral("A1")), answer);
  }
  WriteAnswer(paper, answer);
  write.commit();
  return true;
}
