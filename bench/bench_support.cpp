/*
 * Supplies what the benchmark rows share: a bank per scale, made once into the temporary folder
 * and reused; a paired timer that sets the program against a raw-engine baseline; and raw calls on
 * the SQLite C API. MakeBank builds or copies a bank only when its file is missing, and
 * CopyOfBench gives a row a fresh scratch copy it may change. RunPaired drives TimeRound, which
 * calls a Side's prepare, its run batch times and then its tidy, and stores CPU and wall seconds
 * per operation. ScaleTableReporter then collects each row's wall-time counters by scale and
 * prints the cost at 300k against the cost at 10k.
 */
#include "bench_support.h"

#include <malloc.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "bank_source.h"
#include "store/bank.h"
#include "store/sql_database.h"

namespace {

// Bump when the bank builder's output changes, so stale banks are not reused.
const QString kBenchFolder = QDir::tempPath() + QStringLiteral("/quorvane-bench-v6/");

// Any scale other than K300 and K10 gets the 100k size. Demo never arrives here, because MakeBank
// copies the bundled bank for it. The first figure is the question count the header gives for each
// scale.
SyntheticBankSize SizeOf(Scale scale) {
  if (scale == Scale::K300) return {300000, 6000, 60000};
  if (scale == Scale::K10) return {10000, 200, 2000};
  return {100000, 2000, 20000};
}

// The history has this size at every synthetic scale, so a set made from it stays the same size at
// 10k, 100k and 300k.
constexpr int kAnsweredQuestions = 10000;

// The learner of every synthetic bank has answered 10,000 questions spread over the
// bank, three in ten wrongly, and all of them are due for review: the same set at
// every size, so a cost that follows the set stays flat from 10k to 300k.
void GiveLearnerHistory(const QString& bank) {
  Database db;
  if (!db.open(bank, BankKey())) throw std::runtime_error("cannot open the synthetic bank");
  // Takes every k-th rowid, where k is the row count divided by 10,000 and at least 1, and keeps
  // at most 10,000 of them. At 100,000 rows, k is 10, giving rowids 10, 20, … 100000. At 10,000
  // rows, k is 1 and every row is taken.
  const QString answered = QStringLiteral("rowid in (select rowid from tab_answ where rowid % max(1, (select count(*) "
                                          "from tab_answ) / %1) = 0 limit %1)")
                               .arg(kAnsweredQuestions);
  // The three statements run in one transaction and are committed only after all of them have run.
  Transaction transaction(db);
  // Marks each chosen question as answered once and right, copying A2 into E2 so the given answer
  // matches.
  db.exec(QStringLiteral("update tab_answ set E1='2026-12-01', E3=1, E4=1, E2=A2 where ") + answered);
  // Among the answered rows, those whose rowid modulo 10 is 0, 1 or 2 become wrong answers.
  db.exec(QStringLiteral("update tab_answ set E4=-1, E2='X' where E3=1 and rowid % 10 < 3"));
  // Gives every answered question a review row, which makes all of them due.
  db.exec(QStringLiteral("insert into tab_review (A1, DueDate, Interval, Lapses, Reps, LastDate) select A1, "
                         "'2026-12-02', 1, 0, 1, '2026-12-01' from tab_answ where E3=1"));
  transaction.commit();
}

// Returns the program folder, not the bank path. The check looks at the bank file itself, so a
// folder without that file is built again.
QString MakeBank(Scale scale) {
  const QString dir = kBenchFolder + ScaleName(scale) + QLatin1Char('/');
  const QString bank = dir + BankRelativePath();
  if (QFileInfo::exists(bank)) return dir;
  // Makes the bank's parent folders, because neither QFile::copy nor the builder is relied on to
  // create them.
  QDir().mkpath(QFileInfo(bank).path());
  if (scale == Scale::Demo) {
    const QString bundled = QCoreApplication::applicationDirPath() + QLatin1Char('/') + BankRelativePath();
    // QFile::copy fails if the bundled bank is missing beside the executable.
    if (!QFile::copy(bundled, bank)) throw std::runtime_error("no demo bank beside the benchmark");
  } else {
    BuildSyntheticBank(bank, BankKey(), SizeOf(scale));
    // The history must come after the build, since it updates tables the build creates.
    GiveLearnerHistory(bank);
  }
  return dir;
}

// Measures CPU time for the whole process, all threads included, so engine work done on other
// threads still counts.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The epoch of the steady clock is arbitrary, so only differences between readings mean anything.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Holds one sample per round for one side, in seconds per operation.
struct Times {
  std::vector<double> cpu, wall;
};

// Only the batch of runs is timed. For example, 100 runs taking 0.5 s store 5 ms. The batch must
// be at least 1, because it is a divisor.
void TimeRound(const Side& side, int batch, Times& times) {
  side.prepare();
  const double cpu = CpuSeconds(), wall = WallSeconds();
  for (int i = 0; i < batch; ++i) side.run();
  times.cpu.push_back((CpuSeconds() - cpu) / batch);
  times.wall.push_back((WallSeconds() - wall) / batch);
  side.tidy();
}

// Takes its argument by copy, so sorting leaves the caller's order alone. An even count averages
// the two middle values: {1,3,4,9} gives 3.5. The vector must not be empty.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The vector must not be empty, because the result of min_element is dereferenced.
double Min(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Parameter indexes in SQLite start at 1, hence i + 1. Values that are not null, integers or
// doubles, such as bools, are bound as their UTF-8 string. SQLITE_STATIC means the engine uses the
// buffer without copying it, so texts must outlive every step of the statement.
void Bind(sqlite3_stmt* stmt, const QVariantList& values, QList<QByteArray>& texts) {
  for (int i = 0; i < values.size(); ++i) {
    const QVariant& v = values[i];
    if (v.isNull()) {
      sqlite3_bind_null(stmt, i + 1);
    } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
      sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
    } else if (v.typeId() == QMetaType::Double) {
      sqlite3_bind_double(stmt, i + 1, v.toDouble());
    } else {
      texts.append(v.toString().toUtf8());
      sqlite3_bind_text(stmt, i + 1, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
    }
  }
}

// Puts the engine's latest error message together with the failing SQL.
[[noreturn]] void Fail(sqlite3* db, const QByteArray& sql) {
  throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
}

}  // namespace

// These names are used as folder names and as the scale part of benchmark names.
// ScaleTableReporter looks up "10k" and "300k", so those two must stay exactly as written.
QString ScaleName(Scale scale) {
  switch (scale) {
    case Scale::Demo:
      return QStringLiteral("demo");
    case Scale::K10:
      return QStringLiteral("10k");
    case Scale::K100:
      return QStringLiteral("100k");
    case Scale::K300:
      return QStringLiteral("300k");
  }
  return {};
}

// On the first call for a scale, this builds the bank.
QString BenchProgramDir(Scale scale) { return MakeBank(scale); }

// The folder for a given name is removed first, so every call starts with a fresh copy. The data
// subfolder is created here because QFile::copy does not create folders.
QString CopyOfBench(Scale scale, const QString& name) {
  const QString dir = kBenchFolder + QStringLiteral("scratch-") + name + QLatin1Char('/');
  QDir(dir).removeRecursively();
  QDir().mkpath(dir + QStringLiteral("data"));
  if (!QFile::copy(BenchProgramDir(scale) + BankRelativePath(), dir + BankRelativePath()))
    throw std::runtime_error("could not copy the bench bank");
  return dir;
}

// Built once, with an empty key and the upgrade flag set, and then reused across runs.
QString BenchUpgradeFile() {
  const QString path = kBenchFolder + QStringLiteral("upgrade-50k.mdb");
  if (!QFileInfo::exists(path)) {
    QDir().mkpath(kBenchFolder);
    SyntheticBankSize size{50000, 200, 5000};
    size.upgrade = true;
    BuildSyntheticBank(path, {}, size);
  }
  return path;
}

// Which side goes first swaps every round, so neither side always runs on caches warmed by the
// other. Samples from every iteration build up in the same vectors.
void RunPaired(benchmark::State& state, int rounds, int batch, const Side& program, const Side& raw) {
  Times mine, floor;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      if (round % 2 == 0) {
        TimeRound(program, batch, mine);
        TimeRound(raw, batch, floor);
      } else {
        TimeRound(raw, batch, floor);
        TimeRound(program, batch, mine);
      }
    }
    // With manual time, the reported time is the median wall time of the program side.
    state.SetIterationTime(Median(mine.wall));
  }
  const auto ms = [](double seconds) { return seconds * 1e3; };
  state.counters["cpu_ms"] = ms(Median(mine.cpu));
  state.counters["cpu_min_ms"] = ms(Min(mine.cpu));
  state.counters["wall_ms"] = ms(Median(mine.wall));
  state.counters["raw_cpu_ms"] = ms(Median(floor.cpu));
  state.counters["raw_min_ms"] = ms(Min(floor.cpu));
  state.counters["raw_wall_ms"] = ms(Median(floor.wall));
  // A median raw CPU time of zero would make the ratio infinite.
  state.counters["ratio"] = Median(mine.cpu) / Median(floor.cpu);
}

