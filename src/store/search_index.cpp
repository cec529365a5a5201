#include "store/search_index.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>

#include <algorithm>
#include <future>

#include "store/bank_trouble.h"
#include "store/sql_database.h"
#include "toolkit/logging.h"
#include "toolkit/rtf_codec.h"

namespace {

// Letters and digits of every script are the text's words; punctuation and symbols
// are kept apart, each as a token of its own; blanks, controls and private-use
// characters are nothing.
enum class CharClass { Separator, Symbol, Letter };

CharClass ClassOf(char32_t c) {
  if (QChar::isLetterOrNumber(c)) return CharClass::Letter;
  if (QChar::isPunct(c) || QChar::isSymbol(c) || QChar::isMark(c)) return CharClass::Symbol;
  return CharClass::Separator;
}

// Full-width letters and digits become ordinary ones, letter case is folded.
QString Folded(const QString& text) {
  return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// The index's word for a symbol: a private-use mark no text's word holds, then the code
// point, so `%` never meets the engine's own syntax and no letter run can look like it.
QString SymbolToken(char32_t c) { return QChar(0xE000) + QString::number(c, 16); }

struct Token {
  QString text;
  bool prefix = false;
};

struct Run {
  QVector<char32_t> chars;
  bool closed = false;  // a symbol or blank follows it
};

struct Pieces {
  QVector<Run> runs;
  QVector<char32_t> symbols;  // each once, in order of appearance
};

Pieces PiecesOf(const QString& folded) {
  Pieces pieces;
  bool inRun = false;
  for (const char32_t c : folded.toUcs4()) {
    const CharClass kind = ClassOf(c);
    if (kind == CharClass::Letter) {
      if (!inRun) pieces.runs.append(Run{});
      pieces.runs.last().chars.append(c);
      inRun = true;
      continue;
    }
    if (inRun) pieces.runs.last().closed = true;
    inRun = false;
    if (kind == CharClass::Symbol && !pieces.symbols.contains(c)) pieces.symbols.append(c);
  }
  return pieces;
}

QString Chars(const QVector<char32_t>& chars, qsizetype from, qsizetype count) {
  return QString::fromUcs4(chars.constData() + from, count);
}

void AppendChar(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(char16_t(c));
  }
}

// A word of the stored words: they are written straight into one text, blank-separated,
// since every question's texts pass here when an index is built.
void AppendWord(QString& out, const QVector<char32_t>& chars, qsizetype from, qsizetype count) {
  if (!out.isEmpty()) out += QLatin1Char(' ');
  for (qsizetype i = from; i < from + count; ++i) AppendChar(out, chars.at(i));
}

// A stored run: every pair and the last character. A single character is then found
// as the start of some word, and a run's end is a word of its own, so a phrase typed
// across punctuation finds the same words in the same order.
void AppendIndexWords(const Run& run, QString& out) {
  for (qsizetype i = 0; i + 1 < run.chars.size(); ++i) AppendWord(out, run.chars, i, 2);
  AppendWord(out, run.chars, run.chars.size() - 1, 1);
}

// A query's run: its pairs; where the query goes on past it (a symbol follows), the
// stored run ends there too, so its last character is a word; where the query ends,
// the stored text may go on, so a lone character is a prefix.
void AppendQueryTokens(const Run& run, QVector<Token>& out) {
  const qsizetype size = run.chars.size();
  for (qsizetype i = 0; i + 1 < size; ++i) out.append(Token{Chars(run.chars, i, 2), false});
  if (run.closed || size == 1) out.append(Token{Chars(run.chars, size - 1, 1), !run.closed});
}

QString Quoted(const QStringList& words) { return QLatin1Char('"') + words.join(QLatin1Char(' ')) + QLatin1Char('"'); }

// One term as the index can look for it: its letters as one phrase; its symbols only
// where the letters hold no pair (a lone `%` or `0%`): symbols as common as a comma
// would cost more than they narrow.
QString TermExpression(const QString& term) {
  const Pieces pieces = PiecesOf(Folded(term));
  QVector<Token> tokens;
  for (const Run& run : pieces.runs) AppendQueryTokens(run, tokens);
  QStringList parts;
  if (!tokens.isEmpty()) {
    QStringList words;
    for (const Token& token : tokens) words.append(token.prefix ? token.text + QLatin1Char('*') : token.text);
    parts.append(Quoted(words));
  }
  const bool holdsPair = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.text.size() > 1; });
  if (!holdsPair)
    for (const char32_t symbol : pieces.symbols) parts.append(Quoted({SymbolToken(symbol)}));
  return parts.join(QLatin1Char(' '));
}

