#include "study/pass_estimate.h"

#include <algorithm>
#include <cmath>

#include "exam/paper_assembly.h"
#include "exam/paper_catalog.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/sql_database.h"

namespace {

const QColor kEstimateColor(47, 109, 179);
const QColor kPassColor(200, 30, 30);
constexpr int kAtTheBottom = 100000;  // the painter keeps a note inside the chart

}  // namespace

PaperEstimate EstimatePaper(int paperNo, const QVector<EstimateGroup>& groups, int fullMark) {
  PaperEstimate e{paperNo, PaperTitle(paperNo), fullMark, PassMarkOf(fullMark)};
  double variance = 0;
  for (const EstimateGroup& g : groups) {
    const qint64 drawn = std::min<qint64>(g.count, g.pool.questions);
    const double p = g.pool.accuracy();
    e.expected += double(drawn) * g.points * p;
    variance += double(drawn) * g.points * g.points * p * (1 - p);
  }
  const double spread = std::sqrt(variance);
  e.low = std::max(0.0, e.expected - spread);
  e.high = std::min(double(fullMark), e.expected + spread);
  return e;
}

PoolRecord ReadPoolRecord(Bank& dm, int typeCode, const QString& subjectPrefix) {
  // The same candidates the draw takes, counted in the draw's index; the answered ones
  // from the index of answered questions, so the cost follows the learner's answers,
  // not the bank. Answers are compared as grading compares them.
  const QString pool = QStringLiteral(" from tab_answ where A13=? and ") +
                       PrefixRangeCondition(QStringLiteral("A10"), subjectPrefix) + QStringLiteral(" and f1<>1");
  PoolRecord record;
  record.questions = dm.ADOCn1.scalar(QStringLiteral("select count(*)") + pool, {typeCode}).toLongLong();
  const QueryResult answered =
      dm.ADOCn1.select(QStringLiteral("select count(*), total(E2 = A2)") + pool + QStringLiteral(" and E2 <> ''"),
                       {typeCode});
  record.answered = answered.rows.first().at(0).toLongLong();
  record.right = qint64(answered.rows.first().at(1).toDouble());
  return record;
}

QVector<PaperEstimate> EstimatePapers(Bank& dm) {
  QVector<PaperEstimate> papers;
  for (int paperNo = 1; paperNo <= 5; ++paperNo) {
    const QMap<int, PaperType> types = PaperTypesOf(dm, paperNo);
    QVector<EstimateGroup> groups;
    for (const DrawPlanGroup& g : DrawPlan())
      if (g.paperNo == paperNo)
        groups.append({g.count, types.value(g.typeCode).points, ReadPoolRecord(dm, g.typeCode, g.subjectPrefix)});
    papers.append(EstimatePaper(paperNo, groups, TotalPointsOf(dm, paperNo)));
  }
  return papers;
}

int MostAtRisk(const QVector<PaperEstimate>& papers) {
  int worst = -1;
  for (int i = 0; i < papers.size(); ++i)
    if (worst < 0 || papers[i].margin() < papers[worst].margin()) worst = i;
  return worst;
}

Chart PassEstimateChart(const QVector<PaperEstimate>& papers) {
  Chart chart;
  chart.title = QStringLiteral("通 过 预 测");
  chart.valueAxisTitle = QStringLiteral("分  数");
  chart.categoryAxisTitle = QStringLiteral("试    卷");
  chart.categoryAxisVisible = true;
  chart.legendContent = LegendContent::Series;
  ChartSeries estimate{ChartSeries::Kind::Bar, QStringLiteral("预计得分"), kEstimateColor, {}, true};
  // The pass line has no series of its own; an empty one names its colour in the legend.
  ChartSeries passLine{ChartSeries::Kind::Line, QStringLiteral("及格线"), kPassColor, {}, false};
  double fullest = 0;
  for (const PaperEstimate& e : papers) {
    ChartPoint point{std::round(e.expected * 10) / 10, e.title, {}};
    point.band = QPair<double, double>(e.low, e.high);
    point.reference = e.passMark;
    estimate.points.append(point);
    fullest = std::max(fullest, double(e.fullMark));
  }
  chart.series = {estimate, passLine};
  chart.valueAxisMaximum = fullest;
  const int worst = MostAtRisk(papers);
  if (worst >= 0) {
    chart.note = QStringLiteral("最需加强：") + papers[worst].title;
    chart.noteTop = kAtTheBottom;
    chart.noteCaption = QStringLiteral("竖线为得分的可能范围；红色虚线为各卷及格线（满分的六成）；未做的题按答错计");
  }
  return chart;
}