// Reads the allocator's count of bytes in use from glibc's mallinfo2.
qint64 LiveHeapBytes() { return qint64(mallinfo2().uordblks); }

namespace raw {

// Only the first statement in sql is prepared. Each row's first column is read as a 64-bit
// integer, and a statement that returns no rows gives an empty list.
QVariantList Exec(sqlite3* db, const QByteArray& sql, const QVariantList& values) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) Fail(db, sql);
  QList<QByteArray> texts;
  Bind(stmt, values, texts);
  QVariantList firstColumn;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) firstColumn.append(sqlite3_column_int64(stmt, 0));
  // The statement is finalized before the result is checked, so it is released on the error path
  // as well.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db, sql);
  return firstColumn;
}

// Reads every column so the engine has to produce each value. Integers fold to 0 or 1; any other
// value adds its byte count plus one when it has a blob pointer. DoNotOptimize keeps the sum from
// being optimized away.
int ReadAll(sqlite3* db, const QByteArray& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) Fail(db, sql);
  const int columns = sqlite3_column_count(stmt);
  int rows = 0;
  size_t bytes = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      // The type is checked before reading, so an integer column is not converted to text or blob.
      if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) bytes += size_t(sqlite3_column_int64(stmt, c) != 0);
      else bytes += size_t(sqlite3_column_bytes(stmt, c)) + (sqlite3_column_blob(stmt, c) != nullptr);
    }
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db, sql);
  benchmark::DoNotOptimize(bytes);
  return rows;
}

}  // namespace raw

