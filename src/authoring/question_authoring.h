#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;
class Dataset;
class Bank;

// A row of the current question-type table.
struct QuestionType {
  int code = 0;
  QString name;
};

// Points the data module's type table at the table of the current paper number
// (taking 0 as 1, and keeping 1), sorted by code, and reads its types in that order.
QVector<QuestionType> LoadTypeList(Bank& dm);

// Types answered by self-assessment: one option, key "1".
bool IsSubjectiveTypeName(const QString& name);

// The user's own questions are numbered 1 … 9999 by the last four characters of their ids.
constexpr int kMaxUserQuestionNumber = 9999;

// "00001" … "00999" below 1000, the number itself from 1000 on.
QString UserQuestionSequence(int number);
// "US" + chapter + type code + option count + sequence.
QString UserQuestionId(const QString& chapter, int typeCode, int optionCount, int number);
// Whether a chapter takes questions: a chapter below the subjects with no chapter
// under it. Questions stored higher up count in no chapter's row of the totals.
bool ChapterTakesQuestions(Database& db, const QString& chapterCode);
// One more than the largest number of the ids beginning with "U" (1 in a bank without
// any). Throws SqlError when such an id does not end in a number.
int NextUserQuestionNumber(Database& db);
// The id of the next own question; nothing when the 9999 numbers are used up.
std::optional<QString> NextUserQuestionId(Database& db, const QString& chapter, int typeCode, int optionCount);

struct NewQuestion {
  QString chapter;
  QString answer;
  QString options;  // the option count as shown, stored in a2_1
  int typeCode = 0;
  QStringList pointIds;
  QByteArray stem;      // RTF
  QByteArray analysis;  // RTF; empty when the question has no analysis
};

// Stores a new question with its texts and raises the question counters of its
// chapter (and the chapter's ancestors) and of each article, regulation and group
// heading it links, each once. One transaction: on any error nothing is kept and
// the error is thrown.
void InsertNewQuestion(Database& db, const QString& id, const NewQuestion& question);

struct NumberedQuestion {
  QString id;
  NewQuestion question;
};
// Stores questions together as InsertNewQuestion stores one, each counter written once
// with what all of them add to it.
void InsertNewQuestions(Database& db, const QVector<NumberedQuestion>& questions);

// Code of the type of that name in the type table of a paper number; 0 when none has it.
int TypeCodeOfName(Database& db, int paperNo, const QString& name);

// The knowledge-point ids in the slots k3 … k12 of a question record, skipping empty slots.
QStringList PointSlotIds(const Dataset& question);
// Writes ids into k3 upwards and empties the slots after them (the record must be in edit).
void WritePointSlots(Dataset& question, const QStringList& ids);
constexpr int kPointSlotCount = 10;

// Regulation name followed by the article title, as the editor lists a linked point;
// empty when the id names no article.
QString LinkedPointLabel(Database& db, const QString& pointId);
// Regulation name + "[" + article title + "]", as a picked point is listed.
QString PickedPointLabel(const QString& regulationName, const QString& articleTitle);

// Sets q of each article to the number of questions whose slots hold its id.
void RecountPointQuestions(Database& db, const QStringList& pointIds);
