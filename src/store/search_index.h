#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "store/sql_database.h"

struct sqlite3;

// Full-text search over question texts (stem with its options, analysis, the learner's
// note) and article texts. The engine's word index knows no Chinese words, so texts
// are indexed as overlapping character pairs (中国人 → 中国 国人 人); triggers on the
// text tables keep the index current in the same transaction as every change.

enum class SearchKind { Question = 1, Article = 2 };

// Words of texts as the index holds them: every run of letters and digits (Chinese
// and Latin alike, letter case and width folded) as overlapping pairs plus the run's
// last character, then each punctuation mark or symbol once as a word of its own;
// blanks separate.
QString SearchWords(const QStringList& texts);

// The index's match expression for what a learner typed: one phrase per blank-separated
// term, every term required; the candidates it finds still need TextHoldsTerms. Only
// letters, digits and the index's own words for symbols reach it, so quotes, operators
// and SQL in the text stay plain text. Empty when nothing searchable.
QString SearchMatchExpression(const QString& query);
// The blank-separated terms of a query, as the hits must contain them.
QStringList SearchTerms(const QString& query);
// Whether a text holds every term (letter case and width folded).
bool TextHoldsTerms(const QString& text, const QStringList& terms);

// Registers qv_plain (rich text → plain text) and qv_words (SearchWords) on a connection.
void RegisterSearchFunctions(sqlite3* db);

// Creates the index tables and their triggers in a bank (inside CreateBankSchema).
void CreateSearchIndex(Database& db);
// Told how far a build of the index is, in percent, as it goes.
using IndexProgress = std::function<void(int percent)>;
// Whether a bank lacks the index, holds one an older version made, or lost the
// triggers that keep it current.
bool SearchIndexNeedsBuilding(Database& db);
// Adds and fills the index where SearchIndexNeedsBuilding (a one-time cost).
void AddSearchIndex(Database& db, const IndexProgress& progress = {});
// Drops the index tables and their triggers and makes them again from the texts, in
// one transaction: a damaged index is given up whole, never read. Throws SqlError and
// leaves the index as it was when that fails.
void RebuildSearchIndex(Database& db, const IndexProgress& progress = {});

// Rows appended in bulk (an upgrade merged, questions imported) are indexed in one
// pass after them instead of row by row by the triggers, inside the caller's
// transaction: the triggers are set aside when it is made and made again by finish().
// A transaction rolled back without finish() gives the triggers back with the rows.
// Only rows appended are indexed: nothing else may change the texts meanwhile.
class BulkTextAppend {
 public:
  explicit BulkTextAppend(Database& db);
  BulkTextAppend(const BulkTextAppend&) = delete;
  BulkTextAppend& operator=(const BulkTextAppend&) = delete;
  void finish();

 private:
  Database& db_;
  qint64 exerEnd_;
  qint64 answEnd_;
  qint64 ruleEnd_;
};

struct SearchHit {
  SearchKind kind = SearchKind::Question;
  QString ref;       // question id or article id
  QString place;     // chapter code of a question, regulation id of an article
  QString placeName; // the chapter's or the regulation's name
  QString text;      // the plain text searched: stem, analysis and note, or title and text
};

struct SearchResult {
  QVector<SearchHit> hits;
  bool searchable = true;  // false when the query held nothing but blanks or controls
  bool truncated = false;  // more hits than the limit
  bool indexRebuilt = false;  // the index was found damaged and made again before these hits
};

// The index was found damaged and making it again failed too; the engine's code is the
// rebuild's.
class SearchIndexDamaged : public SqlError {
 public:
  using SqlError::SqlError;
};

// Hits of one kind in bank order; voided questions are left out. An index the engine
// finds damaged is rebuilt (RebuildSearchIndex) and searched again; when the rebuild
// fails, SearchIndexDamaged. Any other refusal is thrown as it came.
SearchResult SearchBank(Database& db, const QString& query, SearchKind kind, int limit = 200);

// A short piece of a hit's text around its first match, as rich text with every term
// marked; the text itself is escaped, so markup in a question shows as written.
QString HitExcerptHtml(const QString& text, const QStringList& terms, int context = 36);
