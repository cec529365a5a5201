#include "store/schema.h"

#include "store/search_index.h"
#include "store/sql_database.h"

namespace {

// Written in the bank's dialect; translation maps TEXT/MEMO/IMAGE to the engine.
const char* const kChapterTable =
    "create table tab_kmmc (bh INTEGER, C1 TEXT(6) NOT NULL UNIQUE, C1_1 MEMO, C2 TEXT(100), C3 INTEGER, "
    "C4 INTEGER, C6 TEXT(10), C7 TEXT(2), D1 INTEGER, D2 INTEGER, jx IMAGE)";
const char* const kQuestionTable =
    "create table tab_answ (A1 TEXT(20) NOT NULL UNIQUE, A2 TEXT(100), A2_1 SMALLINT, K3 TEXT(12), K4 TEXT(12), "
    "K5 TEXT(12), K6 TEXT(12), K7 TEXT(12), K8 TEXT(12), K9 TEXT(12), K10 TEXT(12), K11 TEXT(12), K12 TEXT(12), "
    "A10 TEXT(6), A13 SMALLINT, A14 MEMO, E1 DATETIME, E2 TEXT(100), E2_1 TEXT(100), E3 SMALLINT, E4 SMALLINT, "
    "F1 SMALLINT, csbs TEXT(2), xx INTEGER, ecount INTEGER)";
const char* const kStemTable = "create table tab_exer (A1 TEXT(20) NOT NULL UNIQUE, A15 IMAGE, jx IMAGE)";
const char* const kSharedStemTable = "create table tab_title (A1 TEXT(16) NOT NULL UNIQUE, A15 IMAGE)";
const char* const kRegulationTable =
    "create table tab_fgmc (bh INTEGER, id TEXT(6) NOT NULL, n TEXT(200), q INTEGER, q1 INTEGER, q2 INTEGER, "
    "q4 INTEGER)";
const char* const kArticleTable =
    "create table tab_rule (id TEXT(6) NOT NULL, ftid TEXT(12) NOT NULL UNIQUE, sn TEXT(100), n IMAGE, "
    "q INTEGER, q1 INTEGER, q2 INTEGER, q4 INTEGER)";
const char* const kLogTable =
    "create table tab_rz (A1 DATETIME NOT NULL UNIQUE, A2 INTEGER, A3 INTEGER, A4 TEXT(10), B1 INTEGER, "
    "B2 INTEGER, D1 TEXT(20))";
const char* const kPlanTable =
    "create table tab_plan (PlanMark INTEGER, PlanAmount INTEGER, PlanTime INTEGER, ExamDate DATETIME, "
    "LeastMark INTEGER, ExamTime INTEGER)";
const char* const kArchiveTable =
    "create table tab_cj (A1 TEXT(20), A3 TEXT(100), A3_1 INTEGER, A6 DOUBLE, D1 DATETIME, D2 TEXT(20), "
    "PaperNo INTEGER)";
const char* const kUpgradeTable = "create table tab_sj (sjbs TEXT(50), cpbs TEXT(50))";
// The last answer of each voided question, given back when the question is restored.
const char* const kVoidedTable = "create table tab_zf (A1 TEXT(20) NOT NULL UNIQUE, E2 TEXT(100))";
// When each question of the wrong set comes back for review.
const char* const kReviewTable =
    "create table tab_review (A1 TEXT(20) NOT NULL UNIQUE, DueDate DATETIME, Interval INTEGER, Lapses INTEGER, "
    "Reps INTEGER, LastDate DATETIME)";
const char* const kReviewIndex = "create index if not exists ix_review_due on tab_review (DueDate)";

const char* const kIndexes[] = {
    "create index if not exists ix_answ_a10 on tab_answ (A10)",
    // Draw groups (one type within one subject), read from the index alone.
    "create index if not exists ix_answ_draw on tab_answ (A13, A10, F1, E3)",
    // Only the answers a practice run has yet to clear, so clearing costs what it clears.
    "create index if not exists ix_answ_e2_1_pending on tab_answ (E2_1) where E2_1 is null or E2_1 <> ''",
    // Today's target counts the new questions, today's first answers and the wrong set
    // after every screen: each from an index of just those rows.
    "create index if not exists ix_answ_new on tab_answ (f1) where E2 = '' or E2 is null",
    "create index if not exists ix_answ_e1 on tab_answ (E1)",
    "create index if not exists ix_answ_wrong on tab_answ (f1) where E4 < 0",
    "create index if not exists ix_fgmc_id on tab_fgmc (id)",
    "create index if not exists ix_fgmc_bh on tab_fgmc (bh)",
    "create index if not exists ix_rule_id on tab_rule (id)",
    "create index if not exists ix_kmmc_bh on tab_kmmc (bh)",
};

void AddReviewTable(Database& db) {
  Transaction transaction(db);
  db.exec(QString::fromLatin1(kReviewTable));
  db.exec(QString::fromLatin1(kReviewIndex));
  transaction.commit();
}

}  // namespace

const QStringList& UpgradeTableNames() {
  static const QStringList names = {QStringLiteral("tab_kmmc"), QStringLiteral("tab_exer"),
                                    QStringLiteral("tab_answ"), QStringLiteral("tab_rule"),
                                    QStringLiteral("tab_fgmc")};
  return names;
}

QString TypeTableName(int paperNo) { return QStringLiteral("tab_tx") + QString::number(paperNo); }

void AddLaterColumns(Database& db) {
  if (db.tableExists(QStringLiteral("tab_cj")) &&
      !db.columnNames(QStringLiteral("tab_cj")).contains(QStringLiteral("PaperNo"), Qt::CaseInsensitive))
    db.exec(QStringLiteral("alter table tab_cj add column PaperNo INTEGER"));
  if (db.tableExists(QStringLiteral("tab_answ")) && !db.tableExists(QStringLiteral("tab_zf")))
    db.exec(QString::fromLatin1(kVoidedTable));
  if (db.tableExists(QStringLiteral("tab_answ")) && !db.tableExists(QStringLiteral("tab_review"))) AddReviewTable(db);
}

void AddLaterIndexes(Database& db) {
  if (!db.tableExists(QStringLiteral("tab_answ"))) return;
  Transaction transaction(db);
  for (const char* statement : kIndexes) db.exec(QString::fromLatin1(statement));
  transaction.commit();
}

void CreateBankSchema(Database& db, bool upgradeOnly) {
  Transaction transaction(db);
  for (const char* statement : {kChapterTable, kStemTable, kQuestionTable, kArticleTable, kRegulationTable,
                                kUpgradeTable})
    db.exec(QString::fromLatin1(statement));
  if (!upgradeOnly) {
    for (const char* statement : {kSharedStemTable, kLogTable, kPlanTable, kArchiveTable, kVoidedTable})
      db.exec(QString::fromLatin1(statement));
    AddReviewTable(db);
    CreateSearchIndex(db);
    for (int n = 1; n <= 5; ++n) {
      db.exec(QStringLiteral("create table %1 (A1 SMALLINT NOT NULL UNIQUE, B1 TEXT(50), B2 INTEGER, B3 INTEGER, "
                             "time DOUBLE)")
                  .arg(TypeTableName(n)));
    }
  }
  for (const char* statement : kIndexes) db.exec(QString::fromLatin1(statement));
  transaction.commit();
}