QByteArray ValueBytes(sqlite3_value* value) {
  const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
  return QByteArray(data, sqlite3_value_bytes(value));
}

QString ValueText(sqlite3_value* value) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

void ResultText(sqlite3_context* context, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(context, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqlPlain(sqlite3_context* context, int, sqlite3_value** args) {
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return sqlite3_result_null(context);
  ResultText(context, RtfToPlainText(ValueBytes(args[0])));
}

void SqlWords(sqlite3_context* context, int count, sqlite3_value** args) {
  QStringList texts;
  for (int i = 0; i < count; ++i)
    if (sqlite3_value_type(args[i]) != SQLITE_NULL) texts.append(ValueText(args[i]));
  ResultText(context, SearchWords(texts));
}

const char* const kTextTable =
    "create table tab_findtext (docid INTEGER PRIMARY KEY, kind INTEGER NOT NULL, ref TEXT COLLATE NOCASE NOT NULL, "
    "stem TEXT, analysis TEXT, note TEXT)";
// By ref first: the kind alone is no way into the texts (a kind holds nearly every row).
const char* const kTextIndex = "create unique index ix_findtext_ref on tab_findtext (ref, kind)";
// Words of each kind in a table of their own, so a phrase only the other kind holds
// costs nothing. Words were once cut otherwise, and both kinds once shared one table
// (tab_find, then tab_findwords); their names tell an older index from this one,
// which is made anew in their place.
const char* const kQuestionWordTable = "tab_findquestionwords";
const char* const kArticleWordTable = "tab_findarticlewords";
const char* const kRetiredWordTables[] = {"tab_find", "tab_findwords"};

QString WordTable(SearchKind kind) {
  return QLatin1String(kind == SearchKind::Question ? kQuestionWordTable : kArticleWordTable);
}

// The index row of (kind, ref) made again from its texts.
QString RefreshSteps(SearchKind kind, const QString& ref) {
  const QString row = QStringLiteral("kind=%1 and ref=%2").arg(static_cast<int>(kind)).arg(ref);
  return QStringLiteral(
             "delete from %2 where docid=(select docid from tab_findtext where %1); "
             "insert into %2(docid, words) select docid, qv_words(stem, analysis, note) from tab_findtext "
             "where %1;")
      .arg(row, WordTable(kind));
}

QString ForgetSteps(SearchKind kind, const QString& ref) {
  const QString row = QStringLiteral("kind=%1 and ref=%2").arg(static_cast<int>(kind)).arg(ref);
  return QStringLiteral(
             "delete from %2 where docid=(select docid from tab_findtext where %1); "
             "delete from tab_findtext where %1;")
      .arg(row, WordTable(kind));
}

QString SetSteps(SearchKind kind, const QString& ref, const QString& assignments) {
  return QStringLiteral("insert or ignore into tab_findtext(kind, ref) values(%1, %2); "
                        "update tab_findtext set %3 where kind=%1 and ref=%2; ")
             .arg(static_cast<int>(kind))
             .arg(ref, assignments) +
         RefreshSteps(kind, ref);
}

struct TriggerText {
  const char* name;
  const char* event;
  QString body;
};

QVector<TriggerText> Triggers() {
  const SearchKind question = SearchKind::Question;
  const SearchKind article = SearchKind::Article;
  const QString exerTexts = QStringLiteral("stem=qv_plain(new.A15), analysis=qv_plain(new.jx)");
  const QString note = QStringLiteral("note=new.A14");
  const QString articleTexts = QStringLiteral("stem=new.sn, analysis=qv_plain(new.n)");
  const QString newId = QStringLiteral("new.A1");
  return {
      {"tr_find_exer_insert", "after insert on tab_exer", SetSteps(question, newId, exerTexts)},
      {"tr_find_exer_update", "after update of A15, jx on tab_exer", SetSteps(question, newId, exerTexts)},
      {"tr_find_answ_insert", "after insert on tab_answ when new.A14 <> ''", SetSteps(question, newId, note)},
      {"tr_find_answ_note", "after update of A14 on tab_answ when old.A14 is not new.A14",
       SetSteps(question, newId, note)},
      {"tr_find_answ_delete", "after delete on tab_answ", ForgetSteps(question, QStringLiteral("old.A1"))},
      {"tr_find_rule_insert", "after insert on tab_rule", SetSteps(article, QStringLiteral("new.ftid"), articleTexts)},
      {"tr_find_rule_update", "after update of ftid, sn, n on tab_rule",
       ForgetSteps(article, QStringLiteral("old.ftid")) + SetSteps(article, QStringLiteral("new.ftid"), articleTexts)},
      {"tr_find_rule_delete", "after delete on tab_rule", ForgetSteps(article, QStringLiteral("old.ftid"))},
  };
}

void CreateSearchTriggers(Database& db) {
  for (const TriggerText& trigger : Triggers())
    db.exec(QStringLiteral("create trigger %1 %2 begin %3 end")
                .arg(QLatin1String(trigger.name), QLatin1String(trigger.event), trigger.body));
}

QStringList SearchTriggerNames() {
  QStringList names;
  for (const TriggerText& trigger : Triggers()) names.append(QLatin1String(trigger.name));
  return names;
}

void DropSearchTriggers(Database& db) {
  for (const QString& name : SearchTriggerNames()) db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
}

// Where the index's rows come from: each source reads (ref, stem, analysis, note) from
// one table in slices of its row ids (?1 <= rowid < ?2).
// Where each source's rows start: the whole tables for a build, the rows appended for a bulk append.
struct SourceStarts {
  qint64 exer = 0;
  qint64 answ = 0;
  qint64 rule = 0;
};

struct TextSource {
  SearchKind kind;
  const char* table;
  qint64 SourceStarts::*start;
  bool stemIsRich;
  const char* statement;
};

const TextSource kTextSources[] = {
    {SearchKind::Question, "tab_exer", &SourceStarts::exer, true,
     "select e.A1, e.A15, e.jx, (select a.A14 from tab_answ a where a.A1=e.A1 and a.A14 <> '') from tab_exer e "
     "where e.rowid >= ?1 and e.rowid < ?2"},
    // A noted question may have no texts of its own; one that has is written again with its note.
    {SearchKind::Question, "tab_answ", &SourceStarts::answ, true,
     "select a.A1, e.A15, e.jx, a.A14 from tab_answ a left join tab_exer e on e.A1=a.A1 "
     "where a.A14 <> '' and a.rowid >= ?1 and a.rowid < ?2"},
    {SearchKind::Article, "tab_rule", &SourceStarts::rule, false,
     "select ftid, sn, n, null from tab_rule where rowid >= ?1 and rowid < ?2"},
};
constexpr qint64 kFillSlice = 4096;

struct RowIdSpan {
  qint64 first = 0;
  qint64 last = -1;
  qint64 slices() const { return last < first ? 0 : (last - first) / kFillSlice + 1; }
};

// The table's row ids from `from` on.
RowIdSpan SpanOf(Database& db, const char* table, qint64 from) {
  const QueryResult rows = db.select(
      QStringLiteral("select min(rowid), max(rowid) from %1 where rowid >= ?").arg(QLatin1String(table)), {from});
  const QVariantList& row = rows.rows.first();
  if (row.at(0).isNull()) return {};
  return {row.at(0).toLongLong(), row.at(1).toLongLong()};
}

// A row of the text index as it is written: plain texts and their words.
struct IndexedText {
  QVariant ref;
  QVariant stem;
  QVariant analysis;
  QVariant note;
  QString words;
};

QVariant PlainOf(const QVariant& rich) {
  return rich.isNull() ? QVariant() : QVariant(RtfToPlainText(rich.toByteArray()));
}

// Runs off the connection's thread: it touches nothing but its rows.
QVector<IndexedText> IndexedTexts(const QVector<QVariantList>& rows, bool stemIsRich) {
  QVector<IndexedText> texts;
  texts.reserve(rows.size());
  for (const QVariantList& row : rows) {
    IndexedText text{row.at(0), stemIsRich ? PlainOf(row.at(1)) : row.at(1), PlainOf(row.at(2)), row.at(3), {}};
    QStringList parts;
    for (const QVariant* part : {&text.stem, &text.analysis, &text.note})
      if (!part->isNull()) parts.append(part->toString());
    text.words = SearchWords(parts);
    texts.append(std::move(text));
  }
  return texts;
}

// A new row with its words, or the row the text already had (its note, its earlier
// texts) made again with its words.
class TextWriter {
 public:
  TextWriter(Database& db, SearchKind kind)
      : db_(db),
        kind_(static_cast<int>(kind)),
        insertWords_(QStringLiteral("insert into %1(docid, words) values(?, ?)").arg(WordTable(kind))),
        forgetWords_(QStringLiteral("delete from %1 where docid=?").arg(WordTable(kind))) {}

  void write(const IndexedText& text) {
    const SqlArgs row = {kind_, text.ref, text.stem, text.analysis, text.note};
    db_.exec(QStringLiteral("insert or ignore into tab_findtext(kind, ref, stem, analysis, note) values(?, ?, ?, ?, ?)"),
             row);
    qint64 docid = db_.lastInsertRowId();
    if (db_.changes() == 0) {
      db_.exec(QStringLiteral("update tab_findtext set stem=?3, analysis=?4, note=?5 where kind=?1 and ref=?2"), row);
      docid = db_.scalar(QStringLiteral("select docid from tab_findtext where kind=? and ref=?"), {kind_, text.ref})
                  .toLongLong();
      db_.exec(forgetWords_, {docid});
    }
    db_.exec(insertWords_, {docid, text.words});
  }

 private:
  Database& db_;
  int kind_;
  QString insertWords_;
  QString forgetWords_;
};

// Indexes the sources' rows from their starts. Texts are made plain and cut into words
// on another thread while the slice before them is written: the two halves of the work
// then share the machine's cores.
void IndexRows(Database& db, const SourceStarts& starts, const IndexProgress& progress) {
  if (progress) progress(0);
  QVector<RowIdSpan> spans;
  qint64 total = 0;
  for (const TextSource& source : kTextSources) {
    spans.append(SpanOf(db, source.table, starts.*source.start));
    total += spans.last().slices();
  }
  qint64 done = 0;
  for (qsizetype index = 0; index < spans.size(); ++index) {
    const TextSource& source = kTextSources[index];
    const RowIdSpan& span = spans.at(index);
    TextWriter writer(db, source.kind);
    std::future<QVector<IndexedText>> making;
    const auto writeMade = [&] {
      if (!making.valid()) return;
      for (const IndexedText& text : making.get()) writer.write(text);
      if (progress) progress(int(std::min<qint64>(99, 100 * ++done / std::max<qint64>(1, total))));
    };
    for (qint64 from = span.first; from <= span.last; from += kFillSlice) {
      QueryResult slice = db.select(QString::fromLatin1(source.statement), {from, from + kFillSlice});
      auto next = std::async(std::launch::async, [rows = std::move(slice.rows), rich = source.stemIsRich] {
        return IndexedTexts(rows, rich);
      });
      writeMade();
      making = std::move(next);
    }
    writeMade();
  }
}
// Every page of candidates runs the word query again, so a page holds more than a list
// usually shows; their texts are read in slices, so a common word costs what the list shows.
constexpr int kPageSize = 1000;
constexpr int kSliceSize = 64;

QString SliceStatement(SearchKind kind, int size) {
  QStringList marks;
  for (int i = 0; i < size; ++i) marks.append(QStringLiteral("?"));
  const QString in = marks.join(QLatin1Char(','));
  if (kind == SearchKind::Question)
    return QStringLiteral(
               "select t.ref, a.A10, k.C2, t.stem, t.analysis, t.note from tab_findtext t "
               "join tab_answ a on a.A1=t.ref left join tab_kmmc k on k.C1=a.A10 "
               "where t.docid in (%1) and t.kind=1 and (a.E2 is null or a.E2 <> 'zero') order by t.docid")
        .arg(in);
  return QStringLiteral(
             "select t.ref, r.id, g.n, t.stem, t.analysis, t.note from tab_findtext t "
             "join tab_rule r on r.ftid=t.ref left join tab_fgmc g on g.id=r.id "
             "where t.docid in (%1) and t.kind=2 order by t.docid")
      .arg(in);
}

QString JoinedTexts(const QVariantList& row) {
  QStringList parts;
  for (int column = 3; column < row.size(); ++column) {
    const QString text = row.at(column).toString().trimmed();
    if (!text.isEmpty()) parts.append(text);
  }
  return parts.join(QLatin1Char('\n'));
}

// Where the first term starts in text at or after `from` (letter case ignored), with its length.
QPair<qsizetype, qsizetype> NextMark(const QString& text, const QStringList& terms, qsizetype from) {
  QPair<qsizetype, qsizetype> best{-1, 0};
  for (const QString& term : terms) {
    const qsizetype at = text.indexOf(term, from, Qt::CaseInsensitive);
    if (at >= 0 && (best.first < 0 || at < best.first || (at == best.first && term.size() > best.second)))
      best = {at, term.size()};
  }
  return best;
}

}  // namespace

QString SearchWords(const QStringList& texts) {
  QString words;
  QVector<char32_t> symbols;
  for (const QString& text : texts) {
    const Pieces pieces = PiecesOf(Folded(text));
    words.reserve(words.size() + 3 * text.size());
    for (const Run& run : pieces.runs) AppendIndexWords(run, words);
    for (const char32_t symbol : pieces.symbols)
      if (!symbols.contains(symbol)) symbols.append(symbol);
  }
  // After every run, so they never stand between two words of a phrase.
  for (const char32_t symbol : symbols) {
    if (!words.isEmpty()) words += QLatin1Char(' ');
    words += SymbolToken(symbol);
  }
  return words;
}

QStringList SearchTerms(const QString& query) { return query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts); }

