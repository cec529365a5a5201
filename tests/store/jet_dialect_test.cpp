/*
 * Tests how Jet SQL is turned into SQL for the SQLite engine, and the Jet functions registered
 * with it. TranslateJetSql renames Left, Right, len and CINT to jet_ functions and drops the "*"
 * after delete. It rewrites double-quoted strings as single-quoted ones, adds NOCASE collation and
 * maps MEMO and IMAGE in CREATE TABLE, and moves "in 'file'" sources to attached schemas, all
 * without touching literal text. JetLikeMatch and a newly created Database are then checked
 * directly.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "store/jet_dialect.h"
#include "store/sql_database.h"

// Each case pairs a Jet statement with its expected translation, and none names another file, so
// none may yield an attachment. Left, len or delete inside quotes, "left join" without a bracket,
// and Rtrim all stay as typed.
TEST(JetDialect, TranslatesStatementsOutsideLiterals) {
  const struct {
    const char* jet;
    const char* sqlite;
  } cases[] = {
      {"select MAX(CINT(Right(A1,4))) as r4m from tab_answ where Left(A1,1) = 'U'",
       "select MAX(jet_cint(jet_right(A1,4))) as r4m from tab_answ where jet_left(A1,1) = 'U'"},
      {"select * from tab_fgmc where len(id) = 6 or len(id)=1",
       "select * from tab_fgmc where jet_len(id) = 6 or jet_len(id)=1"},
      {"delete * from tab_cj where A1='x'", "delete from tab_cj where A1='x'"},
      {"DELETE  *  FROM tab_cj", "delete from tab_cj"},
      {"select * from tab_tx where b1=\"简答\"", "select * from tab_tx where b1='简答'"},
      {"select * from t where a='Left(x) len( delete * from'", "select * from t where a='Left(x) len( delete * from'"},
      {"select * from t where a='it''s'", "select * from t where a='it''s'"},
      {"select * from t where a=\"say \"\"hi\"\" it's\"", "select * from t where a='say \"hi\" it''s'"},
      {"select a from t left join u on 1", "select a from t left join u on 1"},
      {"select * from tab_rule where Rtrim(sn)='第一条'", "select * from tab_rule where Rtrim(sn)='第一条'"},
      {"CREATE TABLE tab_exam1 (A1 TEXT(20) NOT NULL PRIMARY KEY,A14 MEMO,E1 DATETIME,jx IMAGE,csbs TEXT(2),F1 SMALLINT)",
       "CREATE TABLE tab_exam1 (A1 TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY,A14 TEXT COLLATE NOCASE,E1 DATETIME,"
       "jx BLOB,csbs TEXT(2) COLLATE NOCASE,F1 SMALLINT)"},
      {"select * from t where memo='x'", "select * from t where memo='x'"},  // types change only in CREATE TABLE
      {"select * from t where a10='from X in ' and b='y'", "select * from t where a10='from X in ' and b='y'"},
      {"select * from t where a='x' or b=' from t in '", "select * from t where a='x' or b=' from t in '"},
  };
  for (const auto& c : cases) {
    const TranslatedSql t = TranslateJetSql(QString::fromUtf8(c.jet));
    EXPECT_EQ(t.sql, QString::fromUtf8(c.sqlite)) << c.jet;
    EXPECT_TRUE(t.attachments.isEmpty());
  }
}

// The doubled quote in the path literal is undone, giving o'neil, and the first attached file is
// reached through schema qv_in0.
TEST(JetDialect, MovesInClausesToAttachedSchemas) {
  const TranslatedSql t = TranslateJetSql(
      QStringLiteral("insert into tab_kmmc select * from tab_kmmc in '/tmp/o''neil/Updbexer.mdb'"));
  EXPECT_EQ(t.sql, QStringLiteral("insert into tab_kmmc select * from qv_in0.tab_kmmc"));
  ASSERT_EQ(t.attachments.size(), 1);
  EXPECT_EQ(t.attachments[0].path, QStringLiteral("/tmp/o'neil/Updbexer.mdb"));
  // "in (" lists stay as they are.
  EXPECT_EQ(TranslateJetSql(QStringLiteral("update t set q=q+1 where id in ('A','B')")).sql,
            QStringLiteral("update t set q=q+1 where id in ('A','B')"));
}

// Cases cover * as any run, ? as one character, # as one digit, [a-c] and negated [!a-c] classes,
// letters matched regardless of case ("[a-c]x" matches "Bx"), and a lone "[" taken literally; an
// empty text still matches "*".
TEST(JetDialect, LikeUsesTheDialectsWildcards) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {
      {"0*", "0101", true},     {"0*", "1001", false},   {"*法*", "安全生产法实施", true},
      {"a?c", "abc", true},     {"a?c", "ac", false},    {"##", "12", true},
      {"##", "1a", false},      {"[a-c]x", "Bx", true},  {"[!a-c]x", "bx", false},
      {"%", "%", true},         {"%", "anything", false},  // % is an ordinary character
      {"ABC", "abc", true},     {"*", "", true},         {"a*b*c", "a12b34c", true},
      {"a*b*c", "a12b34", false}, {"[", "[", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JetLikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match)
        << c.pattern << " / " << c.text;
}

// Left, Right and len count characters, not bytes, so len of four CJK characters is 4. A NULL
// argument gives NULL, and like yields 1 or 0 under Jet wildcards, so 'a%' does not match 'abc'.
TEST(JetDialect, RegisteredFunctionsRunInTheEngine) {
  QTemporaryDir dir;
  Database db;
  ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("f.mdb")), "k"));
  const struct {
    const char* sql;
    QVariant value;
  } cases[] = {
      {"select Left('法规汇编',2)", QStringLiteral("法规")},
      {"select Right('US0102110042',4)", QStringLiteral("0042")},
      {"select CINT(Right('US0102110042',4))", 42},
      {"select CINT('2.5')", 2},  // halves round to even
      {"select len('安全生产')", 4},
      {"select 'A00001001' like 'A00001*'", 1},
      {"select 'abc' like 'a%'", 0},
      {"select Left(NULL,2) is null", 1},
  };
  // Results are compared as strings, so the int 42 and the text "42" compare equal.
  for (const auto& c : cases) EXPECT_EQ(db.scalar(QString::fromUtf8(c.sql)).toString(), c.value.toString()) << c.sql;
  // Text that CINT cannot read as a number raises SqlError rather than giving a value.
  EXPECT_THROW(db.scalar(QStringLiteral("select CINT('abc')")), SqlError);
}
