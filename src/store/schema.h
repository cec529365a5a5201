#pragma once

#include <QString>
#include <QStringList>

class Database;

// Tables an upgrade file carries, in merge order; their columns must stand in the
// same order in the bank and in every upgrade file.
const QStringList& UpgradeTableNames();

// Creates every table of a bank (or, with upgradeOnly, of an upgrade file) in a new,
// empty database. Text columns compare without letter case.
void CreateBankSchema(Database& db, bool upgradeOnly = false);

// Adds what banks made by earlier versions lack: the paper number of an archived paper
// (tab_cj PaperNo), the answers of voided questions (tab_zf) and the review schedule
// (tab_review).
void AddLaterColumns(Database& db);
// Adds the indexes a bank made by an earlier version lacks (a one-time cost).
void AddLaterIndexes(Database& db);

// Name of the question-type table of a paper number: "tab_tx" + n.
QString TypeTableName(int paperNo);
