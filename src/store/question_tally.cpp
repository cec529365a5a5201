#include "store/question_tally.h"

#include <QStringList>
#include <QVector>

#include "store/sql_database.h"

namespace {

const char* const kTallyTable = "create table tab_tally (newleft INTEGER NOT NULL)";

// A question counts as new as today's target has always counted it: 1 or 0.
QString IsNew(const char* row) {
  return QStringLiteral("coalesce((%1.E2 = '' or %1.E2 is null) and %1.f1<>1, 0)").arg(QLatin1String(row));
}

struct TallyTrigger {
  const char* name;
  QString body;  // after the name
};

QVector<TallyTrigger> Triggers() {
  return {
      {"tr_tally_answ_insert",
       QStringLiteral("after insert on tab_answ when %1 begin update tab_tally set newleft=newleft+1; end")
           .arg(IsNew("new"))},
      {"tr_tally_answ_delete",
       QStringLiteral("after delete on tab_answ when %1 begin update tab_tally set newleft=newleft-1; end")
           .arg(IsNew("old"))},
      {"tr_tally_answ_update",
       QStringLiteral("after update of E2, f1 on tab_answ when %1 <> %2 "
                      "begin update tab_tally set newleft=newleft+%1-%2; end")
           .arg(IsNew("new"), IsNew("old"))},
  };
}

QStringList TriggerNames() {
  QStringList names;
  for (const TallyTrigger& trigger : Triggers()) names.append(QLatin1String(trigger.name));
  return names;
}

bool TallyIsCurrent(Database& db) {
  return db.tableExists(QStringLiteral("tab_tally")) && db.triggersExist(TriggerNames()) &&
         db.scalar(QStringLiteral("select count(*) from tab_tally")).toInt() == 1;
}

}  // namespace

void CreateQuestionTally(Database& db) {
  Transaction transaction(db);
  db.exec(QString::fromLatin1(kTallyTable));
  db.exec(QStringLiteral("insert into tab_tally(newleft) select count(*) from tab_answ where %1").arg(IsNew("tab_answ")));
  for (const TallyTrigger& trigger : Triggers())
    db.exec(QStringLiteral("create trigger %1 %2").arg(QLatin1String(trigger.name), trigger.body));
  transaction.commit();
}

void AddQuestionTally(Database& db) {
  if (!db.tableExists(QStringLiteral("tab_answ")) || TallyIsCurrent(db)) return;
  Transaction transaction(db);
  for (const QString& name : TriggerNames()) db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
  db.exec(QStringLiteral("drop table if exists tab_tally"));
  CreateQuestionTally(db);
  transaction.commit();
}

int NewQuestionsLeft(Database& db) { return db.scalar(QStringLiteral("select newleft from tab_tally")).toInt(); }
