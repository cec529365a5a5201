/*
 * Tests paper assembly against the demo program's bank: numbering a new paper from the archive
 * rows in tab_cj, creating its paper table, and drawing questions from tab_answ into it by
 * DrawPlan. It then covers grading, dropping and tidying papers. drawPaper runs the steps in the
 * order the code needs: it sets AppState::currentPaperNo, appends the archive row that yields the
 * table name, creates that table and only then draws into it. Questions with F1=1 count as voided
 * and are never drawn.
 */
#include <gtest/gtest.h>

#include "demo_program.h"
#include "exam/paper_assembly.h"
#include "store/schema.h"
#include "exam/paper_catalog.h"
#include "shell/services/app_state.h"
#include "store/codes.h"

namespace {

class PaperAssemblyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = demo.open();
    ASSERT_TRUE(dm->connected());
    // currentPaperNo is static state read by the code under test, so each test starts from paper 1
    // whatever an earlier test set.
    AppState::currentPaperNo = 1;
  }
  int count(const QString& sql, const SqlArgs& args = {}) { return dm->ADOCn1.scalar(sql, args).toInt(); }
  QString drawPaper(int paperNo) {
    AppState::currentPaperNo = paperNo;
    // A fixed day keeps the generated paper names predictable.
    const PaperNumbering paper = AppendArchiveRow(*dm, paperNo, QDate(2026, 12, 12));
    CreatePaperTable(*dm, paper);
    DrawPaper(*dm, paperNo, paper.tableName);
    return paper.tableName;
  }

  DemoProgram demo;
  std::unique_ptr<Bank> dm;
};

}  // namespace

// With no archive rows the first paper gets sequence 1 and tab_exam1. After that the sequence is
// one past the newest row's A3_1, and the table number is one past the newest program-named row's
// number. For example, tab_exam7:9 then oddname:12 gives sequence 13 but tab_exam8, and
// tab_exam3:1 then tab_exam1:2 gives tab_exam2 even though tab_exam3 is listed.
TEST_F(PaperAssemblyTest, NumbersPapersFromTheNewestArchiveRow) {
  const QDate day(2026, 12, 12);
  PaperNumbering first = NextPaperNumbering(*dm, 1, day);
  EXPECT_EQ(first.sequence, 1);
  EXPECT_EQ(first.tableName, QStringLiteral("tab_exam1"));
  EXPECT_EQ(first.paperName, QStringLiteral("2026年12月12日法律法规试卷[1]"));
  const struct {
    const char* rows;  // A1:A3_1 pairs
    int sequence;
    const char* table;
  } cases[] = {
      {"tab_exam7:9", 10, "tab_exam8"},
      {"tab_exam2:3,tab_exam7:9", 10, "tab_exam8"},
      {"tab_exam7:9,oddname:12", 13, "tab_exam8"},  // a name the program did not make is passed over
      {"tab_exam3:1,tab_exam1:2", 3, "tab_exam2"},   // numbers are issued again after the newest goes
  };
  for (const auto& c : cases) {
    // Each case starts from an empty archive table.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_cj"));
    for (const QString& pair : QString::fromLatin1(c.rows).split(QLatin1Char(','))) {
      const QStringList parts = pair.split(QLatin1Char(':'));
      dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1, A3_1) values (?, ?)"), {parts[0], parts[1].toInt()});
    }
    // Paper 3 is asked for here, which changes the subject wording checked at the end of the name.
    const PaperNumbering next = NextPaperNumbering(*dm, 3, day);
    EXPECT_EQ(next.sequence, c.sequence) << c.rows;
    EXPECT_EQ(next.tableName, QString::fromLatin1(c.table)) << c.rows;
    EXPECT_TRUE(next.paperName.endsWith(QStringLiteral("技术基础试卷[%1]").arg(c.sequence))) << c.rows;
  }
}

