/*
 * These tests cover Bank opened on a fixture bank under a fixed AppClock: how an answer updates
 * the day log in tab_rz, the chapter counters in tab_kmmc and the point counters in tab_rule and
 * tab_fgmc. They also cover how study time is added to the log and split at midnight, and how
 * scores are recomputed from those counts. Further tests check that moving the chapter cursor sets
 * AppState::chapterHint and emits chapterGuidanceAvailable, that frequent statements use indexes
 * Bank recreates on opening, and that a wrong key, junk or foreign files are refused and left
 * unchanged.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <functional>
#include <thread>

#include "fixture_bank.h"
#include "shell/services/app_state.h"
#include "store/codes.h"
#include "toolkit/clock.h"

namespace {

// An unreadable or missing file yields an empty array, which never equals a real SHA-256 hash.
QByteArray FileHash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class BankTest : public ::testing::Test {
 protected:
  // The clock is fixed before the bank opens so that every date written lands on 2026-12-12;
  // TearDown restores the system clock for the tests that follow.
  void SetUp() override {
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    dm = bank.open();
    ASSERT_TRUE(dm->connected()) << qPrintable(dm->connectionError());
  }
  void TearDown() override { AppClock::useSystem(); }

  // Looks up the row by its A1 date through BankDateValue and returns A2, A3, B1, B2, A4 and D1 in
  // that order, or an empty list when the day has no row.
  QVariantList logRow(const QDate& day) {
    const QueryResult r = dm->ADOCn1.select(QStringLiteral("select A2,A3,B1,B2,A4,D1 from tab_rz where A1=?"),
                                            {BankDateValue(day)});
    return r.rows.isEmpty() ? QVariantList() : r.rows.first();
  }
  // rows.value(0) gives an empty list for a code with no row; the columns are C4, D1, D2 and C6.
  QVariantList chapterCounters(const QString& code) {
    return dm->ADOCn1.select(QStringLiteral("select C4,D1,D2,C6 from tab_kmmc where C1=?"), {code}).rows.value(0);
  }
  QVariant value(const QString& sql, const QVariant& arg) { return dm->ADOCn1.scalar(sql, {arg}); }

  // bank is declared before dm, so it is built first and destroyed last, and the Bank closes
  // before the fixture goes away.
  FixtureBank bank;
  std::unique_ptr<Bank> dm;
};

// The fields are passed in this order to RecordDayAnswer(dayFlag, result, previous).
struct Answer {
  int dayFlag, result, previous;
};

}  // namespace

TEST_F(BankTest, DayLogCountsAnswersAndLatestWrongQuestions) {
  const struct {
    const char* name;
    std::vector<Answer> answers;
    QVariantList expected;  // A2, A3, B1, B2
  } cases[] = {
      {"first answer wrong", {{2, 2, 2}}, {1, 1, 1, 1}},
      {"first answer right", {{2, 1, 2}}, {1, QVariant(), 1, QVariant()}},
      {"wrong then right", {{2, 2, 2}, {1, 1, 2}}, {2, 1, 1, 0}},
      {"right then wrong", {{2, 1, 2}, {1, 2, 1}}, {2, 1, 1, 1}},
      {"wrong then wrong", {{2, 2, 2}, {1, 2, 2}}, {2, 2, 1, 1}},
      {"answered yesterday, wrong today", {{2, 1, 2}, {2, 2, 1}}, {2, 1, 2, 1}},
  };
  int day = 0;
  for (const auto& c : cases) {
    // Each case moves to a new day so its answers go into a fresh tab_rz row; with six cases, six
    // rows are left at the end.
    AppClock::setFixed(QDateTime(QDate(2026, 1, 1).addDays(++day), QTime(10, 0)));
    for (const Answer& a : c.answers) dm->RecordDayAnswer(a.dayFlag, a.result, a.previous);
    const QVariantList row = logRow(AppClock::today());
    ASSERT_EQ(row.size(), 6) << c.name;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(row[i].isNull() ? QVariant() : QVariant(row[i].toInt()), c.expected[i]) << c.name << " column " << i;
    EXPECT_TRUE(row[4].isNull() && row[5].isNull()) << c.name;  // A4, D1 wait for a closed session
  }
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_rz")).toInt(), 6);
}

TEST_F(BankTest, ChapterCountersClimbToEveryExistingPrefix) {
  // The middle prefix starts from NULL to show that NULL counters are counted up from zero instead
  // of staying NULL.
  dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C4=NULL, D1=NULL, D2=NULL where C1='0102'"));
  dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 2);
  dm->RecordChapterAnswer(QStringLiteral("010203"), 1, 1);
  for (const char* code : {"010203", "0102", "01"}) {
    const QVariantList c = chapterCounters(QString::fromLatin1(code));
    EXPECT_EQ(c[0].toInt(), 1) << code;  // C4: first answers only
    EXPECT_EQ(c[1].toInt(), 2) << code;  // D1: every answer (NULL counts from 0)
    EXPECT_EQ(c[2].toInt(), 1) << code;  // D2: wrong answers
  }
  // The bank-wide 'xx' row still reads 0, so the climb through the prefixes does not add to it.
  EXPECT_EQ(chapterCounters(QStringLiteral("xx"))[1].toInt(), 0);
  EXPECT_EQ(dm->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("01"));  // rests on the shortest prefix
  // A code whose own row is missing still reaches its ancestors.
  dm->RecordChapterAnswer(QStringLiteral("010299"), 1, 1);
  EXPECT_EQ(chapterCounters(QStringLiteral("0102"))[1].toInt(), 3);
}

// Two points of one regulation are answered in a single call; the shared regulation and group
// still gain exactly one each, and q4 set to NULL on A00001002 stays NULL.
TEST_F(BankTest, PointCountersCountEachRowOncePerStatement) {
  dm->ADOCn1.exec(QStringLiteral("update tab_rule set q4=NULL where ftid='A00001002'"));
  dm->RecordPointAnswer(PointIdLists::FromPoints({QStringLiteral("A00001001"), QStringLiteral("A00001002")}), 2, 2);
  const auto rule = [&](const char* col, const char* id) {
    return value(QStringLiteral("select %1 from tab_rule where ftid=?").arg(QLatin1String(col)), QString::fromLatin1(id));
  };
  const auto reg = [&](const char* col, const char* id) {
    return value(QStringLiteral("select %1 from tab_fgmc where id=?").arg(QLatin1String(col)), QString::fromLatin1(id));
  };
  EXPECT_EQ(rule("q2", "A00001001").toInt(), 1);
  EXPECT_EQ(rule("q2", "A00001002").toInt(), 1);
  EXPECT_EQ(rule("q1", "A00001002").toInt(), 1);
  EXPECT_TRUE(rule("q4", "A00001002").isNull());  // NULL stays NULL under q4=q4+1
  EXPECT_EQ(reg("q2", "A00001").toInt(), 1);
  EXPECT_EQ(reg("q2", "A").toInt(), 1);
  EXPECT_EQ(reg("q4", "A").toInt(), 1);

  // An id holding a quote and SQL text matches no row and changes no counter, so q2 stays 1 on the
  // article and on group A.
  dm->RecordPointAnswer(PointIdLists::FromPoints({QStringLiteral("x') or 1=1 --")}), 1, 1);
  EXPECT_EQ(rule("q2", "A00001001").toInt(), 1);
  EXPECT_EQ(reg("q2", "A").toInt(), 1);
}

TEST_F(BankTest, StudyTimeAddsToTodayAndRefreshesScores) {
  dm->RecordDayAnswer(2, 2, 2);
  dm->RecordDayAnswer(2, 1, 2);
  // D1 is set directly and the cursor is closed so the next read sees the new value; 23:59:50 plus
  // 0:00:15 gives 24:00:05, because hours are allowed past 24 instead of wrapping.
  dm->ADOCn1.exec(QStringLiteral("update tab_rz set D1='23:59:50'"));
  dm->Cn1Table_rz.close();
  dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 2);
  dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 1);
  dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 1);
  dm->RecordStudyTime(QStringLiteral("0:00:15"));
  const QVariantList row = logRow(AppClock::today());
  // A4 is (A2−A3)/A2 as a percent with two decimals: two answers with one wrong give 50.00.
  EXPECT_EQ(row[4].toString(), QStringLiteral("50.00"));
  EXPECT_EQ(row[5].toString(), QStringLiteral("24:00:05"));
  // C6 follows (D1−D2)/D1 as a percent; three answers with one wrong give 66.67, just as D1=4,
  // D2=1 gives 75.00 in the next test.
  EXPECT_EQ(chapterCounters(QStringLiteral("010203"))[3].toString(), QStringLiteral("66.67"));
  EXPECT_EQ(chapterCounters(QStringLiteral("xx"))[3].toString(), QStringLiteral("0"));
  // After the refresh, the chapter cursor is left past its last row.
  EXPECT_TRUE(dm->Cn1Table_kmmc.eof());

  // A malformed duration throws StudyTimeError before anything is written, so D1 keeps 24:00:05.
  EXPECT_THROW(dm->RecordStudyTime(QStringLiteral("0:ab:15")), StudyTimeError);
  EXPECT_EQ(logRow(AppClock::today())[5].toString(), QStringLiteral("24:00:05"));
}

// Ending at 0:10 after 0:30 puts 20 minutes on the day before and 10 on the end day; ending at
// 0:00 puts all 5 minutes on the day before; zero time writes no row at all.
TEST_F(BankTest, EverySessionsTimeIsLoggedOnTheDaysItWasSpent) {
  const QDate today = AppClock::today();
  const struct {
    const char* name;
    QTime end;
    const char* elapsed;
    const char* yesterdayTime;  // nullptr: no row
    const char* todayTime;
  } cases[] = {
      {"no answer yet today: the day's row is made", QTime(10, 0), "0:10:00", nullptr, "00:10:00"},
      {"past midnight: split at midnight", QTime(0, 10), "0:30:00", "00:20:00", "00:10:00"},
      {"ending at midnight sharp counts on the day before", QTime(0, 0), "0:05:00", "00:05:00", nullptr},
      {"nothing spent logs nothing", QTime(10, 0), "0:00:00", nullptr, nullptr},
  };
  // The cursor is requeried so Bank sees the new counters; the final 75.00 shows that
  // RecordStudyTime recomputes chapter scores.
  dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set D1=4, D2=1, C6='0' where C1='0102'"));
  dm->Cn1Table_kmmc.requery();
  for (const auto& c : cases) {
    // Rows are deleted and the cursor closed so each case starts with no log rows.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_rz"));
    dm->Cn1Table_rz.close();
    AppClock::setFixed(QDateTime(today, c.end));
    dm->RecordStudyTime(QString::fromLatin1(c.elapsed));
    const QDate endDay = AppClock::today();
    const QVariantList before = logRow(endDay.addDays(-1));
    const QVariantList after = logRow(endDay);
    EXPECT_EQ(before.isEmpty() ? QString() : before[5].toString(), QString::fromLatin1(c.yesterdayTime)) << c.name;
    EXPECT_EQ(after.isEmpty() ? QString() : after[5].toString(), QString::fromLatin1(c.todayTime)) << c.name;
    // A row created only by study time has zero counts and A4 set to "0".
    if (!after.isEmpty()) { EXPECT_EQ(after.mid(0, 5), (QVariantList{0, 0, 0, 0, QStringLiteral("0")})) << c.name; }
  }
  EXPECT_EQ(chapterCounters(QStringLiteral("0102"))[3].toString(), QStringLiteral("75.00"));
}

// Moving the chapter cursor with locate is enough to set the hint and emit the signal: 010203 has
// a hint and guidance, 0102 has neither.
TEST_F(BankTest, ChapterRowChangeSetsHintAndGuidance) {
  QSignalSpy guidance(dm.get(), &Bank::chapterGuidanceAvailable);
  dm->Cn1Table_kmmc.open();
  ASSERT_TRUE(dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("010203")));
  EXPECT_EQ(AppState::chapterHint, QStringLiteral("注意权利与义务的区分"));
  EXPECT_TRUE(guidance.last().first().toBool());
  ASSERT_TRUE(dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("0102")));
  EXPECT_EQ(AppState::chapterHint, QString());
  EXPECT_FALSE(guidance.last().first().toBool());
}

// OpenTypeTable(n) points Cn1Table_tx at tab_txn; the fixture has two rows in tab_tx1 and none in
// tab_tx3.
TEST_F(BankTest, TypeTableFollowsThePaperNumber) {
  dm->OpenTypeTable(1);
  EXPECT_EQ(dm->Cn1Table_tx.recordCount(), 2);
  dm->OpenTypeTable(3);
  EXPECT_EQ(dm->Cn1Table_tx.tableName(), QStringLiteral("tab_tx3"));
  EXPECT_EQ(dm->Cn1Table_tx.recordCount(), 0);
}

// The statements that run on every practice start, every draw group and every return to
// the menu (today's target) read an index, never the whole question table; a bank made
// before those indexes gains them on opening.
TEST_F(BankTest, FrequentStatementsReadAnIndex) {
  // Runs SQLite's explain query plan and joins the detail text, the last column of each step, with
  // '|'.
  const auto plan = [&](const QString& statement) {
    QStringList steps;
    for (const QVariantList& row : dm->ADOCn1.select(QStringLiteral("explain query plan ") + statement).rows)
      steps << row.last().toString();
    return steps.join(QLatin1Char('|'));
  };
  const struct {
    QString statement;
    const char* index;
  } cases[] = {
      {QStringLiteral("update tab_answ set E2_1= '' where E2_1 is null or E2_1 <> ''"), "ix_answ_e2_1_pending"},
      {QStringLiteral("select rowid from tab_answ where A13=11 and ") +
           PrefixRangeCondition(QStringLiteral("A10"), QStringLiteral("01")) + QStringLiteral(" and f1<>1 order by E3"),
       "COVERING INDEX ix_answ_draw"},
      {QStringLiteral("select a1 from tab_answ where ") +
           PrefixRangeCondition(QStringLiteral("A10"), QStringLiteral("0102")),
       "INDEX ix_answ_a10"},
      {QStringLiteral("select count(*) from tab_answ where (E2 = '' or E2 is null) and f1<>1"), "INDEX ix_answ_new"},
      {QStringLiteral("select count(*) from tab_answ where E1 = '2026-12-12' and E3 = 1"), "INDEX ix_answ_e1"},
      {QStringLiteral("select count(*) from tab_answ where E4 < 0 and f1<>1 and A1 not in (select A1 from tab_review)"),
       "INDEX ix_answ_wrong"},
  };
  const auto check = [&] {
    for (const auto& c : cases)
      EXPECT_TRUE(plan(c.statement).contains(QString::fromLatin1(c.index))) << c.index << ": " << plan(c.statement).toStdString();
  };
  check();
  // Once the indexes are dropped, the bank is reopened and the same plans must use them again,
  // which shows that opening recreates them.
  for (const char* index : {"ix_answ_e2_1_pending", "ix_answ_draw", "ix_answ_a10", "ix_answ_new", "ix_answ_e1",
                            "ix_answ_wrong"})
    dm->ADOCn1.exec(QStringLiteral("drop index ") + QString::fromLatin1(index));
  dm.reset();
  dm = bank.open();
  check();
}

TEST(BankConnection, RefusesBadFilesWithoutTouchingThem) {
  FixtureBank bank;
  const QByteArray before = FileHash(bank.bankPath());
  {
    const QByteArray rightKey = BankKey();
    // The Bank constructor reads the key from the environment and removes it; the right key is put
    // back afterwards so BankKey() still returns it.
    qputenv("QUORVANE_BANK_KEY", "wrong-key-0000000000");
    Bank wrongKey(bank.programDir());
    EXPECT_FALSE(qEnvironmentVariableIsSet("QUORVANE_BANK_KEY"));  // no child process inherits it
    qputenv("QUORVANE_BANK_KEY", rightKey);
    EXPECT_EQ(BankKey(), rightKey);
    EXPECT_FALSE(wrongKey.connected());
    EXPECT_THROW(wrongKey.RecordDayAnswer(2, 1, 2), SqlError);
  }
  // The refused open must leave the file's bytes unchanged and must not create a -wal file.
  EXPECT_EQ(FileHash(bank.bankPath()), before);
  EXPECT_FALSE(QFile::exists(bank.bankPath() + QStringLiteral("-wal")));

  QTemporaryDir empty;
  // An empty program directory is refused and no bank file is created there.
  EXPECT_FALSE(Bank(empty.path()).connected());
  EXPECT_FALSE(QFile::exists(empty.filePath(BankRelativePath())));

  // Files in the bank's place that are no bank: refused, and left byte for byte.
  const struct {
    const char* name;
    std::function<void(const QString&)> make;
  } files[] = {
      {"junk", [](const QString& path) {
         QFile junk(path);
         ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
         junk.write(QByteArray(4096, 'x'));
       }},
      {"an empty file", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
      {"another database with the bank's key", [](const QString& path) {
         Database other;
         ASSERT_TRUE(other.create(path, BankKey()));
         other.exec(QStringLiteral("create table tab_sj (sjbs TEXT(50), cpbs TEXT(50))"));
         other.exec(QStringLiteral("pragma journal_mode=DELETE"));
       }},
  };
  // Each impostor file is made at the bank's path, then refused, and must keep its hash and gain
  // no -wal file.
  for (const auto& f : files) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QString path = dir.filePath(BankRelativePath());
    f.make(path);
    const QByteArray made = FileHash(path);
    EXPECT_FALSE(Bank(dir.path()).connected()) << f.name;
    EXPECT_EQ(FileHash(path), made) << f.name;
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << f.name;
  }
}

// A reader in DELETE journal mode holds a read lock for about 1.5 seconds; Bank's opening has to
// wait it out instead of failing.
TEST(BankConnection, WaitsForAReaderHoldingAFreshBank) {
  FixtureBank bank;
  {
    Database fresh;
    ASSERT_TRUE(fresh.open(bank.bankPath(), BankKey()));
    fresh.exec(QStringLiteral("pragma journal_mode=DELETE"));  // as a bank fresh from its maker
  }
  Database reader;
  ASSERT_TRUE(reader.open(bank.bankPath(), BankKey()));
  reader.exec(QStringLiteral("pragma journal_mode=DELETE"));
  reader.begin();
  reader.scalar(QStringLiteral("select count(*) from tab_answ"));  // holds a read lock
  // The lock is released from another thread, since the Bank constructor blocks this one.
  std::thread release([&reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    reader.commit();
  });
  Bank dm(bank.programDir());
  release.join();
  EXPECT_TRUE(dm.connected()) << qPrintable(dm.connectionError());
}

// The program directory is passed without its trailing separator, and AppState::programDir must
// still end with '/'.
TEST(BankConnection, ProgramDirEndsWithASeparator) {
  FixtureBank bank;
  Bank dm(bank.programDir().chopped(1));
  EXPECT_TRUE(dm.connected());
  EXPECT_TRUE(AppState::programDir.endsWith(QLatin1Char('/')));
}