// The console report comes first and is unchanged. The first part of the name is the row and the
// second is the scale. A run without both wall counters is skipped, and a repeated row and scale
// overwrite the earlier entry.
void ScaleTableReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // "Row/scale/iterations:1/manual_time"
    const QStringList parts = QString::fromStdString(run.benchmark_name()).split(QLatin1Char('/'));
    const auto wall = run.counters.find("wall_ms");
    const auto rawWall = run.counters.find("raw_wall_ms");
    if (parts.size() < 2 || wall == run.counters.end() || rawWall == run.counters.end()) continue;
    costs_[parts.at(0)][parts.at(1)] = {wall->second.value, rawWall->second.value};
  }
}

// Only rows that have both a 10k and a 300k entry are printed. For example, 2 ms at 10k and 3 ms
// at 300k prints 1.50x.
void ScaleTableReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nScale: wall time at 300k divided by wall time at 10k (near 1 where the set does not grow)\n");
  std::printf("%-36s %12s %12s %10s %10s\n", "row", "10k ms", "300k ms", "program", "raw");
  for (auto row = costs_.cbegin(); row != costs_.cend(); ++row) {
    const auto small = row.value().constFind(QStringLiteral("10k"));
    const auto large = row.value().constFind(QStringLiteral("300k"));
    if (small == row.value().cend() || large == row.value().cend()) continue;
    std::printf("%-36s %12.2f %12.2f %9.2fx %9.2fx\n", qPrintable(row.key()), small->first, large->first,
                large->first / small->first, large->second / small->second);
  }
}
