// Importing a file of 10,000 own questions into a copy of the bank, next to the same
// inserts and counter updates run straight on the engine (rounds alternate; the ratio
// is program ÷ raw CPU time, medians). The program side reads and checks the file too,
// as the learner waits for all of it; the raw side gets the checked rows. Only 9,999
// fit: the last row is refused.
#include <QApplication>
#include <QDir>
#include <memory>

#include "authoring/question_import.h"
#include "bench_support.h"
#include "store/bank.h"
#include "store/schema.h"
#include "toolkit/rtf_codec.h"

namespace {

constexpr int kRows = 10000;

struct BenchRows {
  QString chapter;
  QString type;
  int typeCode = 0;
  QString point;
  QString csvPath;
};

// A leaf chapter, the single-choice type and one article of the bank, and a CSV file
// of distinct questions in that chapter naming that article.
BenchRows MakeRows(Scale scale) {
  Bank dm(BenchProgramDir(scale));
  Database& db = dm.ADOCn1;
  BenchRows rows;
  rows.chapter = db.scalar(QStringLiteral("select C1 from tab_kmmc where len(C1)=6 order by C1")).toString();
  rows.typeCode = 11;
  rows.type = db.scalar(QStringLiteral("select b1 from tab_tx1 where a1=11")).toString().trimmed();
  rows.point = db.scalar(QStringLiteral("select ftid from tab_rule order by ftid")).toString();
  QByteArray csv = ImportColumnNames().join(QLatin1Char(',')).toUtf8() + "\r\n";
  for (int i = 1; i <= kRows; ++i) {
    csv += QStringLiteral("%1,%2,导入基准第%3题：生产经营单位应当如何落实安全生产责任制？,建立,健全,落实,考核,,,A,依据第%3条,%4\r\n")
               .arg(rows.type, rows.chapter)
               .arg(i)
               .arg(rows.point)
               .toUtf8();
  }
  rows.csvPath = QDir::tempPath() + QStringLiteral("/quorvane-import-bench.csv");
  QFile file(rows.csvPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size()) throw std::runtime_error("cannot write csv");
  return rows;
}

// The statements question entry runs for one question, bound straight on the engine.
void InsertRaw(sqlite3* db, const BenchRows& rows, const ImportCandidate& c, int number) {
  const QString id = UserQuestionId(rows.chapter, rows.typeCode, c.optionCount, number);
  const NewQuestion& q = c.question;
  raw::Exec(db, "insert into tab_answ (a1,a2,a2_1,a10,a13,k3,f1) values (?,?,?,?,?,?,2)",
            {id, q.answer, q.options, q.chapter, q.typeCode, q.pointIds.value(0)});
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "insert into tab_exer (a1,a15,jx) values (?,?,?)", -1, &stmt, nullptr);
  const QByteArray idBytes = id.toUtf8();
  sqlite3_bind_text(stmt, 1, idBytes.constData(), int(idBytes.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 2, q.stem.constData(), int(q.stem.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 3, q.analysis.constData(), int(q.analysis.size()), SQLITE_TRANSIENT);
  const int stepped = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (stepped != SQLITE_DONE) throw std::runtime_error("raw insert failed");
  raw::Exec(db, "update tab_kmmc set c3=c3+1 where C1 in (?,?,?)",
            {q.chapter, q.chapter.left(4), q.chapter.left(2)});
  const QString point = q.pointIds.value(0);
  raw::Exec(db, "update tab_rule set q=q+1 where ftid=?", {point});
  raw::Exec(db, "update tab_fgmc set q=q+1 where id=?", {point.left(6)});
  raw::Exec(db, "update tab_fgmc set q=q+1 where id=?", {point.left(1)});
}

void ImportTenThousand(benchmark::State& state, Scale scale) {
  const BenchRows rows = MakeRows(scale);
  std::unique_ptr<Bank> dm;
  std::unique_ptr<Bank> rawDm;
  ImportPlan rawPlan;
  int stored = 0;
  RunPaired(state, 3, 1,
            {[&] { dm = std::make_unique<Bank>(CopyOfBench(scale, QStringLiteral("import"))); },
             [&] {
               const ImportPlan plan = PlanImport(dm->ADOCn1, ReadImportFile(rows.csvPath).rows);
               stored = ImportQuestions(dm->ADOCn1, plan);
             },
             [&] { dm.reset(); }},
            {[&] {
               rawDm = std::make_unique<Bank>(CopyOfBench(scale, QStringLiteral("import-raw")));
               rawPlan = PlanImport(rawDm->ADOCn1, ReadImportFile(rows.csvPath).rows);
             },
             [&] {
               sqlite3* db = rawDm->ADOCn1.handle();
               int number = 0;
               for (const QVariant& largest :
                    raw::Exec(db, "select max(cast(substr(A1,-4) as integer)) from tab_answ where substr(A1,1,1)='U'"))
                 number = largest.toInt();
               raw::Exec(db, "pragma main.cache_size = -262144");
               raw::Exec(db, "begin");
               for (const ImportCandidate& c : rawPlan.rows)
                 if (c.verdict == ImportVerdict::Ready) InsertRaw(db, rows, c, ++number);
               raw::Exec(db, "commit");
               raw::Exec(db, "pragma main.cache_size = -16384");
             },
             [&] { rawDm.reset(); }});
  state.counters["stored"] = stored;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  for (Scale scale : {Scale::Demo, Scale::K100}) {
    benchmark::RegisterBenchmark(("ImportQuestions10k/" + ScaleName(scale).toUtf8()).constData(), ImportTenThousand, scale)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
