#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "store/search_index.h"

class Database;

// Tables an upgrade file carries, in merge order; their columns must stand in the
// same order in the bank and in every upgrade file.
const QStringList& UpgradeTableNames();

// Creates every table of a bank (or, with upgradeOnly, of an upgrade file) in a new,
// empty database. Text columns compare without letter case.
void CreateBankSchema(Database& db, bool upgradeOnly = false);

// A bank without the tables made from its rows (search index, tally of new questions),
// which are then filled in one pass (AddDerivedTables) after the rows are in: faster
// than their triggers row by row.
void CreateBankSchemaWithoutDerivedTables(Database& db);
// Makes the tables made from the rows where a bank lacks them or they no longer follow
// the rows; a search index being built says how far it is through progress.
void AddDerivedTables(Database& db, const IndexProgress& progress = {});

enum class SchemaObjectType { Table, Index, Trigger, View };

struct SchemaObject {
  SchemaObjectType type = SchemaObjectType::Table;
  QString name;
  QString table;
  QString sql;
};

struct TableColumn {
  QString name;
  QString type;
  bool notNull = false;
};

// The columns of a table of the program in the main or an attached schema; none when
// the schema lacks it.
QVector<TableColumn> TableColumns(Database& db, const QString& schema, const QString& table);

// The program's own schema, read once from an empty bank made in memory.
struct BankSchema {
  QVector<SchemaObject> objects;
  QHash<QString, QVector<TableColumn>> columns;  // by lower-case table name
};
const BankSchema& ReferenceSchema();

// Every table of a bank that holds rows of its own (the search index's are made from them).
const QStringList& BankDataTableNames();

// Every archived mock paper keeps its questions and answers in a table of its own:
// "tab_exam" followed by digits, the names the program gives.
bool IsPaperTableName(const QString& name);
// The plain tables of a schema under paper table names.
QStringList PaperTableNames(Database& db, const QString& schema);
// The statement that creates a paper table.
QString PaperTableStatement(const QString& tableName);

// Why a database (the main one, or an attached schema) cannot serve as a bank: a table
// missing or standing as a view, a key column missing; empty when it can. Tables and
// columns that later versions added may be missing: opening adds them.
QString BankSchemaProblem(Database& db, const QString& schema = QStringLiteral("main"));

// Brings an opened bank to the program's schema in one transaction: drops triggers,
// views and indexes no version of the program made, and adds the tables, columns,
// indexes, triggers and search index that earlier versions lack; a search index
// being built says how far it is through progress.
void BringBankToSchema(Database& db, const IndexProgress& progress = {});

// Name of the question-type table of a paper number: "tab_tx" + n.
QString TypeTableName(int paperNo);
