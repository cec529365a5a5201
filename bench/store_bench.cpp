// Cost of recording one judged answer and of closing a study session, on a bank of
// 100,000 questions, 2,000 chapters and 20,000 articles, next to the same statements
// run straight on the engine.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "bank_source.h"
#include "store/codes.h"
#include "store/data_module.h"
#include "exam/paper_assembly.h"
#include "practice/chapter_browser.h"
#include "shell/services/app_state.h"
#include "toolkit/clock.h"
#include "toolkit/rich_text_view.h"

namespace {

QString BenchProgramDir() {
  static const QString dir = [] {
    const QString d = QDir::tempPath() + QStringLiteral("/quorvane-bench/");
    const QString bank = d + BankRelativePath();
    if (!QFileInfo::exists(bank)) BuildSyntheticBank(bank, BankKey(), {100000, 2000, 20000});
    return d;
  }();
  return dir;
}

struct QuestionPick {
  QString id, chapter;
  QStringList points;
};

// The questions of one chapter, as a practice screen holds them.
QVector<QuestionPick> OpenPracticeSet(TDM1& dm) {
  // Each run starts from an empty write-ahead log, so runs compare fairly.
  dm.ADOCn1.exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
  const QString chapter = dm.ADOCn1.scalar(QStringLiteral("select A10 from tab_answ limit 1 offset 5000")).toString();
  dm.Cn1Query_tm.setSql(QStringLiteral("select * from tab_answ where A10=") + QuoteSqlText(chapter));
  dm.Cn1Query_tm.open();
  QVector<QuestionPick> picks;
  for (dm.Cn1Query_tm.first(); !dm.Cn1Query_tm.eof(); dm.Cn1Query_tm.next()) {
    QuestionPick p{dm.Cn1Query_tm.text(QStringLiteral("A1")), chapter, {}};
    for (int k = 3; k <= 12; ++k) {
      const QString point = dm.Cn1Query_tm.text(QStringLiteral("K%1").arg(k));
      if (point.isEmpty()) break;
      p.points << point;
    }
    picks << p;
  }
  return picks;
}

void BM_RecordOneAnswer(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  const QVector<QuestionPick> picks = OpenPracticeSet(dm);
  int i = 0;
  for (auto _ : state) {
    const int row = i++ % picks.size();
    Dataset& set = dm.Cn1Query_tm;
    set.setRecNo(row + 1);
    const int result = (i % 3 == 0) ? 2 : 1;
    set.edit();
    set.setField(QStringLiteral("E1"), BankDateValue(AppClock::today()));
    set.setField(QStringLiteral("E2"), result == 1 ? set.text(QStringLiteral("A2")) : QStringLiteral("Z"));
    set.setField(QStringLiteral("E2_1"), set.field(QStringLiteral("E2")));
    set.setField(QStringLiteral("E3"), set.integer(QStringLiteral("E3")) + 1);
    set.setField(QStringLiteral("E4"), set.integer(QStringLiteral("E4")) - (result == 2 ? 1 : 0));
    set.post();
    dm.RecordDayAnswer(1, result, 1);
    dm.RecordChapterAnswer(picks[row].chapter, 1, result);
    dm.RecordPointAnswer(PointIdLists::FromPoints(picks[row].points), 1, result);
  }
}
BENCHMARK(BM_RecordOneAnswer)->Unit(benchmark::kMicrosecond);

// The same writes as prepared statements on the bare engine.
void BM_RecordOneAnswerRaw(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  const QVector<QuestionPick> picks = OpenPracticeSet(dm);
  dm.RecordDayAnswer(2, 1, 2);  // today's row exists, as after the first answer
  sqlite3* db = dm.ADOCn1.handle();
  auto prepare = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    return s;
  };
  sqlite3_stmt* question = prepare("update tab_answ set E1=?, E2=?, E2_1=?, E3=E3+1, E4=E4-? where A1=?");
  sqlite3_stmt* day = prepare("update tab_rz set A2=A2+1, A3=coalesce(A3,0)+? where A1=?");
  sqlite3_stmt* chapter = prepare("update tab_kmmc set D1=D1+1, D2=D2+? where C1=?");
  sqlite3_stmt* rule = prepare("update tab_rule set q2=q2+1 where ftid in (?,?,?)");
  sqlite3_stmt* fgmc = prepare("update tab_fgmc set q2=q2+1 where id in (?,?,?)");
  const QByteArray today = AppClock::today().toString(Qt::ISODate).toUtf8();
  auto run = [](sqlite3_stmt* s) {
    sqlite3_step(s);
    sqlite3_reset(s);
  };
  int i = 0;
  for (auto _ : state) {
    const QuestionPick& p = picks[i++ % picks.size()];
    const int wrong = (i % 3 == 0) ? 1 : 0;
    const QByteArray id = p.id.toUtf8(), code = p.chapter.toUtf8();
    sqlite3_bind_text(question, 1, today.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(question, 2, "A", -1, SQLITE_STATIC);
    sqlite3_bind_text(question, 3, "A", -1, SQLITE_STATIC);
    sqlite3_bind_int(question, 4, wrong);
    sqlite3_bind_text(question, 5, id.constData(), -1, SQLITE_TRANSIENT);
    run(question);
    sqlite3_bind_int(day, 1, wrong);
    sqlite3_bind_text(day, 2, today.constData(), -1, SQLITE_TRANSIENT);
    run(day);
    for (int n = code.size(); n >= 2; n -= 2) {
      sqlite3_bind_int(chapter, 1, wrong);
      sqlite3_bind_text(chapter, 2, code.left(n).constData(), -1, SQLITE_TRANSIENT);
      run(chapter);
    }
    const int statements = 1 + wrong;  // q2, and q4 when wrong
    for (int s = 0; s < statements; ++s) {
      for (sqlite3_stmt* st : {rule, fgmc, fgmc}) {
        for (int k = 0; k < 3; ++k) {
          const QByteArray v = p.points.value(k).toUtf8();
          sqlite3_bind_text(st, k + 1, v.constData(), -1, SQLITE_TRANSIENT);
        }
        run(st);
      }
    }
  }
  for (sqlite3_stmt* s : {question, day, chapter, rule, fgmc}) sqlite3_finalize(s);
}
BENCHMARK(BM_RecordOneAnswerRaw)->Unit(benchmark::kMicrosecond);

void BM_RecordStudyTime(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  dm.RecordDayAnswer(2, 1, 2);
  int i = 0;
  for (auto _ : state) {
    // Touch a few chapters so each pass has scores to rewrite, as after a session.
    state.PauseTiming();
    dm.ADOCn1.exec(QStringLiteral("update tab_kmmc set D1=D1+1 where bh % 97 = ?"), {i++ % 97});
    dm.Cn1Table_kmmc.requery();
    state.ResumeTiming();
    dm.RecordStudyTime(QStringLiteral("0:00:01"));
  }
}
BENCHMARK(BM_RecordStudyTime)->Unit(benchmark::kMillisecond);

long ResidentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.value(1).toLong() * 4;
}