QString SearchMatchExpression(const QString& query) {
  QStringList parts;
  for (const QString& term : SearchTerms(query)) {
    const QString expression = TermExpression(term);
    if (!expression.isEmpty()) parts.append(expression);
  }
  return parts.join(QLatin1Char(' '));
}

namespace {

QStringList FoldedTerms(const QStringList& terms) {
  QStringList folded;
  for (const QString& term : terms) folded.append(Folded(term));
  return folded;
}

bool HoldsFoldedTerms(const QString& text, const QStringList& foldedTerms) {
  const QString folded = Folded(text);
  for (const QString& term : foldedTerms)
    if (!folded.contains(term)) return false;
  return true;
}

}  // namespace

bool TextHoldsTerms(const QString& text, const QStringList& terms) { return HoldsFoldedTerms(text, FoldedTerms(terms)); }

void RegisterSearchFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function_v2(db, "qv_plain", 1, flags, nullptr, SqlPlain, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "qv_words", -1, flags, nullptr, SqlWords, nullptr, nullptr, nullptr);
}

void CreateSearchIndex(Database& db) {
  Transaction transaction(db);
  for (const char* statement : {kTextTable, kTextIndex}) db.exec(QString::fromLatin1(statement));
  for (const SearchKind kind : {SearchKind::Question, SearchKind::Article})
    db.exec(QStringLiteral("create virtual table %1 using fts4(words, matchinfo=fts3)").arg(WordTable(kind)));
  CreateSearchTriggers(db);
  transaction.commit();
}

