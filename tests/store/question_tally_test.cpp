/*
 * Checks the stored count of new questions, read by NewQuestionsLeft, against a direct count after
 * every kind of change. Triggers on tab_answ keep the newleft column of tab_tally current. The
 * tests run changes in sequence, roll one back, damage the triggers or the table and reopen, and
 * restore a backup that carries a wrong tally. Each test makes its own FixtureBank, whose open
 * returns an owning handle that exposes the database as ADOCn1.
 */
#include "store/question_tally.h"

#include <gtest/gtest.h>

#include <QFile>

#include "fixture_bank.h"
#include "store/bank_backup.h"

namespace {

// The reference count: a question is new when E2 is empty or null and it is not voided. In SQL,
// f1<>1 is null when f1 is null, so a row without a void flag is not counted here either.
int CountedNew(Database& db) {
  return db.scalar(QStringLiteral("select count(*) from tab_answ where (E2 = '' or E2 is null) and f1<>1")).toInt();
}

// Every way a statement can make a question new or not new, one after the other.
TEST(QuestionTally, FollowsEveryChangeToTheQuestions) {
  FixtureBank bank;
  auto dm = bank.open();
  Database& db = dm->ADOCn1;
  const struct {
    const char* what;
    const char* statement;
  } changes[] = {
      {"answered", "update tab_answ set E2='A' where A1 in (select A1 from tab_answ order by A1 limit 1)"},
      {"answered again", "update tab_answ set E2='B' where E2='A'"},
      {"voided", "update tab_answ set f1=1 where A1 in (select A1 from tab_answ where E2='' order by A1 limit 1)"},
      {"voided and answered at once", "update tab_answ set f1=1, E2='C' where f1<>1 and E2=''"},
      {"given back to practice", "update tab_answ set E2='', f1=0"},
      {"answer cleared to null", "update tab_answ set E2=null where A1 in (select A1 from tab_answ limit 1)"},
      {"a new question", "insert into tab_answ (A1, A10, A13, E2, f1) values ('0102039900000001', '010203', 1, '', 0)"},
      {"a question answered already", "insert into tab_answ (A1, A10, A13, E2, f1) values ('0102039900000002', '010203', 1, 'A', 0)"},
      {"a voided question", "insert into tab_answ (A1, A10, A13, E2, f1) values ('0102039900000003', '010203', 1, '', 1)"},
      {"a question without a void flag", "insert into tab_answ (A1, A10, A13, E2) values ('0102039900000004', '010203', 1, '')"},
      {"deleted", "delete from tab_answ where A1 like '01020399%'"},
      {"all deleted", "delete from tab_answ"},
  };
  // Guards against an empty fixture, where every check below would pass at zero.
  ASSERT_GT(CountedNew(db), 0);
  EXPECT_EQ(NewQuestionsLeft(db), CountedNew(db));
  // Statements run in order and build on each other: "answered again" only finds the 'A' set by
  // "answered", and "given back to practice" resets all rows before the null and insert cases.
  for (const auto& change : changes) {
    db.exec(QString::fromUtf8(change.statement));
    EXPECT_EQ(NewQuestionsLeft(db), CountedNew(db)) << change.what;
  }
}

// The Transaction leaves scope without commit; the count must drop by one inside it and come back
// with the rollback.
TEST(QuestionTally, RolledBackWithTheAnswer) {
  FixtureBank bank;
  auto dm = bank.open();
  Database& db = dm->ADOCn1;
  const int before = NewQuestionsLeft(db);
  {
    Transaction answer(db);
    db.exec(QStringLiteral("update tab_answ set E2='A' where A1 in (select A1 from tab_answ limit 1)"));
    EXPECT_EQ(NewQuestionsLeft(db), before - 1);
  }
  EXPECT_EQ(NewQuestionsLeft(db), before);
}

// Another version drops the triggers it does not know, and the count stops following.
TEST(QuestionTally, IsCountedAgainOnOpeningWhereItLostItsUpkeepOrIsMissing) {
  const struct {
    const char* what;
    QStringList damage;
  } cases[] = {{"a trigger dropped", {"drop trigger tr_tally_answ_update"}},
               {"no tally (an older bank)",
                {"drop trigger tr_tally_answ_insert", "drop trigger tr_tally_answ_delete",
                 "drop trigger tr_tally_answ_update", "drop table tab_tally"}},
               {"rows added behind its back", {"insert into tab_tally values (1000)"}}};
  // Each case damages a fresh bank and answers one question while the upkeep is off, leaving the
  // tally stale or gone; reopening must recount it and put the triggers back. The last update
  // answers every new question, so 0 only follows if the update trigger exists again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureBank bank;
    {
      auto dm = bank.open();
      for (const QString& statement : c.damage) dm->ADOCn1.exec(statement);
      dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2='A' where A1 in (select A1 from tab_answ limit 1)"));
    }
    auto dm = bank.open();
    EXPECT_EQ(NewQuestionsLeft(dm->ADOCn1), CountedNew(dm->ADOCn1));
    dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2='B' where E2=''"));
    EXPECT_EQ(NewQuestionsLeft(dm->ADOCn1), 0) << "the triggers are back";
  }
}

// A backup's own tally (made up, or from a bank that lost its upkeep) never comes along.
TEST(QuestionTally, ARestoredBankCountsItsOwnRows) {
  FixtureBank bank;
  auto dm = bank.open();
  Database& db = dm->ADOCn1;
  // Without the update trigger the answer leaves the tally one too high, and 12345 then makes it
  // plainly wrong.
  db.exec(QStringLiteral("drop trigger tr_tally_answ_update"));
  db.exec(QStringLiteral("update tab_answ set E2='A' where A1 in (select A1 from tab_answ limit 1)"));
  db.exec(QStringLiteral("update tab_tally set newleft=12345"));
  // The bank is closed before its file is copied, and opened again afterwards for the restore.
  dm.reset();
  const QString backup = bank.programDir() + QStringLiteral("tally-backup.mdb");
  ASSERT_TRUE(QFile::copy(bank.bankPath(), backup));
  dm = bank.open();
  // After restoring, the count must match the restored rows, not the 12345 stored in the backup.
  ASSERT_TRUE(RestoreBank(*dm, backup).ok());
  EXPECT_EQ(NewQuestionsLeft(dm->ADOCn1), CountedNew(dm->ADOCn1));
}

}  // namespace
