#include "store/question_tally.h"

#include <QStringList>

#include "store/sql_database.h"

namespace {

const char* const kTallyTable = "create table tab_tally (newleft INTEGER NOT NULL)";

// A question counts as new as today's target has always counted it.
QString IsNew(const char* row) {
  return QStringLiteral("coalesce((%1.E2 = '' or %1.E2 is null) and %1.f1<>1, 0)").arg(QLatin1String(row));
}

QStringList TriggerStatements() {
  return {
      QStringLiteral("create trigger tr_tally_answ_insert after insert on tab_answ when %1 "
                     "begin update tab_tally set newleft=newleft+1; end")
          .arg(IsNew("new")),
      QStringLiteral("create trigger tr_tally_answ_delete after delete on tab_answ when %1 "
                     "begin update tab_tally set newleft=newleft-1; end")
          .arg(IsNew("old")),
      QStringLiteral("create trigger tr_tally_answ_update after update of E2, f1 on tab_answ when %1 <> %2 "
                     "begin update tab_tally set newleft=newleft+%1-%2; end")
          .arg(IsNew("new"), IsNew("old")),
  };
}

constexpr int kTriggerCount = 3;

bool TallyIsCurrent(Database& db) {
  if (!db.tableExists(QStringLiteral("tab_tally"))) return false;
  const int triggers =
      db.scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and name like 'tr_tally_%'"))
          .toInt();
  const int rows = db.scalar(QStringLiteral("select count(*) from tab_tally")).toInt();
  return triggers == kTriggerCount && rows == 1;
}

}  // namespace

void CreateQuestionTally(Database& db) {
  Transaction transaction(db);
  db.exec(QString::fromLatin1(kTallyTable));
  db.exec(QStringLiteral("insert into tab_tally(newleft) select count(*) from tab_answ where "
                         "(E2 = '' or E2 is null) and f1<>1"));
  for (const QString& statement : TriggerStatements()) db.exec(statement);
  transaction.commit();
}

void AddQuestionTally(Database& db) {
  if (!db.tableExists(QStringLiteral("tab_answ")) || TallyIsCurrent(db)) return;
  Transaction transaction(db);
  for (const char* trigger : {"tr_tally_answ_insert", "tr_tally_answ_delete", "tr_tally_answ_update"})
    db.exec(QStringLiteral("drop trigger if exists %1").arg(QLatin1String(trigger)));
  db.exec(QStringLiteral("drop table if exists tab_tally"));
  CreateQuestionTally(db);
  transaction.commit();
}

int NewQuestionsLeft(Database& db) { return db.scalar(QStringLiteral("select newleft from tab_tally")).toInt(); }
