#pragma once

#include "store/sql_database.h"

// Junk where the word index keeps its lists, written through SQL: every table stays a
// sound table, so the bank passes integrity_check, but a word query finds the lists
// malformed.
inline void DamageSearchIndex(Database& db) {
  const QString junk = QStringLiteral("x'ffffffffffffffffffffffffffffffff'");
  db.exec(QStringLiteral("update tab_find_segdir set root=%1").arg(junk));
  db.exec(QStringLiteral("update tab_find_segments set block=%1").arg(junk));
}
