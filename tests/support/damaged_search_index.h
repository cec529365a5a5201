#pragma once

#include "store/sql_database.h"

// Junk where the word index keeps its lists, written through SQL: every table stays a
// sound table, but a word query finds the lists malformed.
inline void DamageSearchIndex(Database& db) {
  const QString junk = QStringLiteral("x'ffffffffffffffffffffffffffffffff'");
  db.exec(QStringLiteral("update tab_findquestionwords_segdir set root=%1").arg(junk));
  db.exec(QStringLiteral("update tab_findquestionwords_segments set block=%1").arg(junk));
}

// integrity_check finds nothing wrong but the word index: it says "ok" on engines that
// do not look into word indexes (SQLite before 3.44, Debian 12), else names only it.
inline bool OnlyTheSearchIndexIsFoundDamaged(Database& db) {
  for (const QVariantList& row : db.select(QStringLiteral("pragma integrity_check")).rows) {
    const QString finding = row.first().toString();
    if (finding != QLatin1String("ok") && !(finding.contains(QLatin1String("FTS")) && finding.contains(QLatin1String("tab_find"))))
      return false;
  }
  return true;
}
