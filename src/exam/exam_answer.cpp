/*
 * Records a learner's answer on an exam paper and, when the answer is new or changed, in the
 * bank's question row, the answer counters and the review log. RecordPaperAnswer does all of this
 * in one DatasetTransaction over the paper, the day log and the subject counters. It reads the
 * paper's earlier answer and date before WriteAnswer overwrites them. UpdateBankRow is the
 * bank-row step and works by question id alone.
 */
#include "exam/exam_answer.h"

#include "practice/judge.h"
#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"

namespace {

// Returns the ten knowledge-point slots K3 through K12 in order; empty slots stay in the list as
// empty strings.
QStringList PointSlots(const Dataset& row) {
  QStringList slots;
  for (int k = 3; k <= 12; ++k) slots.append(row.text(QStringLiteral("K%1").arg(k)));
  return slots;
}

void WriteAnswer(Dataset& row, const QString& answer) {
  // E2_1 and E2 both receive the answer, and E1 is stamped with today's date before the row is
  // posted.
  row.setField(QStringLiteral("E2_1"), answer);
  row.setField(QStringLiteral("E2"), answer);
  row.setField(QStringLiteral("E1"), BankDateValue(AppClock::today()));
  row.post();
}

}  // namespace

void UpdateBankRow(Bank& dm, const QString& questionId, const QString& answer) {
  // Voided questions keep their row as it is.
  const QueryResult rows =
      dm.ADOCn1.select(QStringLiteral("select E2, A2, E4 from tab_answ where A1=? and f1<>1"), {questionId});
  if (rows.rows.isEmpty()) return;
  const QVariantList& row = rows.rows.first();
  // An empty E2 means the question was never answered before; right is an exact string comparison
  // with the key in A2.
  const bool first = row.at(0).toString().isEmpty();
  const bool right = answer == row.at(1).toString();
  // coalesce starts a null E3 count at 1. E4 gets the next error score from the old score, the
  // first-answer flag and the result.
  dm.ADOCn1.exec(QStringLiteral("update tab_answ set E4=?, E3=coalesce(E3,0)+1, E2_1=?, E2=?, E1=? where A1=?"),
                 {NextErrorScore(row.at(2).toInt(), first, right), answer, answer, BankDateValue(AppClock::today()),
                  questionId});
}

bool RecordPaperAnswer(Bank& dm, Dataset& paper, const QString& answer) {
  // An empty answer only clears E2_1 on the paper. E2, the date and the counters are left alone,
  // and no transaction is opened.
  if (answer.isEmpty()) {
    paper.setField(QStringLiteral("E2_1"), QString());
    paper.post();
    return false;
  }
  // The paper row, the bank row, the day log and every counter: all or nothing.
  DatasetTransaction write(dm.ADOCn1, {&paper, &dm.Cn1Table_rz, &dm.Cn1Table_kmmc});
  // An answer equal to the paper's copy is not counted again, so moving back and forth over a
  // question counts it once. WriteAnswer still restamps E1.
  if (answer != paper.text(QStringLiteral("E2_1"))) {
    // FlagsOf needs the earlier E1 date and the earlier E2 answer, so it has to run before
    // WriteAnswer replaces them.
    const AnswerFlags flags = FlagsOf(BankDate(paper.field(QStringLiteral("E1"))), paper.text(QStringLiteral("E2")),
                                      paper.text(QStringLiteral("A2")), answer, AppClock::today());
    RecordAnswerCounters(dm, flags, paper.text(QStringLiteral("A10")), PointsOf(PointSlots(paper)));
    UpdateBankRow(dm, paper.text(QStringLiteral("A1")), answer);
    RecordReviewAnswer(dm, paper.text(QStringLiteral("A1")), flags.result == 1);
  }
  WriteAnswer(paper, answer);
  write.commit();
  return true;
}
