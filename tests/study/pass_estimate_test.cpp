/*
 * Checks the pass estimate: EstimatePaper turns each group's question count, points and pool
 * record into an expected score with a band of one binomial standard deviation clamped to the
 * paper's range, MostAtRisk picks the paper with the smallest margin, and PassEstimateChart draws
 * the estimates. The bank tests build a small bank, write answers into tab_answ by rowid, check
 * how ReadPoolRecord counts them, and then check that EstimatePapers applies the draw plan to
 * every paper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "study/pass_estimate.h"

namespace {

// Paper 1 with 单选 (11: 10 × 1 point) and 多选 (21: 10 × 2 points), full mark 30.
// 单选, key A: four right, one right in lower case, one wrong, three unanswered, and a
// voided one answered rightly (left out). 多选, key AB: AB, ab, A and one unanswered.
void EstimateBank(BankWriter& writer) {
  writer.setPlan({});
  writer.addType(1, {11, QStringLiteral("单选题"), 10, 1, 1.0});
  writer.addType(1, {21, QStringLiteral("多选题"), 10, 2, 1.5});
  writer.addChapter({QStringLiteral("01"), QStringLiteral("法律"), {}, QStringLiteral("0"), {}});
  const QStringList single = {"A", "A", "A", "A", "a", "B", "", "", "", "A"};
  const QStringList multiple = {"AB", "ab", "A", ""};
  int serial = 0;
  // Each id joins 01, the type and a ten-digit zero-padded serial; the serial runs on across both
  // types, so ids never clash and rows are added in list order.
  auto add = [&](int type, const QString& key, int count) {
    for (int i = 0; i < count; ++i) {
      QuestionRow row;
      row.id = QStringLiteral("01%1%2").arg(type).arg(++serial, 10, 10, QLatin1Char('0'));
      row.chapter = QStringLiteral("01");
      row.type = type;
      row.key = key;
      writer.addQuestion(row);
    }
  };
  // The single-choice questions are added first, so they take rowids 1 to 10 and the
  // multiple-choice ones 11 to 14, the order SetUp relies on.
  add(11, QStringLiteral("A"), int(single.size()));
  add(21, QStringLiteral("AB"), int(multiple.size()));
}

class PassEstimateBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = bank.open();
    // The two lists of EstimateBank joined in order; index i goes to E2 of rowid i + 1.
    const QStringList answers = {"A", "A", "A", "A", "a", "B", "", "", "", "A", "AB", "ab", "A", ""};
    for (int i = 0; i < answers.size(); ++i)
      dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2=? where rowid=?"), {answers[i], i + 1});
    // F1=1 on rowid 10 marks the last single-choice question, the one the comment above leaves out
    // as voided.
    dm->ADOCn1.exec(QStringLiteral("update tab_answ set F1=1 where rowid=10"));
  }
  FixtureBank bank{EstimateBank};
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST(PassEstimate, ExpectedScoreIsCountTimesPointsTimesAccuracyWithABinomialBand) {
  // 10 × 1 × 8/20 = 4 and 5 × 2 × 1 = 10; variance 10 × 1 × 0.4 × 0.6 = 2.4.
  const PaperEstimate e = EstimatePaper(1, {{10, 1, {20, 20, 8}}, {5, 2, {5, 5, 5}}}, 30);
  EXPECT_EQ(e.title, QStringLiteral("法律法规试卷"));
  EXPECT_DOUBLE_EQ(e.expected, 14);
  // The pass mark is 18 of the full mark 30, and margin() is expected minus pass mark, 14 − 18.
  EXPECT_EQ(e.passMark, 18);
  EXPECT_DOUBLE_EQ(e.margin(), -4);
  EXPECT_DOUBLE_EQ(e.low, 14 - std::sqrt(2.4));
  EXPECT_DOUBLE_EQ(e.high, 14 + std::sqrt(2.4));
}

TEST(PassEstimate, UnansweredQuestionsCountAsWrong) {
  struct Case {
    const char* name;
    PoolRecord pool;
    double expected;
  } cases[] = {
      {"nothing answered", {10, 0, 0}, 0},
      {"half answered, all of them right", {10, 5, 5}, 5},
      {"all answered, half right", {10, 10, 5}, 5},
      {"an empty pool", {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accuracy is right over all questions in the pool, not over the answered ones: 5 right of 10
    // gives 10 × 1 × 0.5 = 5 either way, and an empty pool gives 0.
    EXPECT_DOUBLE_EQ(EstimatePaper(2, {{10, 1, c.pool}}, 100).expected, c.expected);
  }
}

TEST(PassEstimate, APoolSmallerThanTheGroupGivesOnlyTheQuestionsItHas) {
  // Six questions are wanted but the pool holds four, so only 4 × 15 × 1 = 60 counts, and the pass
  // mark is 54 of 90.
  const PaperEstimate e = EstimatePaper(5, {{6, 15, {4, 4, 4}}}, 90);
  EXPECT_DOUBLE_EQ(e.expected, 60);
  EXPECT_EQ(e.passMark, 54);
  EXPECT_DOUBLE_EQ(e.low, 60);  // certain: every drawn question is right
  EXPECT_DOUBLE_EQ(e.high, 60);
}

TEST(PassEstimate, TheBandStaysBetweenZeroAndTheFullMark) {
  const PaperEstimate e = EstimatePaper(1, {{1, 10, {10, 10, 1}}}, 10);
  EXPECT_DOUBLE_EQ(e.expected, 1);
  // Here 1 − 3 would fall below zero, so low is clamped to 0.
  EXPECT_DOUBLE_EQ(e.low, 0);
  EXPECT_DOUBLE_EQ(e.high, 4);  // 1 + √(10² × 0.1 × 0.9)
}

TEST(PassEstimate, ThePaperMostAtRiskHasTheSmallestMargin) {
  auto paper = [](int no, double expected, int pass) {
    PaperEstimate e;
    e.paperNo = no;
    e.expected = expected;
    e.passMark = pass;
    return e;
  };
  // MostAtRisk returns an index into the list, not a paper number, and −1 for an empty list.
  EXPECT_EQ(MostAtRisk({}), -1);
  // Margins 10, −10 and −14 pick index 2.
  EXPECT_EQ(MostAtRisk({paper(1, 70, 60), paper(2, 50, 60), paper(3, 40, 54)}), 2);
  // Ties keep the earlier paper: margins 10, 5, 5 give index 1, and two equal margins below give
  // 0.
  EXPECT_EQ(MostAtRisk({paper(1, 70, 60), paper(2, 65, 60), paper(3, 59, 54)}), 1);
  EXPECT_EQ(MostAtRisk({paper(1, 50, 60), paper(2, 50, 60)}), 0);
}

TEST(PassEstimate, TheChartShowsEachPaperWithItsBandPassMarkAndTheWeakestPaper) {
  // The strong paper expects 10 × 10 × 0.9 = 90 of 100, the weak one 6 × 15 × 0.3 = 27 against a
  // pass mark of 54.
  PaperEstimate strong = EstimatePaper(1, {{10, 10, {10, 10, 9}}}, 100);
  PaperEstimate weak = EstimatePaper(5, {{6, 15, {10, 10, 3}}}, 90);
  const Chart chart = PassEstimateChart({strong, weak});
  ASSERT_EQ(chart.series.size(), 2);
  EXPECT_EQ(chart.series[0].title, QStringLiteral("预计得分"));
  EXPECT_EQ(chart.series[1].title, QStringLiteral("及格线"));
  ASSERT_EQ(chart.series[0].points.size(), 2);
  EXPECT_DOUBLE_EQ(chart.series[0].points[0].value, 90);
  EXPECT_EQ(chart.series[0].points[1].label, QStringLiteral("专业实务试卷"));
  EXPECT_DOUBLE_EQ(chart.series[0].points[1].value, 27);
  EXPECT_EQ(chart.series[0].points[1].reference, 54.0);
  EXPECT_TRUE(chart.series[0].points[1].band.has_value());
  // The value axis ends at 100, the strong paper's full mark.
  EXPECT_EQ(chart.valueAxisMaximum, 100);
  EXPECT_EQ(chart.note, QStringLiteral("最需加强：专业实务试卷"));
}

TEST_F(PassEstimateBankTest, APoolCountsAnswersAsGradingDoesAndLeavesVoidedQuestionsOut) {
  const PoolRecord single = ReadPoolRecord(*dm, 11, QStringLiteral("0"));
  // Ten single-choice questions less the voided one leave 9; six carry an answer, and the
  // lower-case a counts as right beside the four A while B does not.
  EXPECT_EQ(single.questions, 9);
  EXPECT_EQ(single.answered, 6);
  EXPECT_EQ(single.right, 5);
  const PoolRecord multiple = ReadPoolRecord(*dm, 21, QStringLiteral("0"));
  // Of AB, ab, A and a blank, three are answered and only the two full AB answers are right.
  EXPECT_EQ(multiple.questions, 4);
  EXPECT_EQ(multiple.answered, 3);
  EXPECT_EQ(multiple.right, 2);
  // A chapter with no questions gives an empty pool.
  EXPECT_EQ(ReadPoolRecord(*dm, 11, QStringLiteral("05")).questions, 0);
}

TEST_F(PassEstimateBankTest, EstimatesEveryPaperByTheDrawPlan) {
  const QVector<PaperEstimate> papers = EstimatePapers(*dm);
  // Five papers come back although the plan draws types only for paper 1; the others expect 0.
  ASSERT_EQ(papers.size(), 5);
  // 单选 draws 9 of 10 (the pool has 9): 9 × 1 × 5/9 = 5; 多选 draws 4: 4 × 2 × 2/4 = 4.
  EXPECT_DOUBLE_EQ(papers[0].expected, 9);
  // The full mark 30 is 10 × 1 + 10 × 2 from the plan's counts, not from the smaller pools.
  EXPECT_EQ(papers[0].fullMark, 30);
  EXPECT_EQ(papers[0].passMark, 18);
  // Variance 9 × 1 × 5/9 × 4/9 + 4 × 4 × 1/4.
  EXPECT_NEAR(papers[0].low, 9 - std::sqrt(20.0 / 9 + 4), 1e-9);
  for (int i = 1; i < 5; ++i) EXPECT_DOUBLE_EQ(papers[i].expected, 0) << i;
  // Paper 1, with a margin of 9 − 18 = −9, is the one picked.
  EXPECT_EQ(MostAtRisk(papers), 0);
}
