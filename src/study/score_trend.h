#pragma once

#include <QDate>
#include <QMap>
#include <QVector>

#include "toolkit/chart_painter.h"

class Bank;

// A graded paper kept in the archive.
struct ArchivedScore {
  int paperNo = 1;
  QDate date;
  double score = 0;
};

// Graded papers of the archive (tab_cj rows with a score and a date), oldest first.
QVector<ArchivedScore> LoadArchivedScores(Bank& dm);

// One line per paper number: the day's mean score as a share of the paper's full mark
// (papers differ in full mark), at each archive day; the pass line at 60 %.
struct TrendLine {
  int paperNo = 1;
  QVector<double> percents;  // per day, NaN where the paper was not sat that day
};
struct ScoreTrend {
  QVector<QDate> days;
  QVector<TrendLine> lines;  // only papers with a score
};
// fullMarks: full mark by paper number (a paper missing or 0 counts as 100).
ScoreTrend BuildScoreTrend(const QVector<ArchivedScore>& scores, const QMap<int, int>& fullMarks);
Chart ScoreTrendChart(const ScoreTrend& trend);