namespace {

// The index tables, their triggers and their rows, made from the texts (inside the caller's transaction).
void BuildSearchIndex(Database& db, const IndexProgress& progress) {
  CreateSearchIndex(db);
  IndexRows(db, SourceStarts{}, progress);
}

SearchResult FindHits(Database& db, const QString& query, SearchKind kind, int limit) {
  SearchResult result;
  const QString expression = SearchMatchExpression(query);
  if (expression.isEmpty()) {
    result.searchable = false;
    return result;
  }
  // Folded once: every candidate's text is checked against them.
  const QStringList terms = FoldedTerms(SearchTerms(query));
  for (qint64 after = -1;;) {
    const QueryResult page = db.select(
        QStringLiteral("select docid from %1 where words match ? and docid > ? order by docid limit %2")
            .arg(WordTable(kind))
            .arg(kPageSize),
        {expression, after});
    if (page.rows.isEmpty()) return result;
    after = page.rows.last().at(0).toLongLong();
    for (qsizetype start = 0; start < page.rows.size(); start += kSliceSize) {
      QVariantList ids;
      for (qsizetype i = start; i < qMin(start + kSliceSize, page.rows.size()); ++i) ids.append(page.rows.at(i).at(0));
      const QueryResult slice = db.select(SliceStatement(kind, static_cast<int>(ids.size())), SqlArgs::List(ids));
      for (const QVariantList& row : slice.rows) {
        const QString text = JoinedTexts(row);
        if (!HoldsFoldedTerms(text, terms)) continue;
        if (result.hits.size() == limit) {
          result.truncated = true;
          return result;
        }
        result.hits.append(SearchHit{kind, row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), text});
      }
    }
  }
}

}  // namespace