// A practice run on a subject of about 10,000 questions: the start-of-run clear and
// the set itself, as the practice screen opens it.
void BM_OpenPracticeSet(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  AppState::practiceSql = TFrmkmmc::SelectionStatement(TFrmkmmc::Review, QStringLiteral("01")).replace(
      QStringLiteral("(E2 <> '' and E2 is not null)"), QStringLiteral("(1=1)"));
  long grown = 0;
  for (auto _ : state) {
    dm.Cn1Query_tm.close();
    const long before = ResidentKiB();
    dm.ADOCn1.exec(QStringLiteral("Update tab_answ set E2_1= '' where E2_1 is null or E2_1 <> ''"));
    dm.Cn1Query_tm.setSql(AppState::practiceSql);
    dm.Cn1Query_tm.open();
    grown = std::max(grown, ResidentKiB() - before);
  }
  state.counters["questions"] = dm.Cn1Query_tm.recordCount();
  state.counters["set_MiB"] = grown / 1024.0;
}
BENCHMARK(BM_OpenPracticeSet)->Unit(benchmark::kMillisecond);

// Showing the next question: moving the set, reading the stem row and the shared stem.
void BM_ShowNextQuestion(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  dm.Cn1Query_tm.setSql(TFrmkmmc::SelectionStatement(TFrmkmmc::Review, QStringLiteral("01"))
                            .replace(QStringLiteral("(E2 <> '' and E2 is not null)"), QStringLiteral("(1=1)")));
  dm.Cn1Query_tm.open();
  RichTextView view;
  int position = 0;
  for (auto _ : state) {
    position = position % dm.Cn1Query_tm.recordCount() + 1;
    dm.Cn1Query_tm.setRecNo(position);
    dm.cn1query_nr.setSql(QStringLiteral("select * from tab_exer where a1 =") +
                          QuoteSqlText(dm.Cn1Query_tm.text(QStringLiteral("a1"))));
    dm.cn1query_nr.open();
    view.setStoredText(dm.cn1query_nr.field(QStringLiteral("A15")).toByteArray());
  }
}
BENCHMARK(BM_ShowNextQuestion)->Unit(benchmark::kMillisecond);

// Mock paper 2 (100 questions): drawing into a new table, opening it, grading it.
struct DrawnPaper {
  QString table;
};

DrawnPaper DrawPaperTwo(TDM1& dm) {
  AppState::currentPaperNo = 2;
  const PaperNumbering paper = AppendArchiveRow(dm, 2, QDate(2026, 12, 12));
  CreatePaperTable(dm, paper);
  DrawPaper(dm, 2, paper.tableName);
  return {paper.tableName};
}

void BM_DrawPaper(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  int drawn = 0;
  for (auto _ : state) {
    const DrawnPaper paper = DrawPaperTwo(dm);
    state.PauseTiming();
    drawn = dm.ADOCn1.scalar(QStringLiteral("select count(*) from ") + paper.table).toInt();
    DropPaper(dm, paper.table);
    state.ResumeTiming();
  }
  state.counters["questions"] = drawn;
}
BENCHMARK(BM_DrawPaper)->Unit(benchmark::kMillisecond);

void BM_OpenAndGradePaper(benchmark::State& state) {
  TDM1 dm(BenchProgramDir());
  if (!dm.connected()) return state.SkipWithError("bank did not open");
  const DrawnPaper paper = DrawPaperTwo(dm);
  const bool grading = state.range(0) == 1;
  for (auto _ : state) {
    if (grading) benchmark::DoNotOptimize(GradeScore(dm, paper.table, 2));
    else OpenPaperTable(dm, paper.table, true);
  }
  DropPaper(dm, paper.table);
}
BENCHMARK(BM_OpenAndGradePaper)->Arg(0)->Arg(1)->ArgNames({"grade"})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BenchProgramDir();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