TEST_F(PaperAssemblyTest, DrawsTheFullPlanWithoutRepeatsOrVoidedQuestions) {
  // This voids paper 1's type 11 questions in subjects starting with 01 and gives every bank
  // question a stored answer of B. The draw can then be checked both for voided rows and for
  // answers carried over.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1 where A13=11 and Left(A10,2)='01'"));
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2_1='B'"));
  const QString table = drawPaper(1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table), 37);
  EXPECT_EQ(count(QStringLiteral("select count(distinct A1) from ") + table), 37);
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where F1=1")), 0);
  // Each group of paper 1 must contribute exactly its planned count; together with the 37 distinct
  // ids this rules out repeats.
  for (const DrawPlanGroup& g : DrawPlan())
    if (g.paperNo == 1) {
      EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where A13=?"), {g.typeCode}),
                g.count)
          << g.typeCode; }
  // Answers stored in the bank come along, and a new paper clears them.
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where E2_1='B'")), 37);
  // Opening with true clears every E2_1 to an empty string and leaves Cn1Query_exam on the paper.
  // Its rows are ordered by type then id, so its first record has type 11.
  OpenPaperTable(*dm, table, true);
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where E2_1=''")), 37);
  EXPECT_EQ(dm->Cn1Query_exam.recordCount(), 37);
  EXPECT_EQ(dm->Cn1Query_exam.integer(QStringLiteral("A13")), 11);  // by type, then id
}

TEST_F(PaperAssemblyTest, TypesWithoutCountAndSmallGroupsDrawWhatTheyCan) {
  // A type whose B2 is set to 0 in tab_tx1 draws nothing.
  dm->ADOCn1.exec(QStringLiteral("update tab_tx1 set B2=0 where A1=41"));
  // Leave exactly 5 and then 3 questions of type 62 in the subjects of paper 1.
  const QueryResult subjective = dm->ADOCn1.select(
      QStringLiteral("select A1 from tab_answ where A13=62 and Left(A10,1)='0' order by A1"));
  // At least six rows are needed so that voiding from the fourth onward really shrinks the group;
  // the first three stay drawable.
  ASSERT_GE(subjective.rows.size(), 6);
  for (int i = 3; i < subjective.rows.size(); ++i)
    dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1 where A1=?"), {subjective.rows[i][0]});
  const QString table = drawPaper(1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where A13=41")), 0);
  // The plan asks for more of type 62 than the 3 left, and the draw takes what there is without
  // failing; type 11 keeps its full 10.
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where A13=62")), 3);
  EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where A13=11")), 10);
}

TEST_F(PaperAssemblyTest, GradingAddsThePointsOfRightAnswersIgnoringLetterCase) {
  const QString table = drawPaper(1);
  OpenPaperTable(*dm, table, true);
  // A freshly opened paper has no answers and grades 0.
  EXPECT_EQ(GradeScore(*dm, table, 1), 0);
  const QueryResult rows = dm->ADOCn1.select(QStringLiteral("select A1, A13, A2 from ") + table +
                                             QStringLiteral(" where A13 in (11, 21) order by A1"));
  int expected = 0;
  // The first six type 11 or 21 rows get their key from A2, the first one lowercased to show that
  // case is ignored. Each adds 1 point for type 11 and 2 for type 21. The seventh gets a wrong
  // letter and adds nothing, so at least seven such rows are assumed.
  for (int i = 0; i < 6; ++i) {
    const QString answer = i == 0 ? rows.rows[i][2].toString().toLower() : rows.rows[i][2].toString();
    dm->ADOCn1.exec(QStringLiteral("update ") + table + QStringLiteral(" set E2_1=? where A1=?"), {answer, rows.rows[i][0]});
    expected += rows.rows[i][1].toInt() == 11 ? 1 : 2;
  }
  dm->ADOCn1.exec(QStringLiteral("update ") + table + QStringLiteral(" set E2_1='Z' where A1=?"), {rows.rows[6][0]});
  EXPECT_EQ(GradeScore(*dm, table, 1), expected);
}

TEST_F(PaperAssemblyTest, DroppingRemovesTableAndRowButOnlyForRealPapers) {
  const QString table = drawPaper(1);
  const int archived = count(QStringLiteral("select count(*) from tab_cj"));
  // A name without an archived paper and a bank table that is not a paper are both ignored: no
  // archive row goes and tab_answ stays.
  DropPaper(*dm, QStringLiteral("tab_exam99"));
  DropPaper(*dm, QStringLiteral("tab_answ"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_cj")), archived);
  EXPECT_TRUE(dm->ADOCn1.tableExists(QStringLiteral("tab_answ")));
  DropPaper(*dm, table);
  EXPECT_FALSE(dm->ADOCn1.tableExists(table));
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_cj")), archived - 1);
  // Once dropped, opening the paper without clearing throws PaperError.
  EXPECT_THROW(OpenPaperTable(*dm, table, false), PaperError);
}

// A tab_exam1 left over without an archive row is taken over. Paper 2 is numbered tab_exam1, the
// old row is gone, exactly one archive row names the table, and it holds paper 2's 100 questions,
// which TotalPoints also counts as 100.
TEST_F(PaperAssemblyTest, ALeftoverTableIsReplacedAndTheNewRowKept) {
  dm->ADOCn1.exec(PaperTableStatement(QStringLiteral("tab_exam1")));
  dm->ADOCn1.exec(QStringLiteral("insert into tab_exam1 (A1) values ('old')"));
  const QString table = drawPaper(2);
  EXPECT_EQ(table, QStringLiteral("tab_exam1"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_cj where A1='tab_exam1'")), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_exam1 where A1='old'")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_exam1")), 100);
  // Empty strings are kept as such in the paper's answer columns.
  dm->ADOCn1.exec(QStringLiteral("update tab_exam1 set A14='', csbs=''"));
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_exam1 where A14='' and csbs=''")), 100);
  EXPECT_EQ(TotalPoints(*dm), 100);
}

// TidyPapers removes a paper table that was created but never drawn, an archive row without its
// table, and a paper table without its row. The row whose name is not a paper table name is left,
// so two rows remain, one of them the whole paper's.
TEST_F(PaperAssemblyTest, HalfMadePapersOfAnInterruptedRunAreTidiedAway) {
  const QString whole = drawPaper(1);
  const PaperNumbering empty = AppendArchiveRow(*dm, 1, QDate(2026, 12, 12));
  CreatePaperTable(*dm, empty);  // the run ended before the draw
  dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1, A3_1) values ('tab_exam90', 90)"));  // no table
  dm->ADOCn1.exec(PaperTableStatement(QStringLiteral("tab_exam91")));                            // no row
  dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1, A3_1) values ('not a paper', 92)"));  // not ours
  TidyPapers(*dm);
  QStringList papers;
  for (const QString& table : dm->ADOCn1.tableNames())
    if (IsPaperTableName(table)) papers << table;
  EXPECT_EQ(papers, QStringList{whole});
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_cj")), 2);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_cj where A1=?"), {whole}), 1);
}

