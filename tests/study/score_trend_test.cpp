/*
 * Checks the score trend: BuildScoreTrend turns archived scores into one line per paper over the
 * sorted days any paper was sat, each point the day's mean as a percent of that paper's full mark
 * and NaN where the paper was not sat; ScoreTrendChart draws the lines with a pass guide, and
 * LoadArchivedScores reads graded rows from tab_cj.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "study/score_trend.h"

namespace {

const QDate kMonday(2026, 11, 30);

// A day without a sitting of that paper holds NaN.
bool Missing(double value) { return std::isnan(value); }

}  // namespace

TEST(ScoreTrend, OneLinePerPaperSatWithTheDaysMeanAsAShareOfItsFullMark) {
  const QVector<ArchivedScore> scores = {
      {1, kMonday, 60}, {1, kMonday, 70}, {5, kMonday.addDays(2), 45}, {1, kMonday.addDays(5), 80}};
  // Paper 1 scores 60 and 70 on the first day, mean 65 of 100 = 65 %; paper 5 scores 45 of 90 = 50
  // %.
  const ScoreTrend trend = BuildScoreTrend(scores, {{1, 100}, {5, 90}});
  EXPECT_EQ(trend.days, (QVector<QDate>{kMonday, kMonday.addDays(2), kMonday.addDays(5)}));
  ASSERT_EQ(trend.lines.size(), 2);
  // Lines come in paper-number order.
  EXPECT_EQ(trend.lines[0].paperNo, 1);
  EXPECT_DOUBLE_EQ(trend.lines[0].percents[0], 65);
  EXPECT_TRUE(Missing(trend.lines[0].percents[1]));
  EXPECT_DOUBLE_EQ(trend.lines[0].percents[2], 80);
  EXPECT_EQ(trend.lines[1].paperNo, 5);
  EXPECT_DOUBLE_EQ(trend.lines[1].percents[1], 50);
}

TEST(ScoreTrend, TheChartHasThePassLineAndAnEmptyStateWithoutScores) {
  // With no scores the chart has no series but still shows its empty text and the 60 % pass guide.
  const Chart empty = ScoreTrendChart(BuildScoreTrend({}, {}));
  EXPECT_TRUE(empty.series.isEmpty());
  EXPECT_FALSE(empty.emptyText.isEmpty());
  ASSERT_EQ(empty.guides.size(), 1);
  EXPECT_EQ(empty.guides[0].value, 60);
  EXPECT_EQ(empty.guides[0].label, QStringLiteral("及格线 60%"));

  const Chart chart = ScoreTrendChart(BuildScoreTrend({{2, kMonday, 72}}, {{2, 100}}));
  ASSERT_EQ(chart.series.size(), 1);
  EXPECT_EQ(chart.series[0].kind, ChartSeries::Kind::Line);
  EXPECT_EQ(chart.series[0].title, QStringLiteral("管理知识试卷"));
  // Points are labelled by month and day only.
  EXPECT_EQ(chart.series[0].points[0].label, QStringLiteral("11-30"));
  EXPECT_DOUBLE_EQ(chart.series[0].points[0].value, 72);
}

TEST(ScoreTrend, ReadsGradedArchiveRowsOldestFirst) {
  FixtureBank bank;
  const std::unique_ptr<Bank> dm = bank.open();
  const auto add = [&](const QString& name, const QVariant& paperNo, const QVariant& score, const QString& day) {
    dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1, A3, A6, D1, PaperNo) values ('tab_exam1', ?, ?, ?, ?)"),
                    {name, score, day, paperNo});
  };
  add(QStringLiteral("技术基础试卷2"), 3, 66.0, QStringLiteral("2026-12-05"));
  add(QStringLiteral("专业实务试卷1"), QVariant(), 50.0, QStringLiteral("2026-12-01"));  // number from the name
  add(QStringLiteral("法律法规试卷1"), 1, QVariant(), QStringLiteral("2026-12-02"));    // never graded
  const QVector<ArchivedScore> scores = LoadArchivedScores(*dm);
  // The ungraded row is dropped and the rest come oldest first, so the row added second leads.
  ASSERT_EQ(scores.size(), 2);
  EXPECT_EQ(scores[0].paperNo, 5);
  EXPECT_EQ(scores[0].date, QDate(2026, 12, 1));
  EXPECT_DOUBLE_EQ(scores[0].score, 50);
  EXPECT_EQ(scores[1].paperNo, 3);
  EXPECT_EQ(scores[1].date, QDate(2026, 12, 5));
}
