#pragma once

#include <string>
#include <vector>

#include "store/sql_database.h"

// Every row of every table, in storage order, as text: two banks with equal
// snapshots hold the same content (and a failed comparison prints readable rows).
inline std::vector<std::string> BankSnapshot(Database& db, bool withSearchIndex = true) {
  std::vector<std::string> lines;
  for (const QString& table : db.tableNames()) {
    if (!withSearchIndex && table.startsWith(QLatin1String("tab_find"))) continue;
    const QueryResult rows =
        db.select(QStringLiteral("select * from %1 order by rowid").arg(QuoteSqlIdentifier(table)));
    for (const QVariantList& row : rows.rows) {
      QStringList cells{table};
      for (const QVariant& cell : row) cells.append(cell.isNull() ? QStringLiteral("<null>") : cell.toString());
      lines.push_back(cells.join(QLatin1Char('|')).toStdString());
    }
  }
  return lines;
}

// The rows a learner and the bank's content are made of; the search index is made
// from them and may be laid out otherwise after a rebuild.
inline std::vector<std::string> BankDataSnapshot(Database& db) { return BankSnapshot(db, false); }
