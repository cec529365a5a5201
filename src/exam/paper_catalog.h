#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Fixed titles of the five mock papers of this product, by paper number 1 … 5.
QString PaperTitle(int paperNo);
QStringList PaperTitles();
// The paper number of an archived paper: the number stored with it, or, for a paper
// archived before the number was stored, the one whose title its name carries (1
// when none does).
int PaperNumberOf(const QVariant& stored, const QString& paperName);

// One group of the draw plan: count questions of a type from a subject prefix.
struct DrawPlanGroup {
  int paperNo;
  int typeCode;
  QString subjectPrefix;
  int count;
};

// The groups of every paper, in drawing order.
const QVector<DrawPlanGroup>& DrawPlan();
// The chapter-code prefixes of a paper's subjects, in the order its filter names them.
QStringList SubjectPrefixes(int paperNo);
// The paper numbers whose subjects hold a chapter, in order (none for a code outside them).
QVector<int> PapersOfChapter(const QString& chapterCode);
// The subject filter of a paper's candidate set (text inserted before "(f1 <> 1)").
QString SubjectFilter(int paperNo);
