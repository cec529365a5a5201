/*
 * Kills a separate worker process at random moments while it records answers and papers. It then
 * reopens the bank and checks that every counter stored beside the answer rows still agrees with
 * them. Disagreements recomputes those counters from tab_answ and compares them with the day-log,
 * chapter and article tables. It also checks that each paper record and its tab_exam table exist
 * together. One seeded generator picks each worker's seed and each delay, so a failing run
 * repeats.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "practice_fixture.h"
#include "store/sql_database.h"

namespace {

// What the question rows imply for every counter kept beside them; each line that
// disagrees is one half-recorded write.
QStringList Disagreements(Database& bank) {
  QStringList found;
  // Reads one value as a number, so NULL counts as 0.
  const auto number = [&](const QString& sql, const SqlArgs& args = {}) { return bank.scalar(sql, args).toLongLong(); };
  if (bank.scalar(QStringLiteral("pragma integrity_check")).toString() != QLatin1String("ok")) found << "integrity";
  // The day log's A2 and B1 sums must equal the sum of E3 over all answers and the count of
  // answers with positive E3.
  const qint64 answers = number(QStringLiteral("select coalesce(sum(E3),0) from tab_answ"));
  const qint64 answered = number(QStringLiteral("select count(*) from tab_answ where E3 > 0"));
  if (number(QStringLiteral("select coalesce(sum(A2),0) from tab_rz")) != answers) found << "day log A2";
  if (number(QStringLiteral("select coalesce(sum(B1),0) from tab_rz")) != answered) found << "day log B1";
  // Each chapter except the one coded xx must match the E3 sum and the positive-E3 count of the
  // answers whose A10 starts with its code.
  for (const QVariantList& chapter : bank.select(QStringLiteral("select C1, D1, C4 from tab_kmmc where C1<>'xx'")).rows) {
    const QString prefix = chapter[0].toString() + QLatin1Char('*');  // the bank's like takes *

    if (chapter[1].toLongLong() != number(QStringLiteral("select coalesce(sum(E3),0) from tab_answ where A10 like ?"), {prefix}))
      found << QStringLiteral("chapter %1 D1").arg(chapter[0].toString());
    if (chapter[2].toLongLong() != number(QStringLiteral("select count(*) from tab_answ where E3>0 and A10 like ?"), {prefix}))
      found << QStringLiteral("chapter %1 C4").arg(chapter[0].toString());
  }
  // An article is linked to an answer when its ftid equals any of K3 to K12; the ? is bound to
  // ftid.
  const QString linked = QStringLiteral(" from tab_answ where %1 in (K3,K4,K5,K6,K7,K8,K9,K10,K11,K12)");
  for (const QVariantList& article : bank.select(QStringLiteral("select ftid, q2, q1 from tab_rule")).rows) {
    if (article[1].toLongLong() != number(QStringLiteral("select coalesce(sum(E3),0)") + linked.arg('?'), {article[0]}))
      found << QStringLiteral("article %1 q2").arg(article[0].toString());
    if (article[2].toLongLong() != number(QStringLiteral("select count(*)") + linked.arg('?') + QStringLiteral(" and E3>0"), {article[0]}))
      found << QStringLiteral("article %1 q1").arg(article[0].toString());
  }
  // Checked both ways: each tab_cj row names a table that must exist and hold rows, and each
  // tab_exam table needs exactly one tab_cj row.
  for (const QVariantList& paper : bank.select(QStringLiteral("select A1 from tab_cj")).rows) {
    const QString table = paper[0].toString();
    if (!bank.tableExists(table) || number(QStringLiteral("select count(*) from ") + table) == 0)
      found << QStringLiteral("paper %1 without its questions").arg(table);
  }
  for (const QString& table : bank.tableNames())
    if (table.startsWith(QLatin1String("tab_exam")) &&
        number(QStringLiteral("select count(*) from tab_cj where A1=?"), {table}) != 1)
      found << QStringLiteral("table %1 without its paper").arg(table);
  return found;
}

}  // namespace

TEST(CrashSafety, KillingTheProgramAtAnyMomentLeavesNoHalfRecordedWork) {
  PracticeFixture bank;
  // The worker binary is expected beside the test executable.
  const QString worker = QCoreApplication::applicationDirPath() + QStringLiteral("/crash_worker");
  ASSERT_TRUE(QFile::exists(worker)) << worker.toStdString();
  constexpr int kKills = 40;
  QRandomGenerator random(20261213);
  int halfRecords = 0;
  int killedWhileWriting = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    QProcess process;
    process.start(worker, {bank.programDir(), QString::number(random.generate())});
    // Waits for the worker's ready line, so every kill lands after the bank is open.
    ASSERT_TRUE(process.waitForReadyRead(10000)) << "the worker never got going";
    // Sleeps 5 to 154 ms, since bounded(150) yields 0 to 149.
    QThread::msleep(5 + random.bounded(150));
    // A worker that had already exited was not killed mid-write, so only running ones are counted.
    killedWhileWriting += process.state() == QProcess::Running ? 1 : 0;
    process.kill();  // SIGKILL
    // Waits for the process to be gone before the bank file is reopened.
    process.waitForFinished(5000);
    Database db;
    // A fresh connection after each kill, so only what reached the file is judged.
    ASSERT_TRUE(db.open(bank.bankPath(), BankKey()));
    const QStringList found = Disagreements(db);
    halfRecords += found.isEmpty() ? 0 : 1;
    EXPECT_TRUE(found.isEmpty()) << "after kill " << kill + 1 << ": " << found.join(QStringLiteral(", ")).toStdString();
  }
  std::printf("crash test: %d kills (%d while writing), %d half-recorded\n", kKills, killedWhileWriting, halfRecords);
  Database db;
  ASSERT_TRUE(db.open(bank.bankPath(), BankKey()));
  // Guards against a run where the worker recorded nothing, in which every counter would agree
  // trivially.
  EXPECT_GT(db.scalar(QStringLiteral("select sum(E3) from tab_answ")).toLongLong(), 0) << "the worker wrote nothing";
}
