/*
 * Builds the study statistics charts from the bank's chapter table: LoadChapterStats and
 * ChartQuestionTotal read the tab_kmmc rows with C7 = '0', and the three chart builders turn the
 * loaded chapters into titled pie or bar series. Points are coloured by the chapter's position in
 * the loaded list, so a chapter keeps one colour across the pie and progress charts.
 */
#include "study/chart_data.h"

#include "store/bank.h"
#include "toolkit/screen_cursor.h"

namespace {

const QColor kDoneColor(46, 160, 67);
const QColor kWrongColor(214, 39, 40);

}  // namespace

QColor ChapterColor(int index) {
  // Takes the low three bytes of 255 + 80000 × index as red, green and blue: index 0 gives (255,
  // 0, 0); index 1 gives 80255, i.e. (127, 57, 1).
  const quint32 value = 255u + 80000u * quint32(index);
  return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

int ProgressPercent(qint64 questionsDone, qint64 questions) {
  // Integer division truncates: 2 of 3 gives 66; a chapter with no questions gives 0.
  if (questions == 0) return 0;
  // Whole numbers throughout: through a double, 29 of 50 would come out as 57.
  return int(questionsDone * 100 / questions);
}

QVector<ChapterStats> LoadChapterStats(Bank& dm) {
  // The busy cursor is cleared on a thrown exit as well as a normal one.
  SetBusyCursor(true);
  QVector<ChapterStats> chapters;
  try {
    Dataset& q = dm.ADOQ_kmmc;
    q.close();
    q.setSql(QStringLiteral("select * from tab_kmmc where C7='0'"));
    q.open();
    for (q.first(); !q.eof(); q.next())
      chapters.append({q.text(QStringLiteral("C2")), q.integer(QStringLiteral("C3")), q.integer(QStringLiteral("D1")),
                       q.integer(QStringLiteral("D2")), q.integer(QStringLiteral("C4"))});
  } catch (...) {
    SetBusyCursor(false);
    throw;
  }
  SetBusyCursor(false);
  return chapters;
}

qint64 ChartQuestionTotal(Bank& dm) {
  Dataset& q = dm.Cn1Query1;
  q.close();
  q.setSql(QStringLiteral("select sum(C3) as sumc3 from tab_kmmc where C7='0'"));
  q.open();
  // An empty result gives 0; the dataset is closed again after reading, unlike the one
  // LoadChapterStats leaves open.
  const qint64 total = q.isEmpty() ? 0 : q.integer(QStringLiteral("sumc3"));
  q.close();
  return total;
}

Chart DistributionChart(const QVector<ChapterStats>& chapters) {
  Chart chart;
  chart.title = QStringLiteral("习题分布统计图");
  chart.legendContent = LegendContent::Points;
  chart.legendMaxRows = 15;
  ChartSeries pie{ChartSeries::Kind::Pie, QStringLiteral("习题分布"), {}, {}, true};
  for (int i = 0; i < chapters.size(); ++i)
    pie.points.append({double(chapters[i].questions), chapters[i].name, ChapterColor(i)});
  chart.series = {pie};
  // The chapter browser counts every chapter; this total only those in the chart.
  chart.noteCaption = QStringLiteral("仅统计列入图表的章节");
  chart.noteTop = QuestionTotalTop(chart.legendPosition);
  return chart;
}

Chart FrequencyChart(const QVector<ChapterStats>& chapters) {
  Chart chart;
  chart.title = QStringLiteral("频 度 统 计 图");
  chart.valueAxisTitle = QStringLiteral("题  次");
  chart.categoryAxisTitle = QStringLiteral("章    节");
  chart.legendContent = LegendContent::Series;
  chart.categoryAxisVisible = true;
  // Both series get one point per chapter in the same order, so each chapter's two bars share a
  // category.
  ChartSeries done{ChartSeries::Kind::Bar, QStringLiteral("已做题次"), kDoneColor, {}, true};
  ChartSeries wrong{ChartSeries::Kind::Bar, QStringLiteral("做错题次"), kWrongColor, {}, true};
  for (const ChapterStats& c : chapters) {
    done.points.append({double(c.timesDone), c.name, {}});
    wrong.points.append({double(c.timesWrong), c.name, {}});
  }
  chart.series = {done, wrong};
  return chart;
}

Chart ProgressChart(const QVector<ChapterStats>& chapters) {
  Chart chart;
  chart.title = QStringLiteral("进度统计图");
  chart.valueAxisTitle = QStringLiteral("进度(%)");
  chart.valueAxisMaximum = 100;
  chart.legendMaxRows = 40;  // one column beside the plot while it fits
  chart.categoryAxisTitle = QStringLiteral("章   节");
  chart.categoryAxisVisible = true;
  chart.legendContent = LegendContent::Points;
  ChartSeries progress{ChartSeries::Kind::Bar, QStringLiteral("进度"), {}, {}, true};
  for (int i = 0; i < chapters.size(); ++i) {
    // Chapters without questions are skipped, but the colour still comes from i, so each bar
    // matches its chapter's slice in the distribution chart.
    if (chapters[i].questions == 0) continue;
    progress.points.append(
        {double(ProgressPercent(chapters[i].questionsDone, chapters[i].questions)), chapters[i].name, ChapterColor(i)});
  }
  chart.series = {progress};
  return chart;
}

QString QuestionTotalLine(qint64 total) { return QStringLiteral("习题总数:") + QString::number(total); }

int QuestionTotalTop(LegendPosition legend) { return legend == LegendPosition::Bottom ? 370 : 400; }
