#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include "store/bank.h"

class Dataset;

// What an answer page shows, in a form that needs no window.
struct AnswerPageState {
  QVector<bool> pressed = QVector<bool>(6, false);  // option buttons A … F
  QVector<bool> visible = QVector<bool>(6, false);
  QString fillIn;           // page 2
  int trueFalse = 0;        // page 3: 0 none, 1 对, 2 错
  int subjective = -1;      // page 4: -1 none, 0 不会, 1 会
};

// The answer text a page yields (single: first pressed visible option; multiple and
// indefinite: every pressed visible option in A…F order; fill-in: trimmed text;
// true/false: "A" or "B"; subjective: "0" or "1"). Only the first optionCount
// options are looked at.
QString AnswerTextOf(int page, const AnswerPageState& state, int optionCount);

// The flags the counters take, from the question row before this answer.
struct AnswerFlags {
  int dayFlag = 2;         // 1: last answer today
  int result = 2;          // 1: right
  int previousResult = 2;  // 1: the stored answer was right
  int firstFlag = 2;       // 2: never answered
};
AnswerFlags FlagsOf(const QDate& lastAnswerDay, const QString& lastAnswer, const QString& key, const QString& answer,
                    const QDate& today);

// Error score after an answer: −3 for a wrong first answer, 0 for a right one; later
// −1 per wrong answer and +1 per right one while negative.
int NextErrorScore(int errorScore, bool firstAnswer, bool right);

// Knowledge points of a question: k3 … k12 up to the first empty slot.
QStringList PointsOf(const QStringList& slots);

// Starts a practice run: clears the answers the last run left on the page (e2_1) and
// opens the statement's questions on the set. False when the set is empty.
bool OpenPracticeQuestions(Bank& dm, Dataset& set, const QString& statement);

enum class JudgeResult { NoQuestion, NoAnswer, Unchanged, Recorded };

// Records an answer to the question at a position of the set: the question row
// (e1, e2, e2_1, e3, e4) and, for a new or changed answer, the day log, the chapter
// counters and the knowledge-point counters. An empty answer clears e2_1 only.
JudgeResult RecordPracticeAnswer(Bank& dm, Dataset& set, int position, const QString& answer);

// Applies a new or changed answer to the counters of the data module, with flags
// read from the given row (the bank row in practice, the paper row in an exam).
void RecordAnswerCounters(Bank& dm, const AnswerFlags& flags, const QString& chapterCode, const QStringList& points);

// Keeps the review schedule of a question after a judged answer, inside the caller's
// transaction. A wrong answer puts the question in the schedule (or back to tomorrow);
// a right one moves a scheduled question further out and leaves others unscheduled.
// The plan's exam date, when ahead, bounds the wait.
void RecordReviewAnswer(Bank& dm, const QString& questionId, bool right);

// Voiding a question (a tab_answ row: f1 := 1, e2 := "zero") keeps its last answer
// aside; restoring it (f1 := 0) gives that answer back, so a question never answered
// is a new question again and its first answer counts as the first.
void VoidQuestion(Bank& dm, Dataset& question);
void RestoreQuestion(Bank& dm, Dataset& question);

// Contents of the answer panel.
struct AnswerPanel {
  bool right = false;
  QString verdict;
  QString yourAnswer;
  QString key;
};
// True/false answers read 对/错 instead of A/B, self-assessed ones 会/不会 instead of 1/0.
AnswerPanel AnswerPanelOf(int page, const QString& answer, const QString& key);
