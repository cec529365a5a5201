#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

#include "authoring/import_file.h"
#include "authoring/question_authoring.h"

class Database;

// The template: UTF-8 with a byte-order mark, the header and one example row, marked
// as such, in a last-level chapter of the bank and a single-choice type of its subject.
QByteArray ImportTemplateCsv(Database& db);

enum class ImportVerdict { Ready, Faulty, Duplicate, Example };

// A row with what the import will do with it.
struct ImportCandidate {
  ImportRow row;
  QString chapterCode;  // as the import reads the cell: 10203 typed as a number is 010203
  ImportVerdict verdict = ImportVerdict::Faulty;
  QString verdictText;  // "可导入" or why not
  NewQuestion question;  // filled when ready
  int optionCount = 0;
};

struct ImportPlan {
  QVector<ImportCandidate> rows;
  int readyCount() const;
  int faultyCount() const;
  int duplicateCount() const;
  // "可导入 N 道，有误 M 行，重复 K 行"
  QString summary() const;
};

// Checks every row against the bank: its chapter (a last-level one), the type tables
// of the papers that chapter's subject belongs to, the articles, the questions
// already in each chapter and the numbers left for the learner's own questions.
ImportPlan PlanImport(Database& db, const QVector<ImportRow>& rows);

// Stores the ready rows as question entry stores one question, all in one
// transaction, numbering them on from the bank's last own question. On any error
// nothing is kept and the error is thrown. Returns the number stored.
int ImportQuestions(Database& db, const ImportPlan& plan);
