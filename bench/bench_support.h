#pragma once

// What every benchmark row shares: the banks of each scale, a paired timing loop
// that alternates the program with its raw-engine baseline, and the bare C API calls
// the baselines are written in.
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// Banks the rows run on: the bundled demo bank, and synthetic banks of 10,000, 100,000
// and 300,000 questions (made once into the temporary folder and reused), each with
// the same learner's history: 10,000 questions answered, all due for review.
enum class Scale { Demo, K10, K100, K300 };
QString ScaleName(Scale scale);
// The program folder holding the scale's bank (as BankRelativePath() below it).
QString BenchProgramDir(Scale scale);
// A fresh program folder holding a copy of the scale's bank, for rows that change
// the bank for good (a merge).
QString CopyOfBench(Scale scale, const QString& name);
// An upgrade file of 50,000 new questions for the synthetic banks.
QString BenchUpgradeFile();

// One side of a pair: prepare and tidy run untimed around each round; run is timed
// batch times per round.
struct Side {
  std::function<void()> prepare = [] {};
  std::function<void()> run;
  std::function<void()> tidy = [] {};
};

// Runs rounds of the program and of its baseline alternately (which goes first swaps
// every round) and reports, per operation, median and minimum CPU and wall time of
// each side and the ratio of the medians of CPU time (program ÷ raw).
void RunPaired(benchmark::State& state, int rounds, int batch, const Side& program, const Side& raw);

// The console's report, then a table of each row's cost at 300k over its cost at 10k.
class ScaleTableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  // Row name → scale name → (program wall ms, raw wall ms).
  QMap<QString, QMap<QString, QPair<double, double>>> costs_;
};

// Bytes the heap holds right now (not what the process once touched).
qint64 LiveHeapBytes();

// The bare engine.
namespace raw {
// Prepares, binds each value (int, double, text or null), steps to the end and
// returns the rows' first column; throws std::runtime_error on an engine error.
QVariantList Exec(sqlite3* db, const QByteArray& sql, const QVariantList& values = {});
// Steps a statement to the end, reading every column of every row as the engine
// gives it; returns the rows read.
int ReadAll(sqlite3* db, const QByteArray& sql);
}  // namespace raw
