/*
 * Reads graded papers from tab_cj, averages them per paper and day as a percentage of the paper's
 * full mark, and draws one line per paper against a 60 % guide. LoadArchivedScores sorts the
 * scores by date, BuildScoreTrend relies on that order to build the shared day axis, and
 * ScoreTrendChart labels that axis.
 */
#include "study/score_trend.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "exam/paper_catalog.h"
#include "store/codes.h"
#include "store/bank.h"

namespace {

// Indexed by paper number minus 1, one colour for each of papers 1 to 5.
const QColor kPaperColors[] = {{47, 109, 179}, {46, 160, 67}, {230, 126, 34}, {142, 68, 173}, {22, 160, 160}};
constexpr double kPassShare = 60;

QString DayLabel(const QDate& day, bool withYear) {
  return day.toString(withYear ? QStringLiteral("yy-MM-dd") : QStringLiteral("MM-dd"));
}

}  // namespace

QVector<ArchivedScore> LoadArchivedScores(Bank& dm) {
  // Rows without a score are dropped by the query, and rows whose date BankDate cannot read are
  // dropped in the loop.
  const QueryResult rows =
      dm.ADOCn1.select(QStringLiteral("select PaperNo, A3, D1, A6 from tab_cj where A6 is not null"));
  QVector<ArchivedScore> scores;
  for (const QVariantList& row : rows.rows) {
    const QDate day = BankDate(row.at(2));
    if (!day.isValid()) continue;
    scores.append({PaperNumberOf(row.at(0), row.at(1).toString()), day, row.at(3).toDouble()});
  }
  // The stable sort keeps the query's order among scores of the same day.
  std::stable_sort(scores.begin(), scores.end(),
                   [](const ArchivedScore& a, const ArchivedScore& b) { return a.date < b.date; });
  return scores;
}

ScoreTrend BuildScoreTrend(const QVector<ArchivedScore>& scores, const QMap<int, int>& fullMarks) {
  ScoreTrend trend;
  // Each day is compared only with the last one appended, which removes duplicates because the
  // input is sorted by date.
  for (const ArchivedScore& s : scores)
    if (trend.days.isEmpty() || trend.days.last() != s.date) trend.days.append(s.date);
  for (int paperNo = 1; paperNo <= 5; ++paperNo) {
    const int fullMark = fullMarks.value(paperNo) > 0 ? fullMarks.value(paperNo) : 100;
    QVector<double> sums(trend.days.size(), 0), counts(trend.days.size(), 0);
    for (const ArchivedScore& s : scores) {
      if (s.paperNo != paperNo) continue;
      // The score's date is always in days, since days was built from these same scores.
      const qsizetype day = trend.days.indexOf(s.date);
      sums[day] += s.score;
      counts[day] += 1;
    }
    if (std::all_of(counts.begin(), counts.end(), [](double c) { return c == 0; })) continue;
    TrendLine line{paperNo, {}};
    // Rounded to one decimal: two sittings summing 150 on a 120-mark paper give 75 / 120 = 0.625,
    // then 625 after × 1000 and round, then 62.5.
    for (qsizetype i = 0; i < sums.size(); ++i)
      line.percents.append(counts[i] > 0 ? std::round(sums[i] / counts[i] / fullMark * 1000) / 10
                                         : std::numeric_limits<double>::quiet_NaN());
    trend.lines.append(line);
  }
  return trend;
}

Chart ScoreTrendChart(const ScoreTrend& trend) {
  Chart chart;
  chart.title = QStringLiteral("模 考 成 绩");
  chart.valueAxisTitle = QStringLiteral("得分率(%)");
  chart.valueAxisMaximum = 100;
  chart.categoryAxisTitle = QStringLiteral("考 试 日 期");
  chart.categoryAxisVisible = true;
  chart.legendContent = LegendContent::Series;
  chart.guides = {{kPassShare, QStringLiteral("及格线 60%"), QColor(200, 30, 30)}};
  chart.emptyText = QStringLiteral("试卷档案中还没有成绩。\n做一次模拟考试并保留试卷后，这里会画出成绩的变化。");
  // The year goes into the labels only when the days span more than one year.
  const bool withYear = !trend.days.isEmpty() && trend.days.first().year() != trend.days.last().year();
  for (const TrendLine& line : trend.lines) {
    ChartSeries s{ChartSeries::Kind::Line, PaperTitle(line.paperNo), kPaperColors[line.paperNo - 1], {}, true};
    for (qsizetype i = 0; i < line.percents.size(); ++i)
      s.points.append({line.percents[i], DayLabel(trend.days[i], withYear), {}});
    chart.series.append(s);
  }
  return chart;
}
