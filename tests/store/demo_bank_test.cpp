/*
 * Checks that the demo bank holds what the program relies on: enough rows to study from, and a
 * stored key on each question that fits its answer page. Knowledge-point slots must be filled from
 * the first, with each point found once among the articles, and composite parts must share a stem.
 * Chapter counters must match their questions, and each paper needs enough candidates to draw in
 * full. Every test only reads, through the database that DemoBankSuite shares via db(), so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "demo_program.h"
#include "exam/paper_catalog.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/schema.h"

namespace {

class DemoBank : public DemoBankSuite {
 protected:
  // Runs a query that yields one value and reads it as an int; args bind the query's ? markers in
  // order.
  static int count(const QString& sql, const SqlArgs& args = {}) { return db().scalar(sql, args).toInt(); }
};

// Decides by the answer page the type maps to. Single: one letter A–F whose offset from 'A' is
// below options, so with 4 options "D" (offset 3) fits and "E" does not. Multiple: two or more
// letters, each within options and strictly ascending, so "AC" fits while "CA" and "AA" fail.
// True/false: only "A" or "B". Any other page: only "1".
bool KeyFitsPage(int type, const QString& key, int options) {
  // Static so the pattern is compiled once for all calls.
  static const QRegularExpression letters(QStringLiteral("^[A-F]+$"));
  switch (AnswerPageOfType(type)) {
    case kPageSingle:
      return key.size() == 1 && letters.match(key).hasMatch() && key[0].unicode() - 'A' < options;
    case kPageMultiple: {
      if (key.size() < 2 || !letters.match(key).hasMatch()) return false;
      // The i > 0 test keeps the first letter from being compared with nothing, and <= rejects
      // repeats as well as letters out of order.
      for (int i = 0; i < key.size(); ++i)
        if (key[i].unicode() - 'A' >= options || (i > 0 && key[i] <= key[i - 1])) return false;
      return true;
    }
    case kPageTrueFalse:
      return key == QLatin1String("A") || key == QLatin1String("B");
    default:  // self-assessed types
      return key == QLatin1String("1");
  }
}

}  // namespace

TEST_F(DemoBank, IsLargeEnoughToStudyFrom) {
  EXPECT_GE(count(QStringLiteral("select count(*) from tab_answ")), 700);
  EXPECT_GE(count(QStringLiteral("select count(*) from tab_title")), 3);
  // Like here takes '*' as any run, so this counts ids holding a hyphen, the composite parts a
  // later test checks.
  EXPECT_GE(count(QStringLiteral("select count(*) from tab_answ where A1 like '*-*'")), 6);
  // A2_1 is the option count that KeyFitsPage checks each key against.
  EXPECT_GE(count(QStringLiteral("select count(distinct A2_1) from tab_answ where A13 in (11,21)")), 2);
  // Most questions explain themselves.
  EXPECT_GT(count(QStringLiteral("select count(*) from tab_exer where jx is not null")) * 10,
            count(QStringLiteral("select count(*) from tab_exer")) * 8);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_kmmc where C1='xx'")), 1);
  EXPECT_GT(count(QStringLiteral("select count(*) from tab_kmmc where C7='0'")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_sj where cpbs='QV-AQSC'")), 1);
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_plan")), 1);
  EXPECT_GE(count(QStringLiteral("select count(*) from tab_fgmc where len(id)=2")), 1);
}

TEST_F(DemoBank, EveryQuestionHasItsTextAndAKeyThatFitsItsPage) {
  // Every question must have a row in tab_exer with a non-empty A15.
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_answ a where not exists "
                                 "(select 1 from tab_exer b where b.A1=a.A1 and length(b.A15) > 0)")),
            0);
  // Columns map to KeyFitsPage's arguments: A13 the type, A2 the key, A2_1 the option count; A1
  // only names a failing row.
  const QueryResult rows = db().select(QStringLiteral("select A1, A13, A2, A2_1 from tab_answ"));
  for (const QVariantList& r : rows.rows)
    EXPECT_TRUE(KeyFitsPage(r[1].toInt(), r[2].toString(), r[3].toInt()))
        << r[0].toString().toStdString() << " key " << r[2].toString().toStdString();
}

// Within a row, r[1] to r[10] are K3 to K12, hence k + 2 in the message. Once a slot is empty, gap
// stays set and any later filled slot fails, so slots "P, empty, Q" fail at K5 while "P, Q, empty"
// pass. Each filled point must match exactly one tab_rule row by ftid.
TEST_F(DemoBank, KnowledgePointsExistAndFillTheSlotsFromTheFirst) {
  const QueryResult rows = db().select(QStringLiteral("select A1,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12 from tab_answ"));
  int linked = 0;
  for (const QVariantList& r : rows.rows) {
    bool gap = false;
    for (int k = 1; k <= 10; ++k) {
      const QString point = r[k].toString();
      if (point.isEmpty()) {
        gap = true;
        continue;
      }
      EXPECT_FALSE(gap) << r[0].toString().toStdString() << " leaves a slot empty before K" << k + 2;
      EXPECT_EQ(count(QStringLiteral("select count(*) from tab_rule where ftid=?"), {point}), 1)
          << r[0].toString().toStdString() << " links " << point.toStdString();
    }
    // Counts rows whose first slot is filled; the equality below requires every question to link
    // at least one point.
    linked += r[1].toString().isEmpty() ? 0 : 1;
  }
  EXPECT_EQ(linked, rows.rows.size());
  // Every article's regulation and group are in the catalogue.
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_rule r where not exists (select 1 from tab_fgmc f where "
                                 "f.id=r.id) or not exists (select 1 from tab_fgmc g where g.id=Left(r.id,1))")),
            0);
}

TEST_F(DemoBank, CompositePartsShareAStemAndCountersMatchTheQuestions) {
  // Left(a.A1,16) takes the stem id out of a part id, and that stem must exist in tab_title.
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_answ a where A1 like '*-*' and not exists "
                                 "(select 1 from tab_title t where t.A1=Left(a.A1,16))")),
            0);
  const QueryResult chapters = db().select(QStringLiteral("select C1, C3 from tab_kmmc where C1<>'xx'"));
  for (const QVariantList& c : chapters.rows) {
    const QString code = c[0].toString();
    // Left(A10, code length) counts every question filed anywhere under the chapter, so a code
    // "01" counts all questions whose A10 starts with "01".
    EXPECT_EQ(c[1].toInt(), count(QStringLiteral("select count(*) from tab_answ where Left(A10, ?) = ?"),
                                  {int(code.size()), code}))
        << code.toStdString();
  }
  // Each question's A10 must equal a C1 code that is six characters long.
  EXPECT_EQ(count(QStringLiteral("select count(*) from tab_answ a where not exists "
                                 "(select 1 from tab_kmmc k where k.C1=a.A10 and len(k.C1)=6)")),
            0);
}

TEST_F(DemoBank, EveryPaperDrawsInFullWithRoomToSpare) {
  // Candidates are questions of the group's type under its subject prefix, not voided by f1,
  // narrowed further by SubjectFilter for the paper. Comparing twice the candidates with three
  // times the count asks for half again as many as drawn, so a group of 20 needs 30.
  for (const DrawPlanGroup& g : DrawPlan()) {
    const int candidates = count(
        QStringLiteral("select count(*) from tab_answ where ") + SubjectFilter(g.paperNo) +
            QStringLiteral(" (f1 <> 1) and A13 = ? and Left(A10, ?) = ?"),
        {g.typeCode, int(g.subjectPrefix.size()), g.subjectPrefix});
    EXPECT_GE(candidates * 2, g.count * 3) << "paper " << g.paperNo << " type " << g.typeCode << " from "
                                           << g.subjectPrefix.toStdString();
  }
  // The type tables list exactly the types each paper draws, with points.
  for (int paper = 1; paper <= 5; ++paper) {
    QSet<int> drawn;
    for (const DrawPlanGroup& g : DrawPlan())
      if (g.paperNo == paper) drawn.insert(g.typeCode);
    // Each paper has its own type table, whose rows give A1 a type code, B2 a count, B3 points and
    // a time.
    const QueryResult types = db().select(QStringLiteral("select A1, B2, B3, time from ") + TypeTableName(paper));
    QSet<int> counted;
    for (const QVariantList& t : types.rows) {
      // Types with a positive B2 must be exactly the types the plan draws for that paper, no more
      // and no fewer.
      if (t[1].toInt() > 0) counted.insert(t[0].toInt());
      EXPECT_GT(t[2].toInt(), 0);
      EXPECT_GE(t[3].toDouble(), 0.1);
      EXPECT_LE(t[3].toDouble(), 30);
    }
    EXPECT_EQ(counted, drawn) << "paper " << paper;
  }
}