namespace {

// An index a version of the program made otherwise, or whose upkeep another version
// took away (it drops triggers it does not know), no longer matches the texts.
bool SearchIndexIsCurrent(Database& db) {
  for (const SearchKind kind : {SearchKind::Question, SearchKind::Article})
    if (!db.tableExists(WordTable(kind))) return false;
  return db.triggersExist(SearchTriggerNames());
}

}  // namespace

bool SearchIndexNeedsBuilding(Database& db) {
  return db.tableExists(QStringLiteral("tab_answ")) && !SearchIndexIsCurrent(db);
}

void AddSearchIndex(Database& db, const IndexProgress& progress) {
  if (SearchIndexNeedsBuilding(db)) RebuildSearchIndex(db, progress);
}

void RebuildSearchIndex(Database& db, const IndexProgress& progress) {
  // Every text's words land all over the word tables' pages.
  const CacheSizeScope bigCache(db, kBulkStepCacheKiB);
  Transaction transaction(db);
  DropSearchTriggers(db);
  // Dropping a word table drops its own tables without reading them; the index of
  // the texts goes with its table.
  QStringList tables = {WordTable(SearchKind::Question), WordTable(SearchKind::Article), QStringLiteral("tab_findtext")};
  for (const char* retired : kRetiredWordTables) tables.append(QLatin1String(retired));
  for (const QString& table : tables) db.exec(QStringLiteral("drop table if exists %1").arg(table));
  BuildSearchIndex(db, progress);
  transaction.commit();
}

