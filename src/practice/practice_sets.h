#pragma once

#include <QString>
#include <QStringList>

class Bank;
class QWidget;

// How a practice run on a set ended.
enum class PracticeRun { Empty, Practised, NotStarted };

// Every practice set's statement up to its condition: the columns the practice screen reads.
QString PracticeSetSelect();
// The questions of a list of ids, `first` ahead of the others.
QString QuestionListStatement(const QStringList& ids, const QString& first);

// The practice screen on a statement's set. A run the bank refuses to start (the
// clearing of the last run's answers) says so and shows nothing; the bank keeps what
// it held. Nothing the bank throws leaves here. A hint replaces the chapter's on the
// hint board meanwhile.
PracticeRun ShowPracticeSet(Bank& dm, QWidget* parent, const QString& statement, const QString& hint = {});