// Each group draws from its own type and subject only, as many as it asks or as the
// subject holds, and the draw keeps no set of candidates open.
TEST_F(PaperAssemblyTest, EveryGroupDrawsFromItsOwnTypeAndSubject) {
  // For papers 2 to 5, every group draws min(planned count, unvoided questions of its type whose
  // A10 starts with its subject prefix), and the table holds no rows outside the groups.
  for (int paperNo = 2; paperNo <= 5; ++paperNo) {
    const QString table = drawPaper(paperNo);
    int planned = 0;
    for (const DrawPlanGroup& g : DrawPlan()) {
      if (g.paperNo != paperNo) continue;
      // substr with the prefix's own length matches subject prefixes of any length.
      const QString subject = QStringLiteral(" where A13=? and substr(A10,1,?)=?");
      const int available = count(QStringLiteral("select count(*) from tab_answ") + subject + QStringLiteral(" and F1<>1"),
                                  {g.typeCode, g.subjectPrefix.size(), g.subjectPrefix});
      const int drawn = count(QStringLiteral("select count(*) from ") + table + subject,
                              {g.typeCode, g.subjectPrefix.size(), g.subjectPrefix});
      EXPECT_EQ(drawn, std::min(g.count, available)) << paperNo << " " << g.typeCode << " " << qPrintable(g.subjectPrefix);
      planned += drawn;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table), planned) << paperNo;
    EXPECT_FALSE(dm->Cn1Query_tm.active());
  }
}
