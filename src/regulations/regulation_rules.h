#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Window-free rules of the regulation browser and the knowledge-point window.

// A catalogue counter right-aligned with blanks to 9 characters; longer text is kept.
QString PadCounter(const QString& value);

// Rows whose trimmed id has one or two characters are group and sub-group headings.
bool IsHeadingId(const QString& id);

// Index of the first name that contains the trimmed search text as plain text, or -1.
// Blank search text finds nothing.
int FindRegulationRow(const QStringList& names, const QString& searchText);

// Questions per article, truncated, never below 1. The question count is the
// catalogue's column text; no count (a failed look-up) also gives 1.
int KeyThreshold(const QString& questionsText, std::optional<qint64> articleCount);

// An article's list line: its title without trailing blanks, plus "(q)" when q > 0.
QString ArticleLine(const QString& title, qint64 questions);

// The note under an article: its counters, or reading advice when no question is linked.
QString ArticleNote(qint64 questions, qint64 done, qint64 times, qint64 wrong);

// The title shown for an article line: the line cut before its first "(".
QString ArticleTitleOfLine(const QString& line);

// The question set of one article: every question naming the point in any of its
// ten slots, voided and answered ones included.
QString ArticlePracticeStatement(const QString& pointId);

// The knowledge-point ids of a question from its slots k3 … k12, in slot order,
// skipping NULL and empty slots.
QStringList PointIdsOfSlots(const QVariantList& slotValues);

// The ten slot columns, k3 … k12.
const QStringList& PointSlotColumns();
