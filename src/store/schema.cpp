#include "store/schema.h"

#include <QRegularExpression>

#include <algorithm>

#include "store/question_tally.h"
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
// Today's target counts the reviews done today: only today's rows.
const char* const kReviewDayIndex = "create index if not exists ix_review_last on tab_review (LastDate)";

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
    // The pass estimate's record of each draw group, read from the index alone: only
    // the questions answered, with what it compares.
    "create index if not exists ix_answ_answered on tab_answ (A13, A10, f1, E2, A2) where E2 <> ''",
    "create index if not exists ix_fgmc_id on tab_fgmc (id)",
    "create index if not exists ix_fgmc_bh on tab_fgmc (bh)",
    "create index if not exists ix_rule_id on tab_rule (id)",
    "create index if not exists ix_kmmc_bh on tab_kmmc (bh)",
};

// Tables made from the others (the search index, the tally of new questions): never
// copied from a file, made again from the rows instead.
bool IsDerivedTable(const QString& name) {
  return name.startsWith(QLatin1String("tab_find"), Qt::CaseInsensitive) ||
         name.compare(QLatin1String("tab_tally"), Qt::CaseInsensitive) == 0;
}

// Tables later versions added; a bank or backup without them is an older one.
bool IsLaterTable(const QString& name) {
  return IsDerivedTable(name) || name.compare(QLatin1String("tab_zf"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("tab_review"), Qt::CaseInsensitive) == 0;
}

void CreateBankTables(Database& db, bool upgradeOnly) {
  for (const char* statement : {kChapterTable, kStemTable, kQuestionTable, kArticleTable, kRegulationTable,
                                kUpgradeTable})
    db.exec(QString::fromLatin1(statement));
  if (upgradeOnly) return;
  for (const char* statement : {kSharedStemTable, kLogTable, kPlanTable, kArchiveTable, kVoidedTable, kReviewTable,
                                kReviewIndex, kReviewDayIndex})
    db.exec(QString::fromLatin1(statement));
  for (int n = 1; n <= 5; ++n) {
    db.exec(QStringLiteral("create table %1 (A1 SMALLINT NOT NULL UNIQUE, B1 TEXT(50), B2 INTEGER, B3 INTEGER, "
                           "time DOUBLE)")
                .arg(TypeTableName(n)));
  }
}

// The tables and their indexes, all or none.
void CreateTablesAndIndexes(Database& db, bool upgradeOnly) {
  Transaction transaction(db);
  CreateBankTables(db, upgradeOnly);
  for (const char* statement : kIndexes) db.exec(QString::fromLatin1(statement));
  transaction.commit();
}

SchemaObjectType TypeOf(const QString& type) {
  if (type == QLatin1String("index")) return SchemaObjectType::Index;
  if (type == QLatin1String("trigger")) return SchemaObjectType::Trigger;
  if (type == QLatin1String("view")) return SchemaObjectType::View;
  return SchemaObjectType::Table;
}

QVector<SchemaObject> ObjectsOf(Database& db, const QString& schema) {
  QVector<SchemaObject> objects;
  const QueryResult rows = db.select(
      QStringLiteral("select type, name, tbl_name, sql from %1.sqlite_master where sql is not null")
          .arg(QuoteSqlIdentifier(schema)));
  for (const QVariantList& row : rows.rows)
    objects.append({TypeOf(row.at(0).toString()), row.at(1).toString(), row.at(2).toString(), row.at(3).toString()});
  return objects;
}

}  // namespace

QVector<TableColumn> TableColumns(Database& db, const QString& schema, const QString& table) {
  QVector<TableColumn> columns;
  // The names are the program's own (its tables, its schema names), never a file's.
  const QueryResult rows = db.select(
      QStringLiteral("pragma %1.table_info(%2)").arg(QuoteSqlIdentifier(schema), QuoteSqlIdentifier(table)));
  for (const QVariantList& row : rows.rows)
    columns.append({row.at(1).toString(), row.at(2).toString(), row.at(3).toInt() != 0});
  return columns;
}

namespace {

BankSchema ReadReferenceSchema() {
  Database empty;
  if (!empty.create(QStringLiteral(":memory:"), {})) throw SqlError(QStringLiteral("no database in memory"));
  CreateBankSchema(empty);
  BankSchema schema;
  schema.objects = ObjectsOf(empty, QStringLiteral("main"));
  for (const SchemaObject& object : std::as_const(schema.objects))
    if (object.type == SchemaObjectType::Table)
      schema.columns.insert(object.name.toLower(), TableColumns(empty, QStringLiteral("main"), object.name));
  return schema;
}

bool HasColumn(const QVector<TableColumn>& columns, const QString& name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const TableColumn& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
}

bool IsVirtualTable(const SchemaObject& object) {
  return object.sql.trimmed().startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive);
}

const SchemaObject* FindObject(const QVector<SchemaObject>& objects, const QString& name) {
  for (const SchemaObject& object : objects)
    if (object.name.compare(name, Qt::CaseInsensitive) == 0) return &object;
  return nullptr;
}

bool IsReferenceObject(const SchemaObject& object) {
  const SchemaObject* own = FindObject(ReferenceSchema().objects, object.name);
  return own && own->type == object.type && own->sql == object.sql;
}

// Code and lists no version of the program made: a trigger runs statements of the
// file's making with every answer, a foreign index can refuse the program's writes.
void DropForeignObjects(Database& db) {
  for (const SchemaObject& object : ObjectsOf(db, QStringLiteral("main"))) {
    if (object.type == SchemaObjectType::Table || IsReferenceObject(object)) continue;
    const char* kind = object.type == SchemaObjectType::Trigger ? "trigger"
                       : object.type == SchemaObjectType::View  ? "view"
                                                                 : "index";
    db.exec(QStringLiteral("drop %1 if exists %2").arg(QLatin1String(kind), QuoteSqlIdentifier(object.name)));
  }
}

