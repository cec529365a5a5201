/*
 * Tests the Dataset cursor over a small keyed table built fresh for each test. It covers
 * client-side filters with their NULL and case rules, one-based movement, sort orders from index
 * field names, locate, edits posted back to base tables, clones and the currentChanged signal.
 * Further Database tests cover engine error messages, quoting helpers and PrefixRangeCondition.
 * The five rows mix NULL status and score values, an upper-case id and xx/XX chapter codes, so
 * that each case hits one rule.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "store/dataset.h"
#include "store/sql_database.h"

namespace {

// A small question table: ids, types, chapters, status (with NULLs) and a score.
class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A new temporary database with key k for each test, so every test starts from the same five
    // rows.
    ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("d.mdb")), "k"));
    db.exec(QStringLiteral("create table q (A1 TEXT(20) NOT NULL UNIQUE, A13 SMALLINT, A10 TEXT(6), f1 SMALLINT, "
                           "A6 DOUBLE, c1 TEXT(6))"));
    // q3 has a NULL f1. Q5 has a NULL A6, an upper-case id and chapter XX, while q2's chapter is
    // lower-case xx.
    const QVariantList rows[] = {
        {"q1", 11, "0101", 0, 80.0, "01"},  {"q2", 21, "0102", 1, 50.0, "xx"},
        {"q3", 11, "1001", QVariant(), 60.0, "10"}, {"q4", 11, "0201", 0, 59.5, "02"},
        {"Q5", 41, "0301", 2, QVariant(), "XX"},
    };
    for (const QVariantList& r : rows)
      db.exec(QStringLiteral("insert into q values (?,?,?,?,?,?)"), SqlArgs::List(r));
  }

  QStringList ids(Dataset& ds) {
    QStringList out;
    // Reads A1 through the lower-case name a1, so field lookup must ignore case. The walk leaves
    // the cursor at eof.
    for (ds.first(); !ds.eof(); ds.next()) out << ds.text(QStringLiteral("a1"));
    return out;
  }

  QTemporaryDir dir;
  Database db;
};

}  // namespace

TEST_F(DatasetTest, FiltersKeepStatementOrderAndJetNullRules) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setSql(QStringLiteral("select * from q order by A1 desc"));
  ds.open();
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"A13=11 and a10 like '0*' and f1<>1", {"q4", "q1"}},  // q3's NULL f1 fails "f1<>1"
      {"c1<>'xx'", {"q4", "q3", "q1"}},                       // text compares without case
      {"A6 >=60", {"q3", "q1"}},
      {"A6 >=59.5 and not (A13 = 21)", {"q4", "q3", "q1"}},
      {"f1 is null or A13 = 41", {"Q5", "q3"}},
      {"a1 = 'Q1'", {"q1"}},
      {"(A13=21 or A13=41) and A6 is not null", {"q2"}},
      {"f1<>1 or f1=5 or f1=7", {"Q5", "q4", "q1"}},              // unknown everywhere: out
      {"not (f1=1 and A13=21 and A6>40)", {"Q5", "q4", "q3", "q1"}},  // one false decides
  };
  for (const auto& c : cases) {
    ds.setFilter(QString::fromUtf8(c.filter));
    ds.setFiltered(true);
    // The statement's order, A1 descending, survives every filter and ignores case: Q5 comes
    // before q3. NULL compares as unknown, so in the last case q3's A13 = 11 makes the whole and
    // false, and the not keeps q3.
    EXPECT_EQ(ids(ds), c.expected) << c.filter;
    EXPECT_EQ(ds.recordCount(), c.expected.size()) << c.filter;
  }
  ds.setFiltered(false);
  // Turning filtering off brings back all five rows.
  EXPECT_EQ(ds.recordCount(), 5);
  // A malformed filter throws SqlError from setFilter itself, not when rows are read later.
  EXPECT_THROW(ds.setFilter(QStringLiteral("A13 = = 1")), SqlError);
}

TEST_F(DatasetTest, MovesOneBasedAndReportsEnds) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setTableName(QStringLiteral("q"));
  ds.setIndexFieldNames(QStringLiteral("A1"));
  ds.open();
  // Opening puts the cursor on row 1, and bof is already true there.
  EXPECT_EQ(ds.recNo(), 1);
  EXPECT_TRUE(ds.bof());
  ds.setRecNo(3);
  EXPECT_EQ(ds.text(QStringLiteral("A1")), QStringLiteral("q3"));
  ds.last();
  ds.next();
  EXPECT_TRUE(ds.eof());
  // next past the last row sets eof but leaves recNo at 5. prior before the first row sets bof and
  // stays at 1.
  EXPECT_EQ(ds.recNo(), 5);
  ds.first();
  ds.prior();
  EXPECT_TRUE(ds.bof());
  EXPECT_EQ(ds.recNo(), 1);
  // An unknown field name throws instead of returning an empty value.
  EXPECT_THROW(ds.field(QStringLiteral("nosuch")), SqlError);
}

TEST_F(DatasetTest, IndexFieldsSortDescendingWithASuffix) {
  const struct {
    const char* index;
    QStringList expected;
  } cases[] = {
      {"A13 DESC;A1", {"Q5", "q2", "q1", "q3", "q4"}},
      {"a6  desc", {"q1", "q3", "q4", "q2", "Q5"}},  // NULL sorts last going down
      {"A13; A6 Desc", {"q1", "q3", "q4", "q2", "Q5"}},
  };
  for (const auto& c : cases) {
    Dataset ds(&db, QStringLiteral("ds"));
    ds.setTableName(QStringLiteral("q"));
    ds.setIndexFieldNames(QString::fromUtf8(c.index));
    ds.open();
    // Fields are separated by ';'. Spaces and the case of DESC do not matter, and each field sorts
    // ascending unless DESC follows it. With A13 ascending and A6 descending, the three type-11
    // rows come out as 80, 60 and 59.5.
    EXPECT_EQ(ids(ds), c.expected) << c.index;
  }
}

TEST_F(DatasetTest, LocateIgnoresLetterCaseAndRespectsTheFilter) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setTableName(QStringLiteral("q"));
  ds.open();
  // The text search ignores case, so q5 finds Q5, and a number such as 21 is matched as a value.
  EXPECT_TRUE(ds.locate(QStringLiteral("a1"), QStringLiteral("q5")));
  EXPECT_EQ(ds.integer(QStringLiteral("A13")), 41);
  EXPECT_TRUE(ds.locate(QStringLiteral("A13"), 21));
  EXPECT_EQ(ds.text(QStringLiteral("A1")), QStringLiteral("q2"));
  EXPECT_FALSE(ds.locate(QStringLiteral("A1"), QStringLiteral("q9")));
  EXPECT_EQ(ds.text(QStringLiteral("A1")), QStringLiteral("q2"));  // a failed search does not move
  ds.setFilter(QStringLiteral("A13=11"));
  ds.setFiltered(true);
  // With the filter on, q2 (A13 = 21) is hidden, so locate cannot reach it.
  EXPECT_FALSE(ds.locate(QStringLiteral("A1"), QStringLiteral("q2")));
}

TEST_F(DatasetTest, EditsPostToTheBaseTableAndValuesStayValues) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setTableName(QStringLiteral("q"));
  ds.open();
  ASSERT_TRUE(ds.locate(QStringLiteral("A1"), QStringLiteral("q3")));
  const QString hostile = QStringLiteral("x'; drop table q; --*%法");
  ds.setField(QStringLiteral("c1"), hostile);
  ds.setField(QStringLiteral("f1"), ds.integer(QStringLiteral("f1")) + 1);  // NULL reads as 0
  ds.post();
  // The hostile text arrives unchanged and the table keeps its 5 rows, so the value was bound
  // rather than spliced into SQL.
  EXPECT_EQ(db.scalar(QStringLiteral("select c1 from q where A1='q3'")).toString(), hostile);
  EXPECT_EQ(db.scalar(QStringLiteral("select f1 from q where A1='q3'")).toInt(), 1);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from q")).toInt(), 5);

  ds.append();
  ds.setField(QStringLiteral("A1"), QStringLiteral("q6"));
  ds.setField(QStringLiteral("A13"), 11);
  ds.post();
  // An appended row counts in recordCount as soon as it is posted.
  EXPECT_EQ(ds.recordCount(), 6);
  EXPECT_EQ(db.scalar(QStringLiteral("select A13 from q where A1='q6'")).toInt(), 11);

  ds.edit();
  ds.setField(QStringLiteral("A13"), 99);
  ds.cancel();
  // cancel discards the staged edit, so A13 still reads 11.
  EXPECT_EQ(ds.integer(QStringLiteral("A13")), 11);
}

TEST_F(DatasetTest, QueryRowsPostByTheirTablesKey) {
  db.exec(QStringLiteral("create table e (A1 TEXT(20) NOT NULL UNIQUE, jx BLOB)"));
  db.exec(QStringLiteral("insert into e values ('q1', NULL), ('q2', NULL)"));
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setSql(QStringLiteral("select a.A1 as a1, a.A13, b.A1 as b_a1, b.jx from q a, e b where a.a1=b.a1 order by a.A1"));
  ds.open();
  ds.setRecNo(2);
  ds.setField(QStringLiteral("A13"), 61);
  ds.setField(QStringLiteral("jx"), QByteArray("{\\rtf1 x}"));
  ds.post();
  // post must work out which base table owns A13 and jx and update only row q2 in each, leaving
  // q1's A13 at 11.
  EXPECT_EQ(db.scalar(QStringLiteral("select A13 from q where A1='q2'")).toInt(), 61);
  EXPECT_EQ(db.scalar(QStringLiteral("select jx from e where A1='q2'")).toByteArray(), QByteArray("{\\rtf1 x}"));
  EXPECT_EQ(db.scalar(QStringLiteral("select A13 from q where A1='q1'")).toInt(), 11);

  Dataset computed(&db, QStringLiteral("computed"));
  computed.setSql(QStringLiteral("select count(*) as c from q"));
  computed.open();
  computed.setField(QStringLiteral("c"), 3);
  // A computed column has no base table to write to, so post throws.
  EXPECT_THROW(computed.post(), SqlError);
}

TEST_F(DatasetTest, ClonesShareRowsButNotPosition) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setTableName(QStringLiteral("q"));
  ds.setIndexFieldNames(QStringLiteral("A1"));
  ds.open();
  auto copy = ds.clone();
  copy->setFilter(QStringLiteral("A13=11"));
  copy->setFiltered(true);
  copy->last();
  // The clone has its own filter and position but shares the rows. Its last type-11 row is q4, ds
  // stays at row 1 with all 5 rows, and the A6 posted through the clone reads back through ds.
  EXPECT_EQ(copy->text(QStringLiteral("A1")), QStringLiteral("q4"));
  EXPECT_EQ(ds.recNo(), 1);
  EXPECT_EQ(ds.recordCount(), 5);
  copy->setField(QStringLiteral("A6"), 99.0);
  copy->post();
  ASSERT_TRUE(ds.locate(QStringLiteral("A1"), QStringLiteral("q4")));
  EXPECT_EQ(ds.field(QStringLiteral("A6")).toDouble(), 99.0);
}

TEST_F(DatasetTest, ReportsRowMovesForBoundViews) {
  Dataset ds(&db, QStringLiteral("ds"));
  ds.setTableName(QStringLiteral("q"));
  ds.open();
  QSignalSpy moved(&ds, &Dataset::currentChanged);
  ds.next();
  ds.next();
  ds.locate(QStringLiteral("A1"), QStringLiteral("q3"));  // already there
  // The signal fires once per actual move: twice for the two next calls, and not at all for a
  // locate that lands on the current row.
  EXPECT_EQ(moved.count(), 2);
}

TEST(Database, StatementErrorsCarryTheEngineMessage) {
  QTemporaryDir dir;
  Database db;
  ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("e.mdb")), "k"));
  try {
    db.exec(QStringLiteral("select * from no_such_table"));
    FAIL();
  } catch (const SqlError& e) {
    // The SqlError message carries the engine's own wording.
    EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.what();
  }
}

TEST(Database, QuotingHelperKeepsValuesAsValues) {
  // Quotes inside values are doubled. SqlInList quotes each value and joins them into one
  // parenthesised list, and an identifier containing ] is refused rather than escaped.
  EXPECT_EQ(QuoteSqlText(QStringLiteral("it's")), QStringLiteral("'it''s'"));
  EXPECT_EQ(SqlInList({QStringLiteral("A00001001"), QStringLiteral("x')--")}),
            QStringLiteral("('A00001001','x'')--')"));
  EXPECT_THROW(QuoteSqlIdentifier(QStringLiteral("a]b")), SqlError);
}

// The range form picks the codes the prefix starts, letter case aside, and nothing
// else: neighbours just above the bound, shorter codes, quotes and non-Latin text.
TEST(Database, PrefixRangesPickExactlyTheCodesThePrefixStarts) {
  QTemporaryDir dir;
  Database db;
  ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("p.mdb")), "k"));
  db.exec(QStringLiteral("create table c (code TEXT(6))"));
  const QStringList codes = {"0",   "01",  "0101", "010203", "02",   "0201", "09",  "0:",  "0A1",
                             "0a2", "0B",  "Z9",   "z1",     "[",    "中文", "中",  "it's", "it'", ""};
  for (const QString& code : codes) db.exec(QStringLiteral("insert into c values (?)"), {code});
  const QStringList prefixes = {"", "0", "01", "0101", "09", "0a", "0A", "z", "Z", "中", "it'", "\xef\xbf\xbf"};
  for (const QString& prefix : prefixes) {
    QStringList expected;
    for (const QString& code : codes)
      if (code.toLower().startsWith(prefix.toLower())) expected << code;
    QStringList picked;
    for (const QVariantList& row :
         db.select(QStringLiteral("select code from c where ") + PrefixRangeCondition(QStringLiteral("code"), prefix) +
                   QStringLiteral(" order by rowid"))
             .rows)
      picked << row.first().toString();
    // Ordering by rowid keeps insertion order, so the two lists compare directly.
    EXPECT_EQ(picked, expected) << qPrintable(prefix);
  }
}
