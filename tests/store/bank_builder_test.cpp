/*
 * These tests check how a question bank database is built from a JSON source tree and which schema
 * it carries. Each test opens the fixture bank or builds a fresh file with BuildBankFromSource or
 * BuildSyntheticBank, then queries it through Database to check tables, columns, case-insensitive
 * codes, counter totals and composite stems. A faulty source must raise BankBuildError naming the
 * bad file and leave no output behind, and an existing target must stay byte for byte the same. An
 * upgrade source is built without a key and yields only the upgrade tables plus tab_sj.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "program_files.h"
#include "bank_source.h"
#include "bank_writer.h"
#include "fixture_bank.h"
#include "store/schema.h"
#include "toolkit/rtf_codec.h"

namespace {

// Parent directories are made first so nested paths such as src/questions/010101.json can be
// written; a failed open ends only this helper, not the calling test.
void WriteJson(const QString& path, const QByteArray& json) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(json);
}

}  // namespace

// The expected list is alphabetical, so the comparison also requires tableNames to return the
// names in that order.
TEST(BankSchema, HasEveryTableAndColumnCompareWithoutCase) {
  FixtureBank bank;
  Database db;
  ASSERT_TRUE(db.open(bank.bankPath(), BankKey()));
  // Each kind's words are a word index; the engine keeps them in its *_content, *_segdir … tables.
  const QStringList expected = {"tab_answ", "tab_cj", "tab_exer", "tab_fgmc", "tab_findarticlewords",
                                "tab_findarticlewords_content", "tab_findarticlewords_segdir",
                                "tab_findarticlewords_segments", "tab_findarticlewords_stat",
                                "tab_findquestionwords", "tab_findquestionwords_content",
                                "tab_findquestionwords_segdir", "tab_findquestionwords_segments",
                                "tab_findquestionwords_stat", "tab_findtext", "tab_kmmc", "tab_plan",
                                "tab_review", "tab_rule", "tab_rz", "tab_sj", "tab_tally", "tab_title", "tab_tx1",
                                "tab_tx2", "tab_tx3", "tab_tx4", "tab_tx5", "tab_zf"};
  EXPECT_EQ(db.tableNames(), expected);
  // Columns are joined in table order, so this pins their exact order as well as the set.
  EXPECT_EQ(db.columnNames(QStringLiteral("tab_answ")).join(','),
            QStringLiteral("A1,A2,A2_1,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,A10,A13,A14,E1,E2,E2_1,E3,E4,F1,csbs,xx,ecount"));
  EXPECT_EQ(db.columnNames(QStringLiteral("tab_rz")).join(','), QStringLiteral("A1,A2,A3,A4,B1,B2,D1"));

  // Codes and ids are unique regardless of letter case, and found regardless of it.
  EXPECT_THROW(db.exec(QStringLiteral("insert into tab_kmmc (C1) values ('XX')")), SqlError);
  // Expected to fail as a duplicate of a type code the fixture already holds, in line with the
  // uniqueness rule above.
  EXPECT_THROW(db.exec(QStringLiteral("insert into tab_tx1 (A1) values (11)")), SqlError);
  // The lower-case 'a00001001' still counts exactly one row, which the later tests store and look
  // up as 'A00001001'.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_rule where ftid='a00001001'")).toInt(), 1);
  // Empty strings are values of their own, apart from NULL.
  db.exec(QStringLiteral("update tab_answ set E2_1='', A14='', csbs='', E2=''"));
  // The update touches every row, so a count of 3 means all of the fixture's questions kept '' in
  // E2 instead of turning it into NULL.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_answ where E2_1 = '' and E2 is not null")).toInt(), 3);
}

// Builds from the test data's bank source into a temporary file and checks that the derived
// counters agree with the rows that were written.
TEST(BankBuilder, BuildsTheStarterBankWithItsCounters) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bank.mdb"));
  BuildBankFromSource(TestDataDir() + QStringLiteral("/bank"), path, BankKey());
  Database db;
  ASSERT_TRUE(db.open(path, BankKey()));
  const int questions = db.scalar(QStringLiteral("select count(*) from tab_answ")).toInt();
  EXPECT_GT(questions, 10);
  // Each question gets exactly one tab_exer row.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_exer")).toInt(), questions);
  // Question counts climb to every ancestor; the bank-wide total adds up the leaves.
  EXPECT_EQ(db.scalar(QStringLiteral("select sum(C3) from tab_kmmc where len(c1)=2 and c1<>'xx'")).toInt(), questions);
  EXPECT_EQ(db.scalar(QStringLiteral("select sum(C3) from tab_kmmc where len(c1)=6")).toInt(), questions);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_kmmc where C1='xx'")).toInt(), 1);
  // Composite parts share the stem keyed by their first 16 characters.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_answ a, tab_title t "
                                     "where a.A1 like '*-*' and Left(a.A1,16)=t.A1")).toInt(),
            db.scalar(QStringLiteral("select count(*) from tab_answ where A1 like '*-*'")).toInt());
  // The queries use '*' as the like wildcard together with len and Left, which this Database
  // accepts; an id without a hyphen must be exactly 16 characters, the same length that keys a
  // composite stem.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_answ where len(A1) <> 16 and A1 not like '*-*'")).toInt(), 0);
  // Options are written under the stem.
  const QByteArray stem = db.scalar(QStringLiteral("select A15 from tab_exer where A1 like '01010111*'")).toByteArray();
  EXPECT_TRUE(RtfToPlainText(stem).contains(QStringLiteral("B．"))) << RtfToPlainText(stem).toStdString();
  // Every link counts once per question on the article, its regulation and its group.
  EXPECT_EQ(db.scalar(QStringLiteral("select sum(q) from tab_rule")).toInt(),
            db.scalar(QStringLiteral("select count(K3)+count(K4)+count(K5)+count(K6)+count(K7)+count(K8)+count(K9)+count(K10)+count(K11)+count(K12) from tab_answ")).toInt());
  EXPECT_GT(db.scalar(QStringLiteral("select q from tab_fgmc where id='A'")).toInt(), 0);
  // The build writes exactly one plan row and one tab_sj identity row.
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_plan")).toInt(), 1);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_sj")).toInt(), 1);
}

// The target is hashed with SHA-256 before and after a build that must throw, so even a partial
// overwrite would be detected.
TEST(BankBuilder, NeverTouchesAFileThatExists) {
  FixtureBank bank;
  QFile file(bank.bankPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  file.close();
  EXPECT_THROW(BuildBankFromSource(TestDataDir() + QStringLiteral("/bank"), bank.bankPath(), BankKey()), BankBuildError);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before);
}

// Each case places one faulty question in a minimal source and expects its message fragment plus
// the file name 010101.json; in the composite case the first part is the faulty one and is
// reported as part 1.
TEST(BankBuilder, RefusesFaultySourceAndLeavesNoHalfBank) {
  const struct {
    const char* name;
    const char* question;
    const char* message;
  } cases[] = {
      {"multiple-choice letters out of order", R"({"type":21,"stem":"s","options":["a","b","c"],"key":"CA"})", "in order"},
      {"single choice beyond its options", R"({"type":11,"stem":"s","options":["a","b"],"key":"C"})", "lacks"},
      {"true/false key", R"({"type":41,"stem":"s","key":"对"})", "A (对)"},
      {"unknown article", R"({"type":41,"stem":"s","key":"A","points":["Z99999001"]})", "unknown article"},
      {"unknown type", R"({"type":99,"stem":"s","key":"A"})", "in no type table"},
      {"composite part named by its place",
       R"({"shared":"s","parts":[{"type":41,"stem":"s","key":"对"},{"type":41,"stem":"t","key":"A"}]})",
       "item 1, part 1: key"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    // The source defines only chapters 01 and 010101, regulations A and A00001, and types 11, 21
    // and 41, so Z99999001 and type 99 refer to nothing.
    WriteJson(dir.filePath(QStringLiteral("src/bank.json")),
              R"({"product":{"cpbs":"P","sjbs":"S"},"types":{"1":[{"code":11,"name":"单选"},{"code":21,"name":"多选"},)"
              R"({"code":41,"name":"判断"}]},"chapters":[{"code":"01","name":"c"},{"code":"010101","name":"c"}],)"
              R"("regulations":[{"id":"A","name":"g"},{"id":"A00001","name":"r"}]})");
    WriteJson(dir.filePath(QStringLiteral("src/questions/010101.json")),
              QByteArray(R"({"chapter":"010101","questions":[)") + c.question + "]}");
    const QString out = dir.filePath(QStringLiteral("out.mdb"));
    try {
      BuildBankFromSource(dir.filePath(QStringLiteral("src")), out, BankKey());
      // Reaching this line means the build returned normally, which no case here may do.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const BankBuildError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("010101.json"))) << c.name;
    }
    // No file may be left at the target, whatever stage the failure came from.
    EXPECT_FALSE(QFile::exists(out)) << c.name;
  }
}

// The source carries an "upgrade" block instead of "product" and is built with an empty key,
// giving a file that opens only without a key.
TEST(BankBuilder, UpgradeSourceMakesAPlainFileWithOneIdentityRow) {
  QTemporaryDir dir;
  WriteJson(dir.filePath(QStringLiteral("up/bank.json")),
            R"({"upgrade":{"cpbs":"QV-AQSC","sjbs":"QV-AQSC-2027-01"},"chapters":[{"code":"010104","name":"新增章节"}],)"
            R"("regulations":[{"id":"A00002","name":"新法规"}]})");
  const QString out = dir.filePath(QStringLiteral("Updbexer.mdb"));
  BuildBankFromSource(dir.filePath(QStringLiteral("up")), out, QByteArray());
  Database db;
  ASSERT_TRUE(db.open(out, QByteArray()));
  QStringList tables = UpgradeTableNames();
  tables << QStringLiteral("tab_sj");
  tables.sort();
  EXPECT_EQ(db.tableNames(), tables);
  EXPECT_EQ(db.scalar(QStringLiteral("select sjbs from tab_sj")).toString(), QStringLiteral("QV-AQSC-2027-01"));
  Database keyed;
  EXPECT_FALSE(keyed.open(out, BankKey()));  // a plain file is not read with a key
}

// The sizes {500, 60, 120} become the row counts of tab_answ, tab_kmmc and tab_rule; the last
// query checks that every question's A10 names an existing chapter.
TEST(BankBuilder, SyntheticBanksHaveTheAskedSize) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("syn.mdb"));
  BuildSyntheticBank(path, BankKey(), {500, 60, 120});
  Database db;
  ASSERT_TRUE(db.open(path, BankKey()));
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_answ")).toInt(), 500);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_kmmc")).toInt(), 60);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_rule")).toInt(), 120);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from tab_answ a where not exists "
                                     "(select 1 from tab_kmmc k where k.C1=a.A10)")).toInt(), 0);
}
