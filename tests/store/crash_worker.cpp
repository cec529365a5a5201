// Works a bank for ever, as a learner would at full speed: practice answers, then a
// paper drawn, answered and graded, again and again. The crash test kills it at random
// moments and then reads the bank.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

#include "exam/exam_answer.h"
#include "exam/paper_assembly.h"
#include "practice/judge.h"
#include "shell/services/app_state.h"
#include "store/bank.h"
#include "toolkit/clock.h"

namespace {

const QStringList kAnswers = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                              QStringLiteral("AC"), QString()};

void Practise(Bank& dm, QRandomGenerator& random) {
  Dataset& set = dm.Cn1Query_tm;
  set.setSql(QStringLiteral("select * from tab_answ"));
  set.open();
  dm.ADOCn1.exec(QStringLiteral("Update tab_answ set E2_1= '' where E2_1 is null or E2_1 <> ''"));
  set.requery();
  for (int i = 0; i < 30; ++i)
    RecordPracticeAnswer(dm, set, 1 + int(random.bounded(set.recordCount())), kAnswers[random.bounded(kAnswers.size())]);
}

void SitPaper(Bank& dm, QRandomGenerator& random) {
  const PaperNumbering paper = StartNewPaper(dm, 1, AppClock::today());
  OpenPaperTable(dm, paper.tableName, true);
  Dataset& rows = dm.Cn1Query_exam;
  for (int k = 1; k <= rows.recordCount(); ++k) {
    rows.setRecNo(k);
    RecordPaperAnswer(dm, rows, kAnswers[random.bounded(kAnswers.size())]);
  }
  GradeAndRecord(dm, paper.tableName, 1, QStringLiteral("0:01:00"));
  if (random.bounded(2)) DropPaper(dm, paper.tableName);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  Bank dm(QString::fromLocal8Bit(argv[1]));
  if (!dm.connected()) return 3;
  AppState::currentPaperNo = 1;
  QRandomGenerator random(quint32(QByteArray(argv[2]).toUInt()));
  std::puts("ready");
  std::fflush(stdout);
  for (;;) {
    Practise(dm, random);
    SitPaper(dm, random);
  }
}
