#pragma once

#include <QString>
#include <QVector>

#include "toolkit/chart_painter.h"

class Bank;

// What the learner has done in the pool one draw group takes from: the questions of a
// type within a subject prefix that are not voided.
struct PoolRecord {
  qint64 questions = 0;
  qint64 answered = 0;  // a last answer given
  qint64 right = 0;     // that answer agrees with the key, letter case aside
  // Share of the whole pool answered rightly: an unanswered question counts as wrong, so
  // a pool barely touched does not promise points it has not earned.
  double accuracy() const { return questions > 0 ? double(right) / double(questions) : 0.0; }
};

// One draw group of a paper with the learner's record on its pool.
struct EstimateGroup {
  int count = 0;   // questions the plan draws (fewer when the pool is smaller)
  int points = 0;  // per question, from the paper's type table
  PoolRecord pool;
};

struct PaperEstimate {
  int paperNo = 0;
  QString title;
  int fullMark = 0;
  int passMark = 0;
  double expected = 0;
  double low = 0;   // expected less one standard deviation of the draw, not below 0
  double high = 0;  // expected plus one, not above the full mark
  double margin() const { return expected - passMark; }
};

// Expected score Σ count × points × accuracy; the band is the binomial spread of the
// score when each drawn question is right with the pool's accuracy.
PaperEstimate EstimatePaper(int paperNo, const QVector<EstimateGroup>& groups, int fullMark);

PoolRecord ReadPoolRecord(Bank& dm, int typeCode, const QString& subjectPrefix);
// The five papers, by the draw plan and each paper's type table.
QVector<PaperEstimate> EstimatePapers(Bank& dm);
// Index of the paper with the smallest margin over its pass mark (the first on a tie), -1 for none.
int MostAtRisk(const QVector<PaperEstimate>& papers);

Chart PassEstimateChart(const QVector<PaperEstimate>& papers);