namespace {

qint64 LastRowId(Database& db, const char* table) {
  return db.scalar(QStringLiteral("select coalesce(max(rowid), 0) from %1").arg(QLatin1String(table))).toLongLong();
}

}  // namespace

BulkTextAppend::BulkTextAppend(Database& db)
    : db_(db),
      exerEnd_(LastRowId(db, "tab_exer")),
      answEnd_(LastRowId(db, "tab_answ")),
      ruleEnd_(LastRowId(db, "tab_rule")) {
  if (!db.inTransaction()) throw SqlError(QStringLiteral("a bulk append runs inside a transaction"));
  DropSearchTriggers(db);
}

void BulkTextAppend::finish() {
  IndexRows(db_, SourceStarts{exerEnd_ + 1, answEnd_ + 1, ruleEnd_ + 1}, {});
  CreateSearchTriggers(db_);
}

SearchResult SearchBank(Database& db, const QString& query, SearchKind kind, int limit) {
  try {
    return FindHits(db, query, kind, limit);
  } catch (const SqlError& failure) {
    if (TroubleOf(failure) != BankTrouble::Damaged) throw;
    qCWarning(lcStore) << "the search index is damaged, building it again:" << failure.message();
  }
  try {
    RebuildSearchIndex(db);
  } catch (const SqlError& failure) {
    qCWarning(lcStore) << "the search index could not be built again:" << failure.message();
    throw SearchIndexDamaged(failure.message(), failure.code());
  }
  SearchResult result = FindHits(db, query, kind, limit);
  result.indexRebuilt = true;
  return result;
}

QString HitExcerptHtml(const QString& text, const QStringList& terms, int context) {
  const QString flat = text.simplified();
  const qsizetype first = qMax<qsizetype>(0, NextMark(flat, terms, 0).first);
  const qsizetype start = qMax<qsizetype>(0, first - context);
  const qsizetype end = qMin(flat.size(), first + 3 * context);
  const QString piece = flat.mid(start, end - start);
  QString html = start > 0 ? QStringLiteral("…") : QString();
  for (qsizetype at = 0; at < piece.size();) {
    const auto mark = NextMark(piece, terms, at);
    if (mark.first < 0 || mark.second == 0) {
      html += piece.mid(at).toHtmlEscaped();
      break;
    }
    html += piece.mid(at, mark.first - at).toHtmlEscaped();
    html += QStringLiteral("<span style=\"background-color:#ffe08a;color:#b00000;\">") +
            piece.mid(mark.first, mark.second).toHtmlEscaped() + QStringLiteral("</span>");
    at = mark.first + mark.second;
  }
  if (end < flat.size()) html += QStringLiteral("…");
  return html;
}