// The declared type as the reference bank has it, with its letter-case-blind comparison.
QString ColumnDefinition(const TableColumn& column) {
  QString definition = QuoteSqlIdentifier(column.name) + QLatin1Char(' ') + column.type;
  if (column.type.startsWith(QLatin1String("TEXT"), Qt::CaseInsensitive)) definition += QLatin1String(" COLLATE NOCASE");
  return definition;
}

void AddMissingColumns(Database& db, const QString& table) {
  const QVector<TableColumn> present = TableColumns(db, QStringLiteral("main"), table);
  for (const TableColumn& column : ReferenceSchema().columns.value(table.toLower())) {
    if (!HasColumn(present, column.name))
      db.execNative(
          QStringLiteral("alter table %1 add column %2").arg(QuoteSqlIdentifier(table), ColumnDefinition(column)));
  }
}

// The reference's own statement of each table, index and trigger the bank lacks.
void AddMissingObjects(Database& db, SchemaObjectType type) {
  const QVector<SchemaObject> present = ObjectsOf(db, QStringLiteral("main"));
  for (const SchemaObject& object : ReferenceSchema().objects) {
    if (object.type != type || FindObject(present, object.name)) continue;
    // Derived tables are made and filled together with their triggers (AddDerivedTables).
    if (type == SchemaObjectType::Table && IsDerivedTable(object.name)) continue;
    db.execNative(object.sql);
  }
}

}  // namespace

const QStringList& UpgradeTableNames() {
  static const QStringList names = {QStringLiteral("tab_kmmc"), QStringLiteral("tab_exer"),
                                    QStringLiteral("tab_answ"), QStringLiteral("tab_rule"),
                                    QStringLiteral("tab_fgmc")};
  return names;
}

QString TypeTableName(int paperNo) { return QStringLiteral("tab_tx") + QString::number(paperNo); }

const BankSchema& ReferenceSchema() {
  static const BankSchema schema = ReadReferenceSchema();
  return schema;
}

const QStringList& BankDataTableNames() {
  static const QStringList names = [] {
    QStringList tables;
    for (const SchemaObject& object : ReferenceSchema().objects)
      if (object.type == SchemaObjectType::Table && !IsDerivedTable(object.name)) tables.append(object.name);
    return tables;
  }();
  return names;
}

bool IsPaperTableName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^tab_exam[0-9]{1,9}$"));
  return pattern.match(name).hasMatch();
}

QStringList PaperTableNames(Database& db, const QString& schema) {
  QStringList names;
  for (const SchemaObject& object : ObjectsOf(db, schema))
    if (object.type == SchemaObjectType::Table && !IsVirtualTable(object) && IsPaperTableName(object.name))
      names.append(object.name);
  return names;
}

QString PaperTableStatement(const QString& tableName) {
  return QStringLiteral("CREATE TABLE ") + tableName +
         QStringLiteral(" (A1 TEXT(20) NOT NULL PRIMARY KEY,A2 TEXT(100),A2_1 SMALLINT,") +
         QStringLiteral("K3 TEXT(12),K4 TEXT(12),K5 TEXT(12),K6 TEXT(12),K7 TEXT(12),K8 TEXT(12),K9 TEXT(12),"
                        "K10 TEXT(12),K11 TEXT(12),K12 TEXT(12)") +
         QStringLiteral(",A10 TEXT(6),A13 SMALLINT,A14 MEMO,E1 DATETIME,E2 TEXT(100),") +
         QStringLiteral("E2_1 TEXT(100),E3 SMALLINT,E4 SMALLINT,jx IMAGE,csbs TEXT(2),") + QStringLiteral("F1 SMALLINT)");
}

QString BankSchemaProblem(Database& db, const QString& schema) {
  const QVector<SchemaObject> present = ObjectsOf(db, schema);
  for (const QString& table : BankDataTableNames()) {
    const SchemaObject* found = FindObject(present, table);
    if (!found) {
      if (IsLaterTable(table)) continue;
      return QStringLiteral("缺少数据表 %1").arg(table);
    }
    if (found->type != SchemaObjectType::Table || IsVirtualTable(*found))
      return QStringLiteral("%1 不是普通的数据表").arg(table);
    const QVector<TableColumn> columns = TableColumns(db, schema, table);
    for (const TableColumn& column : ReferenceSchema().columns.value(table.toLower())) {
      // A later column is added on opening; a key column cannot be.
      if (column.notNull && !HasColumn(columns, column.name)) return QStringLiteral("数据表 %1 缺少列 %2").arg(table, column.name);
    }
  }
  return {};
}

void BringBankToSchema(Database& db, const IndexProgress& progress) {
  Transaction transaction(db);
  DropForeignObjects(db);
  AddMissingObjects(db, SchemaObjectType::Table);
  for (const QString& table : BankDataTableNames()) AddMissingColumns(db, table);
  AddDerivedTables(db, progress);
  AddMissingObjects(db, SchemaObjectType::Index);
  AddMissingObjects(db, SchemaObjectType::Trigger);
  transaction.commit();
}

void CreateBankSchema(Database& db, bool upgradeOnly) {
  Transaction transaction(db);
  CreateTablesAndIndexes(db, upgradeOnly);
  if (!upgradeOnly) {
    CreateSearchIndex(db);
    CreateQuestionTally(db);
  }
  transaction.commit();
}

void CreateBankSchemaWithoutDerivedTables(Database& db) { CreateTablesAndIndexes(db, false); }

void AddDerivedTables(Database& db, const IndexProgress& progress) {
  AddSearchIndex(db, progress);
  AddQuestionTally(db);
}
