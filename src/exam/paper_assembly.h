#pragma once

#include <QDate>
#include <QMap>
#include <functional>
#include <QString>
#include <QVector>
#include <stdexcept>

class Bank;

// A step of drawing or opening a paper that failed; the message is what the
// learner is told before the program stops.
class PaperError : public std::runtime_error {
 public:
  explicit PaperError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// Sequence number, table name and name of the next paper, from the archive.
struct PaperNumbering {
  int sequence = 1;
  QString tableName;
  QString paperName;
};
PaperNumbering NextPaperNumbering(Bank& dm, int paperNo, const QDate& today);

// Appends the archive row of the next paper; returns its numbering.
PaperNumbering AppendArchiveRow(Bank& dm, int paperNo, const QDate& today);
// Creates the empty paper table; a leftover table of that name is dropped first
// (the archive row just appended stays). Throws PaperError("建立数据表时发生错误！").
void CreatePaperTable(Bank& dm, const PaperNumbering& paper);

// Drops a paper table and its archive row; a name that is no table of the bank
// changes nothing. Never throws.
void DropPaper(Bank& dm, const QString& tableName);

// Papers an interrupted run of an older version left half made go: an archive row
// whose table is missing or holds no question, and a paper table without its row.
void TidyPapers(Bank& dm);

// Sum of B2 × B3 over the current question-type table.
int TotalPoints(Bank& dm);

// A question type of one paper number: name B1, count B2, points per question B3.
struct PaperType {
  QString name;
  int count = 0;
  int points = 0;
};
// The type table of a paper number, by code (the first row of a code that repeats).
QMap<int, PaperType> PaperTypesOf(Bank& dm, int paperNo);
// Full mark of a paper number: the sum of B2 × B3 over its type table.
int TotalPointsOf(Bank& dm, int paperNo);
// The pass mark the archive counts passes by: three points for every whole five of
// the full mark (100 gives 60, 37 gives 21).
int PassMarkOf(int fullMark);

// Draws every group of the plan for a type; returns the questions copied.
int DrawType(Bank& dm, int paperNo, const QString& tableName, int typeCode);
// Row ids of tab_answ drawn at random for one group: count questions of the type from
// the subject, not voided; all of them when there are fewer.
QVector<qint64> DrawGroup(Bank& dm, int typeCode, int count, const QString& subjectPrefix);
// Copies the drawn questions, with their analyses, into the paper; returns how many.
int CopyDrawnQuestions(Bank& dm, const QString& tableName, const QVector<qint64>& rowIds);
// Draws paper n into its table: candidates, then each type with B2 > 0. Throws
// PaperError with "没有发现题目！" or "提取数据时发生错误！".
void DrawPaper(Bank& dm, int paperNo, const QString& tableName);

// A new paper, whole or not at all: its archive row, its table and its questions in
// one transaction; each stage is told as it begins. Throws PaperError as the steps do.
PaperNumbering StartNewPaper(Bank& dm, int paperNo, const QDate& today,
                             const std::function<void(const QString&)>& stage = {});

// Opens a paper on Cn1Query_exam ordered by type and id, clearing its answers when
// it is new. Throws PaperError("无法打开试卷！") when it cannot be opened or is empty.
void OpenPaperTable(Bank& dm, const QString& tableName, bool newPaper);

// Points of the right answers: B3 of each question whose answer equals its key.
double GradeScore(Bank& dm, const QString& tableName, int paperNo);
// Grades a paper and keeps the score and the time it took with its archive row and in
// the day's log, all in one transaction. Returns the score.
double GradeAndRecord(Bank& dm, const QString& tableName, int paperNo, const QString& timeUsed);
