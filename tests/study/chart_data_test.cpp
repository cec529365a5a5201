#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "qstring_printer.h"
#include "study/chart_data.h"

namespace {

QVector<double> Values(const ChartSeries& series) {
  QVector<double> values;
  for (const ChartPoint& p : series.points) values.append(p.value);
  return values;
}

QStringList Labels(const ChartSeries& series) {
  QStringList labels;
  for (const ChartPoint& p : series.points) labels.append(p.label);
  return labels;
}

class ChartDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = bank.open();
    dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C4=1, D1=5, D2=2 where C1='0101'"));
    dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C4=0, D1=4, D2=1 where C1='0102'"));
    dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C4=2, D1=9, D2=0 where C1='0103'"));
    chapters = LoadChapterStats(*dm);
  }
  FixtureBank bank{ChartChapters};
  std::unique_ptr<Bank> dm;
  QVector<ChapterStats> chapters;
};

}  // namespace

TEST(ChapterColor, RedInTheLowByteThenGreenThenBlue) {
  const struct {
    int index;
    QColor color;
  } cases[] = {{0, QColor(255, 0, 0)}, {1, QColor(127, 57, 1)}, {2, QColor(255, 113, 2)}, {209, QColor(127, 33, 255)}};
  for (const auto& c : cases) EXPECT_EQ(ChapterColor(c.index), c.color) << c.index;
}

TEST(ProgressPercent, TruncatesTowardZero) {
  const struct {
    qint64 done, questions;
    int percent;
  } cases[] = {{1, 3, 33},   {2, 3, 66},   {0, 5, 0},     {5, 5, 100},   {199, 200, 99},
               {29, 50, 58}, {57, 100, 57}, {0, 0, 0},     {100, 100, 100}, {7, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.done, c.questions), c.percent) << c.done << "/" << c.questions;
}

TEST_F(ChartDataTest, ReadsOnlyTheChapterMarkedForTheChart) {
  QStringList names;
  for (const ChapterStats& c : chapters) names.append(c.name);
  EXPECT_EQ(names, (QStringList{QStringLiteral("甲章"), QStringLiteral("乙章"), QStringLiteral("丙章")}));
  EXPECT_EQ(ChartQuestionTotal(*dm), 6);
}

TEST_F(ChartDataTest, DistributionHasASliceForEveryChapterEvenAnEmptyOne) {
  const Chart chart = DistributionChart(chapters);
  EXPECT_EQ(chart.title, QStringLiteral("习题分布统计图"));
  ASSERT_EQ(chart.series.size(), 1);
  const ChartSeries& pie = chart.series[0];
  EXPECT_EQ(pie.kind, ChartSeries::Kind::Pie);
  EXPECT_EQ(pie.title, QStringLiteral("习题分布"));
  EXPECT_EQ(Values(pie), (QVector<double>{3, 0, 3}));
  EXPECT_EQ(Labels(pie), (QStringList{QStringLiteral("甲章"), QStringLiteral("乙章"), QStringLiteral("丙章")}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pie.points[i].color, ChapterColor(i));
  EXPECT_EQ(chart.legendMaxRows, 15);
  EXPECT_EQ(chart.legendContent, LegendContent::Points);
  // Its total is not the chapter browser's: only charted chapters count.
  EXPECT_EQ(chart.noteCaption, QStringLiteral("仅统计列入图表的章节"));
}

TEST_F(ChartDataTest, FrequencyStandsTwoSeriesOnEachChapter) {
  const Chart chart = FrequencyChart(chapters);
  EXPECT_EQ(chart.title, QStringLiteral("频 度 统 计 图"));
  EXPECT_EQ(chart.valueAxisTitle, QStringLiteral("题  次"));
  EXPECT_TRUE(chart.categoryAxisVisible);
  EXPECT_EQ(chart.legendContent, LegendContent::Series);
  ASSERT_EQ(chart.series.size(), 2);
  EXPECT_EQ(chart.series[0].title, QStringLiteral("已做题次"));
  EXPECT_EQ(chart.series[1].title, QStringLiteral("做错题次"));
  EXPECT_EQ(Values(chart.series[0]), (QVector<double>{5, 4, 9}));
  EXPECT_EQ(Values(chart.series[1]), (QVector<double>{2, 1, 0}));
  EXPECT_GT(chart.series[0].color.green(), chart.series[0].color.red());
  EXPECT_GT(chart.series[1].color.red(), chart.series[1].color.green());
}

TEST_F(ChartDataTest, ProgressSkipsChaptersWithoutQuestionsAndKeepsTheirColours) {
  const Chart chart = ProgressChart(chapters);
  EXPECT_EQ(chart.title, QStringLiteral("进度统计图"));
  EXPECT_EQ(chart.valueAxisTitle, QStringLiteral("进度(%)"));
  EXPECT_TRUE(chart.categoryAxisVisible);
  ASSERT_EQ(chart.series.size(), 1);
  const ChartSeries& bars = chart.series[0];
  EXPECT_EQ(bars.title, QStringLiteral("进度"));
  EXPECT_EQ(Values(bars), (QVector<double>{33, 66}));
  EXPECT_EQ(Labels(bars), (QStringList{QStringLiteral("甲章"), QStringLiteral("丙章")}));
  EXPECT_EQ(bars.points[1].color, ChapterColor(2));
}

TEST(ChartDataWithoutChapters, AllChartsAreEmptyAndTheTotalIsZero) {
  FixtureBank bank([](BankWriter& writer) {
    writer.setPlan({});
    writer.addChapter({QStringLiteral("01"), QStringLiteral("总论"), {}, QStringLiteral("1"), {}});
  });
  auto dm = bank.open();
  const QVector<ChapterStats> chapters = LoadChapterStats(*dm);
  EXPECT_TRUE(chapters.isEmpty());
  EXPECT_EQ(ChartQuestionTotal(*dm), 0);
  for (const Chart& chart : {DistributionChart(chapters), FrequencyChart(chapters), ProgressChart(chapters)})
    for (const ChartSeries& s : chart.series) EXPECT_TRUE(s.points.isEmpty()) << chart.title.toStdString();
  EXPECT_EQ(QuestionTotalLine(0), QStringLiteral("习题总数:0"));
}
