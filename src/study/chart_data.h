#pragma once

#include <QColor>
#include <QString>
#include <QVector>

#include "toolkit/chart_painter.h"

class Bank;

// One chapter drawn in the statistics charts.
struct ChapterStats {
  QString name;              // C2
  qint64 questions = 0;      // C3
  qint64 timesDone = 0;      // D1
  qint64 timesWrong = 0;     // D2
  qint64 questionsDone = 0;  // C4
};

// 255 + 80000 × i read with red in the low byte, then green, then blue.
QColor ChapterColor(int index);
// Share of a chapter's questions done, in whole percent, truncated toward zero.
int ProgressPercent(qint64 questionsDone, qint64 questions);

// The chapters marked for the chart (C7 = '0'), in the order the bank returns them.
QVector<ChapterStats> LoadChapterStats(Bank& dm);
// Questions of those chapters, 0 when there are none.
qint64 ChartQuestionTotal(Bank& dm);

enum class ChartKind { Distribution = 0, Frequency = 1, Progress = 2, PassEstimate = 3, ScoreTrend = 4 };
constexpr int kChartKinds = 5;

// The three charts with their titles, series and axes; options at their defaults.
Chart DistributionChart(const QVector<ChapterStats>& chapters);
Chart FrequencyChart(const QVector<ChapterStats>& chapters);
Chart ProgressChart(const QVector<ChapterStats>& chapters);

// The line under the pie ("习题总数:" and the total) and its distance from the chart's top.
QString QuestionTotalLine(qint64 total);
int QuestionTotalTop(LegendPosition legend);
