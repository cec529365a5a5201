/*
 * Tests full-text search, from cutting words to keeping the index current. SearchWords cuts stored
 * texts into index words, SearchMatchExpression turns a typed query into a match expression,
 * HitExcerptHtml marks a hit, and SearchBank answers over fixture and demo banks. The index is
 * tab_findtext, one row per question or article with stem, analysis and note, plus FTS4 tables
 * tab_findquestionwords and tab_findarticlewords kept current by tr_find_ triggers. Later tests
 * damage it, drop it, build older layouts or append past its triggers, and expect a result equal
 * to a fresh build.
 */
#include "store/search_index.h"

#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "bank_snapshot.h"
#include "bank_source.h"
#include "damaged_search_index.h"
#include "demo_program.h"
#include "fixture_bank.h"
#include "store/bank_trouble.h"
#include "store/schema.h"
#include "toolkit/rtf_codec.h"

namespace {

struct WordsCase {
  const char* text;
  const char* words;  // # stands for the mark that opens the index's word for a symbol
};

// Turns the readable '#' into U+E000 so the expected strings match real output; "#2c" is that mark
// plus the hex code of ',', which the full-width '，' becomes after width folding.
QString Expected(const char* words) { return QString::fromUtf8(words).replace(QLatin1Char('#'), QChar(0xE000)); }

// Each run of letters and digits is case- and width-folded and cut into overlapping pairs plus its
// last character alone: "ABC" gives "ab bc c", and a one-character run such as "法" gives just
// itself. Spaces and punctuation end a run, while CJK, Latin and digits share one, as in
// "10kV变压器". Each distinct symbol follows all words once, in order of first appearance.
TEST(SearchWords, PairsEveryRunAndKeepsEachSymbolOnce) {
  const WordsCase cases[] = {
      {"中国人民", "中国 国人 人民 民"},
      {"法", "法"},
      {"ABC def", "ab bc c de ef f"},
      {"第3条规定", "第3 3条 条规 规定 定"},
      {"ＡＢＣ１２", "ab bc c1 12 2"},
      {"10kV变压器", "10 0k kv v变 变压 压器 器"},
      {"安全，生产。安全，", "安全 全 生产 产 安全 全 #2c #3002"},
      {"\"';--%*[]", "#22 #27 #3b #2d #25 #2a #5b #5d"},
  };
  for (const WordsCase& c : cases) EXPECT_EQ(SearchWords({QString::fromUtf8(c.text)}), Expected(c.words)) << c.text;
  // With several texts the symbols are gathered across all of them, so "，" in both texts appears
  // once, at the end.
  EXPECT_EQ(SearchWords({QStringLiteral("甲，乙"), QStringLiteral("丙，")}), Expected("甲 乙 丙 #2c"))
      << "a symbol of several texts once, after all their words";
}

// Each letter run becomes pairs inside one quoted phrase, leaving out the lone last character, so
// "安全生产" ends at "生产". A one-character run at the query's end becomes a prefix, as "法*". Space
// ends a phrase, and every phrase must match. Words are lowercased, so "OR" is a word, not an
// operator. Symbols are judged per space-separated term: "';" and "--" hold no letters and keep
// their marks, while "tab_answ;" holds pairs and adds none. Blank or control-only input yields an
// empty expression.
TEST(SearchMatchExpression, OnlyLettersDigitsAndSymbolWordsReachTheIndex) {
  const WordsCase cases[] = {
      {"安全生产", "\"安全 全生 生产\""},
      {"法", "\"法*\""},
      {"安全  法律", "\"安全\" \"法律\""},
      {"第3条", "\"第3 3条\""},
      {"Law", "\"la aw\""},
      {"kV", "\"kv\""},
      // A run the query goes on past ends where the text's run ends.
      {"预防为主、综合治理", "\"预防 防为 为主 主 综合 合治 治理\""},
      {"为主、综", "\"为主 主 综*\""},
      // Symbols narrow only where the letters hold no pair.
      {"0%", "\"0\" \"#25\""},
      {"50%", "\"50 0\""},
      {"a\"b OR c", "\"a b*\" \"#22\" \"or\" \"c*\""},
      {"'; drop table tab_answ; --", "\"#27\" \"#3b\" \"dr ro op\" \"ta ab bl le\" \"ta ab b an ns sw w\" \"#2d\""},
      {"%*[]^-\"", "\"#25\" \"#2a\" \"#5b\" \"#5d\" \"#5e\" \"#2d\" \"#22\""},
      {"   ", ""},
      {"\x01\x02", ""},
  };
  for (const WordsCase& c : cases)
    EXPECT_EQ(SearchMatchExpression(QString::fromUtf8(c.text)), Expected(c.words)) << c.text;
}

// The stored text is escaped, so "<b>" appears as "&lt;b&gt;", and each of the two occurrences of
// the term, one inside that markup, gets its own span. With 200 characters on each side and a
// third argument of 10, the excerpt is cut near the term and each cut end is marked with "…".
TEST(HitExcerptHtml, MarksEveryTermAndEscapesTheText) {
  const QString html = HitExcerptHtml(QStringLiteral("<b>生产</b>经营单位的安全生产责任"), {QStringLiteral("生产")});
  EXPECT_TRUE(html.startsWith(QStringLiteral("&lt;b&gt;<span"))) << html.toStdString();
  EXPECT_EQ(html.count(QStringLiteral("<span")), 2) << html.toStdString();
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  const QString far = HitExcerptHtml(QString(200, u'甲') + QStringLiteral("目标") + QString(200, u'乙'),
                                     {QStringLiteral("目标")}, 10);
  EXPECT_TRUE(far.startsWith(QStringLiteral("…"))) << far.toStdString();
  EXPECT_TRUE(far.endsWith(QStringLiteral("…")));
  EXPECT_TRUE(far.contains(QStringLiteral(">目标</span>")));
}

// Questions with texts of their own, an article, and room for notes.
void SearchContent(BankWriter& writer) {
  // Keeps the fixture's default rows, which hold the article A00001002 that the article tests look
  // for.
  FixtureBank::DefaultContent(writer);
  // Each question adds something to search: 101 has options in its stem, 103 has symbols, quotes
  // and brackets and no analysis.
  const struct {
    const char* id;
    const char* stem;
    const char* analysis;
  } questions[] = {
      {"0102031100000101", "生产经营单位的主要负责人对本单位安全生产工作全面负责。A．对 B．错", "见第五条"},
      {"0102031100000102", "从业人员有权拒绝违章指挥和强令冒险作业。", "拒绝权是从业人员的权利"},
      {"0102031100000103", "罚款金额为50%至100%，依照'某'条例 [第3条]。", ""},
      {"0102031100000104", "特种作业人员必须经专门的安全作业培训。", "取得相应资格"},
  };
  int order = 10;
  for (const auto& q : questions) {
    QuestionRow row;
    row.id = QString::fromUtf8(q.id);
    row.chapter = QStringLiteral("010203");
    row.key = QStringLiteral("A");
    row.stem = SourceRichText(QString::fromUtf8(q.stem));
    // An empty analysis is stored as an empty byte array, giving one question without analysis
    // text.
    row.analysis = *q.analysis ? SourceRichText(QString::fromUtf8(q.analysis)) : QByteArray();
    // Pre-increment starts these orders at 11.
    row.order = ++order;
    writer.addQuestion(row);
  }
  writer.addArticle(QStringLiteral("A00001003"), QStringLiteral("第三条"),
                    SourceRichText(QStringLiteral("安全生产工作坚持中国共产党的领导。")));
}

class SearchBankTest : public ::testing::Test {
 protected:
  // bank_ is declared before dm_, so the bank exists before it is opened, and the handle is
  // released before the bank goes.
  SearchBankTest() : bank_(SearchContent), dm_(bank_.open()) {}
  Database& db() { return dm_->ADOCn1; }
  // Keeps the hits in the order SearchBank lists them, so expectations check order as well as
  // membership.
  QStringList refs(const QString& query, SearchKind kind = SearchKind::Question) {
    QStringList out;
    for (const SearchHit& hit : SearchBank(db(), query, kind).hits) out.append(hit.ref);
    return out;
  }

  FixtureBank bank_;
  std::unique_ptr<Bank> dm_;
};

// Terms must occur as contiguous phrases: "生产安全" finds nothing though both halves occur, "作业 培训"
// needs both terms in one question, and "B．错" matches across the full-width punctuation of the
// stem's options.
TEST_F(SearchBankTest, FindsPhrasesInStemsOptionsAndAnalyses) {
  const struct {
    const char* query;
    QStringList ids;
  } cases[] = {
      {"安全生产", {QStringLiteral("0102031100000101")}},
      {"从业人员", {QStringLiteral("0102031100000102")}},
      {"拒绝权", {QStringLiteral("0102031100000102")}},
      {"B．错", {QStringLiteral("0102031100000101")}},
      {"作业", {QStringLiteral("0102031100000102"), QStringLiteral("0102031100000104")}},
      {"作业 培训", {QStringLiteral("0102031100000104")}},
      {"生产安全", {}},
      {"50%", {QStringLiteral("0102031100000103")}},
      {"'某'", {QStringLiteral("0102031100000103")}},
      {"[第3条]", {QStringLiteral("0102031100000103")}},
      {"第3条", {QStringLiteral("0102031100000103")}},
  };
  for (const auto& c : cases) EXPECT_EQ(refs(QString::fromUtf8(c.query)), c.ids) << c.query;
}

// Quotes, operators and SQL fragments are all cut into words and symbols, so no query throws, each
// stays searchable, and none matches. A lone symbol is searched by its mark, while a control
// character alone leaves nothing to search.
TEST_F(SearchBankTest, HostileTextIsPlainText) {
  const char* queries[] = {"\"", "*", "' or 1=1 --", "\"a\" OR \"b\"", "a NEAR b", "); drop table tab_answ;",
                           "%*["};
  for (const char* query : queries) {
    SearchResult result;
    EXPECT_NO_THROW(result = SearchBank(db(), QString::fromUtf8(query), SearchKind::Question)) << query;
    EXPECT_TRUE(result.searchable) << query;
    EXPECT_TRUE(result.hits.isEmpty()) << query;
  }
  EXPECT_EQ(refs(QStringLiteral("%")), QStringList{QStringLiteral("0102031100000103")}) << "a symbol alone is searched";
  EXPECT_EQ(refs(QStringLiteral("'")), QStringList{QStringLiteral("0102031100000103")});
  EXPECT_EQ(refs(QStringLiteral("[")), QStringList{QStringLiteral("0102031100000103")});
  EXPECT_FALSE(SearchBank(db(), QStringLiteral("\x01"), SearchKind::Question).searchable);
  // The table still exists, so no query text ran as SQL.
  EXPECT_TRUE(db().tableExists(QStringLiteral("tab_answ")));
}

// Article search covers title and body, and "第二条" occurs only as a title. The first hit's place is
// A00001, the prefix shared by both article refs.
TEST_F(SearchBankTest, FindsArticlesByTitleAndText) {
  EXPECT_EQ(refs(QStringLiteral("共产党"), SearchKind::Article), QStringList{QStringLiteral("A00001003")});
  EXPECT_EQ(refs(QStringLiteral("第二条"), SearchKind::Article), QStringList{QStringLiteral("A00001002")});
  const SearchResult both = SearchBank(db(), QStringLiteral("安全生产"), SearchKind::Article);
  ASSERT_EQ(both.hits.size(), 2);
  EXPECT_EQ(both.hits.at(0).place, QStringLiteral("A00001"));
}

// Each step changes one source and checks that the index followed. A note in A14 is found, and a
// new stem replaces the old stem's words while the note stays. Clearing the note removes it,
// setting E2 to 'zero' hides the question, and deleting the question removes its text row.
TEST_F(SearchBankTest, StaysCurrentWithNotesEditsAndDeletions) {
  const QString id = QStringLiteral("0102031100000104");
  db().exec(QStringLiteral("update tab_answ set A14=? where A1=?"), {QStringLiteral("记住：复审每两年一次"), id});
  EXPECT_EQ(refs(QStringLiteral("复审")), QStringList{id});
  db().exec(QStringLiteral("update tab_exer set A15=? where A1=?"),
            {PlainTextToRtf(QStringLiteral("电工作业属于特种作业。")), id});
  EXPECT_EQ(refs(QStringLiteral("电工")), QStringList{id});
  EXPECT_TRUE(refs(QStringLiteral("专门的安全作业培训")).isEmpty());
  EXPECT_EQ(refs(QStringLiteral("复审")), QStringList{id}) << "the note outlives a stem edit";
  db().exec(QStringLiteral("update tab_answ set A14=NULL where A1=?"), {id});
  EXPECT_TRUE(refs(QStringLiteral("复审")).isEmpty());
  db().exec(QStringLiteral("update tab_answ set E2='zero' where A1=?"), {id});
  EXPECT_TRUE(refs(QStringLiteral("电工")).isEmpty()) << "voided questions stay out";
  db().exec(QStringLiteral("delete from tab_answ where A1=?"), {id});
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tab_findtext where ref=?"), {id}).toInt(), 0);
}

// The trigger writes to the index inside the transaction, so leaving scope without commit removes
// the index words along with the note.
TEST_F(SearchBankTest, ARolledBackChangeLeavesTheIndexAsItWas) {
  const QString id = QStringLiteral("0102031100000102");
  {
    Transaction transaction(db());
    db().exec(QStringLiteral("update tab_answ set A14=? where A1=?"), {QStringLiteral("临时笔记"), id});
    EXPECT_EQ(refs(QStringLiteral("临时笔记")), QStringList{id});
  }
  EXPECT_TRUE(refs(QStringLiteral("临时笔记")).isEmpty());
}

// After the damage only the word tables fail, and a direct MATCH raises SqlError classed Damaged.
// SearchBank is expected to rebuild from the texts, report indexRebuilt, leave the bank's data as
// it was and keep the triggers working. The second search finds the index whole and does not
// rebuild.
TEST_F(SearchBankTest, ADamagedIndexIsMadeAgainFromTheTextsAndSearchedAgain) {
  const QString noted = QStringLiteral("0102031100000104");
  db().exec(QStringLiteral("update tab_answ set A14=? where A1=?"), {QStringLiteral("记住：复审每两年一次"), noted});
  DamageSearchIndex(db());
  ASSERT_TRUE(OnlyTheSearchIndexIsFoundDamaged(db()));
  try {
    db().select(QStringLiteral("select docid from tab_findquestionwords where words match ?"),
                {QStringLiteral("\"拒绝\"")});
    FAIL() << "the damaged index answered a word query";
  } catch (const SqlError& failure) {
    EXPECT_EQ(TroubleOf(failure), BankTrouble::Damaged) << failure.what();
  }
  // Taken before the search, so the comparison shows that the rebuild touched only the index.
  const std::vector<std::string> data = BankDataSnapshot(db());

  const SearchResult found = SearchBank(db(), QStringLiteral("拒绝权"), SearchKind::Question);
  EXPECT_TRUE(found.indexRebuilt);
  ASSERT_EQ(found.hits.size(), 1);
  EXPECT_EQ(found.hits.first().ref, QStringLiteral("0102031100000102"));
  EXPECT_EQ(BankDataSnapshot(db()), data) << "only the index was made again";
  // Stems, notes and articles are all there again, and the index keeps current.
  EXPECT_EQ(refs(QStringLiteral("复审")), QStringList{noted});
  EXPECT_EQ(refs(QStringLiteral("共产党"), SearchKind::Article), QStringList{QStringLiteral("A00001003")});
  db().exec(QStringLiteral("update tab_answ set A14=? where A1=?"),
            {QStringLiteral("新写的笔记"), QStringLiteral("0102031100000101")});
  EXPECT_EQ(refs(QStringLiteral("新写的笔记")), QStringList{QStringLiteral("0102031100000101")});
  EXPECT_FALSE(SearchBank(db(), QStringLiteral("拒绝权"), SearchKind::Question).indexRebuilt);
}

// Banks of earlier versions: one from before the index, one whose words were cut
// the older way (letter runs whole, no symbols) in a table of the older name, one
// with both kinds' words in one table, and one whose upkeep another version dropped.
void DropSearchIndex(Database& db) {
  // Drops every trigger in the bank, search or not, then the three index tables, leaving a bank
  // with no index at all.
  const QueryResult triggers = db.select(QStringLiteral("select name from sqlite_master where type='trigger'"));
  for (const QVariantList& row : triggers.rows) db.exec(QStringLiteral("drop trigger ") + row.at(0).toString());
  for (const char* name : {"tab_findquestionwords", "tab_findarticlewords", "tab_findtext"})
    db.exec(QStringLiteral("drop table %1").arg(QLatin1String(name)));
}

// Adds the current text table beside one word table holding both kinds; the reopened bank must not
// keep tab_findwords.
void KeepBothKindsInOneTable(Database& db) {
  db.exec(QStringLiteral("create table tab_findtext (docid INTEGER PRIMARY KEY, kind INTEGER NOT NULL, ref TEXT "
                         "COLLATE NOCASE NOT NULL, stem TEXT, analysis TEXT, note TEXT)"));
  db.exec(QStringLiteral("create virtual table tab_findwords using fts4(words)"));
}

// The index tables stay, but a version that knew other triggers dropped these.
void LoseTheUpkeep(Database& db) {
  // The current tables exist but stay empty and have no triggers, so opening must notice the
  // missing upkeep even though the tables are there.
  db.exec(QStringLiteral("create table tab_findtext (docid INTEGER PRIMARY KEY, kind INTEGER NOT NULL, ref TEXT "
                         "COLLATE NOCASE NOT NULL, stem TEXT, analysis TEXT, note TEXT)"));
  for (const char* name : {"tab_findquestionwords", "tab_findarticlewords"})
    db.exec(QStringLiteral("create virtual table %1 using fts4(words, matchinfo=fts3)").arg(QLatin1String(name)));
}

// Every text row claims the stem '罚款金额为50%', with words cut the older way and no symbol, kept in
// tab_find behind an older delete trigger. If these rows were kept and indexed, "0%" would hit
// every question, so the expected single hit shows opening rebuilt from the real texts.
void KeepOlderWords(Database& db) {
  db.exec(QStringLiteral("create table tab_findtext (docid INTEGER PRIMARY KEY, kind INTEGER NOT NULL, ref TEXT "
                         "COLLATE NOCASE NOT NULL, stem TEXT, analysis TEXT, note TEXT)"));
  db.exec(QStringLiteral("insert into tab_findtext(kind, ref, stem) select 1, A1, '罚款金额为50%' from tab_answ"));
  db.exec(QStringLiteral("create virtual table tab_find using fts4(words)"));
  db.exec(QStringLiteral("insert into tab_find(docid, words) select docid, '罚款 款金 金额 额为 为 50' from tab_findtext"));
  db.exec(QStringLiteral("create trigger tr_find_answ_delete after delete on tab_answ begin "
                         "delete from tab_find where docid=(select docid from tab_findtext where ref=old.A1); end"));
}

// Each layout starts from a fresh bank with a note on 101, has its index replaced, and is closed.
// Reopening must drop the older tables, index notes, stems, symbols and articles, and bring the
// triggers back, which the later note update and delete check.
TEST(SearchIndexOfOlderBanks, IsMadeOnOpeningFromTheTextsAlreadyThere) {
  const struct {
    const char* name;
    void (*older)(Database&);
  } cases[] = {{"no index", [](Database&) {}},
               {"words cut the older way", KeepOlderWords},
               {"both kinds in one table", KeepBothKindsInOneTable},
               {"upkeep dropped", LoseTheUpkeep}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureBank bank(SearchContent);
    {
      auto dm = bank.open();
      Database& db = dm->ADOCn1;
      db.exec(QStringLiteral("update tab_answ set A14=? where A1=?"),
              {QStringLiteral("老笔记"), QStringLiteral("0102031100000101")});
      DropSearchIndex(db);
      c.older(db);
    }
    auto dm = bank.open();
    Database& db = dm->ADOCn1;
    EXPECT_FALSE(db.tableExists(QStringLiteral("tab_find")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("tab_findwords")));
    // One hit each for a note, a stem, a symbol and an article shows the rebuild read every
    // source.
    EXPECT_EQ(SearchBank(db, QStringLiteral("老笔记"), SearchKind::Question).hits.size(), 1);
    EXPECT_EQ(SearchBank(db, QStringLiteral("拒绝权"), SearchKind::Question).hits.size(), 1);
    EXPECT_EQ(SearchBank(db, QStringLiteral("0%"), SearchKind::Question).hits.size(), 1);
    EXPECT_EQ(SearchBank(db, QStringLiteral("共产党"), SearchKind::Article).hits.size(), 1);
    db.exec(QStringLiteral("update tab_answ set A14=? where A1=?"),
            {QStringLiteral("新笔记"), QStringLiteral("0102031100000102")});
    EXPECT_EQ(SearchBank(db, QStringLiteral("新笔记"), SearchKind::Question).hits.size(), 1) << "triggers came too";
    db.exec(QStringLiteral("delete from tab_answ where A1=?"), {QStringLiteral("0102031100000102")});
    EXPECT_TRUE(SearchBank(db, QStringLiteral("新笔记"), SearchKind::Question).hits.isEmpty());
  }
}

// The demo bank's own texts decide what every search must list: a phrase across
// punctuation, letters and digits inside longer runs, symbols alone.
class DemoBankSearch : public DemoBankSuite {
 protected:
  // Each text of a kind, as a learner reads it, by its id.
  static QHash<QString, QString> PlainTexts(SearchKind kind) {
    // A question's text is its stem, analysis and note; an article's is its title and body; rich
    // text is made plain first. Parts are joined by newline, and typed queries are split only at
    // spaces and hold no newline, so no expected match spans two parts.
    QHash<QString, QString> texts;
    const QString sql = kind == SearchKind::Question
                            ? QStringLiteral("select e.A1, e.A15, e.jx, a.A14 from tab_exer e join tab_answ a on a.A1=e.A1")
                            : QStringLiteral("select ftid, sn, n from tab_rule");
    for (const QVariantList& row : db().select(sql).rows) {
      QStringList parts{kind == SearchKind::Question ? RtfToPlainText(row.at(1).toByteArray()) : row.at(1).toString(),
                        RtfToPlainText(row.at(2).toByteArray())};
      // Only the question query has a fourth column, the note.
      if (row.size() > 3) parts.append(row.at(3).toString());
      texts.insert(row.at(0).toString(), parts.join(QLatin1Char('\n')));
    }
    return texts;
  }

  // Both sides are NFKC-normalized and case-folded, then every space-separated term must occur as
  // a substring: "10kV 电" needs "10kv" and "电" in the same text.
  static QSet<QString> Truth(const QHash<QString, QString>& texts, const QString& query) {
    const auto fold = [](const QString& text) { return text.normalized(QString::NormalizationForm_KC).toCaseFolded(); };
    QSet<QString> ids;
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      const QString text = fold(it.value());
      const QStringList terms = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return text.contains(fold(term)); }))
        ids.insert(it.key());
    }
    return ids;
  }

};

// Queries cross punctuation, sit inside longer runs or stand alone as symbols. With a limit of
// 200, each hit must appear once and truncated must be set exactly when the truth exceeds 200,
// with 200 true hits listed. Otherwise the hits must equal the truth.
TEST_F(DemoBankSearch, ListsExactlyTheTextsThatHoldTheQuery) {
  const char* queries[] = {"预防为主、综合治理", "安全第一、预防为主", "为主、综", "，正确的是", "kV", "mA", "0%",
                           "%", "（ ）", "。", "GB", "第三条", "安全生产", "10kV 电", "2）"};
  const int limit = 200;
  for (const SearchKind kind : {SearchKind::Question, SearchKind::Article}) {
    const QHash<QString, QString> texts = PlainTexts(kind);
    for (const char* typed : queries) {
      const QString query = QString::fromUtf8(typed);
      SCOPED_TRACE(typed);
      const QSet<QString> truth = Truth(texts, query);
      const SearchResult result = SearchBank(db(), query, kind, limit);
      QSet<QString> found;
      for (const SearchHit& hit : result.hits) found.insert(hit.ref);
      EXPECT_EQ(found.size(), result.hits.size()) << "each hit once";
      EXPECT_EQ(result.truncated, truth.size() > limit);
      if (truth.size() > limit) {
        EXPECT_EQ(result.hits.size(), limit);
        EXPECT_TRUE(truth.contains(found));
      } else {
        EXPECT_EQ(found, truth);
      }
    }
  }
}

}  // namespace

namespace {

// The index as rows: each text row with the words the engine holds for it.
std::vector<std::string> IndexRows(Database& db) {
  // One string per text row: kind, ref, stem, analysis, note with null as '', and the words from
  // its kind's word table (1 questions, 2 articles), joined by '|' and ordered by kind and ref so
  // two builds compare row by row.
  std::vector<std::string> rows;
  const QueryResult texts = db.select(QStringLiteral(
      "select t.kind, t.ref, t.stem, t.analysis, coalesce(t.note, ''), coalesce(q.words, a.words) from tab_findtext t "
      "left join tab_findquestionwords q on q.docid=t.docid and t.kind=1 "
      "left join tab_findarticlewords a on a.docid=t.docid and t.kind=2 order by t.kind, t.ref"));
  for (const QVariantList& row : texts.rows) {
    QStringList cells;
    for (const QVariant& cell : row) cells.append(cell.toString());
    rows.push_back(cells.join(QLatin1Char('|')).toStdString());
  }
  return rows;
}

// Counts the search triggers by their tr_find_ names.
int SearchTriggerCount(Database& db) {
  return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='trigger' and name like 'tr_find_%'"))
      .toInt();
}

}  // namespace

// An upgrade or an import appends its rows with the triggers set aside and indexes them
// after: the index is then the one a build from scratch makes, and kept current again.
TEST_F(SearchBankTest, RowsAppendedInBulkAreIndexedAsABuildWouldIndexThem) {
  // Recorded so the count can be checked once the append ends.
  const int triggers = SearchTriggerCount(db());
  // A question whose note came before its texts already has a text row.
  db().exec(QStringLiteral("insert into tab_answ (A1, A10, A13, A14, E2, f1) values (?, '010203', 11, ?, '', 0)"),
            {QStringLiteral("0102031100000203"), QStringLiteral("先有的笔记")});
  {
    Transaction transaction(db());
    // Inside the transaction the guard removes the search triggers, so the inserts below leave the
    // index alone until finish.
    BulkTextAppend appended(db());
    EXPECT_EQ(SearchTriggerCount(db()), 0);
    // 203 already has a text row from its note, so this stem must join that row.
    db().exec(QStringLiteral("insert into tab_exer (A1, A15) values (?, ?)"),
              {QStringLiteral("0102031100000203"), PlainTextToRtf(QStringLiteral("后到的题干"))});
    db().exec(QStringLiteral("insert into tab_exer (A1, A15, jx) values (?, ?, ?)"),
              {QStringLiteral("0102031100000201"), PlainTextToRtf(QStringLiteral("新增的题目：应急救援预案的演练")),
               PlainTextToRtf(QStringLiteral("每年至少一次"))});
    db().exec(QStringLiteral("insert into tab_answ (A1, A10, A13, A14, E2, f1) values (?, '010203', 11, ?, '', 0)"),
              {QStringLiteral("0102031100000201"), QStringLiteral("导入时带来的笔记")});
    db().exec(QStringLiteral("insert into tab_rule (id, ftid, sn, n) values ('A00001', 'A00001009', ?, ?)"),
              {QStringLiteral("第九条"), PlainTextToRtf(QStringLiteral("新增条文：重大危险源应当登记建档"))});
    // finish indexes the rows appended since the guard was made and brings the triggers back;
    // commit then keeps both.
    appended.finish();
    transaction.commit();
  }
  EXPECT_EQ(SearchTriggerCount(db()), triggers);
  EXPECT_EQ(refs(QStringLiteral("应急救援预案")), QStringList{QStringLiteral("0102031100000201")});
  EXPECT_EQ(refs(QStringLiteral("带来的笔记")), QStringList{QStringLiteral("0102031100000201")});
  // Both terms in one hit show that the late stem and the earlier note share one text row.
  EXPECT_EQ(refs(QStringLiteral("后到的题干 先有的笔记")), QStringList{QStringLiteral("0102031100000203")});
  EXPECT_EQ(refs(QStringLiteral("重大危险源"), SearchKind::Article), QStringList{QStringLiteral("A00001009")});
  const std::vector<std::string> appendedIndex = IndexRows(db());
  // A full rebuild must give the same rows, so the bulk indexing matches a build from scratch.
  RebuildSearchIndex(db());
  EXPECT_EQ(appendedIndex, IndexRows(db()));

  db().exec(QStringLiteral("update tab_answ set A14=? where A1=?"),
            {QStringLiteral("后来改的笔记"), QStringLiteral("0102031100000201")});
  EXPECT_EQ(refs(QStringLiteral("后来改的笔记")), QStringList{QStringLiteral("0102031100000201")}) << "triggers back";
}

// The guard is never finished and the transaction never committed, so leaving scope must restore
// both the triggers and the index.
TEST_F(SearchBankTest, ABulkAppendRolledBackLeavesTheTriggersAndTheIndexAsTheyWere) {
  const std::vector<std::string> before = IndexRows(db());
  const int triggers = SearchTriggerCount(db());
  {
    Transaction transaction(db());
    BulkTextAppend appended(db());
    db().exec(QStringLiteral("insert into tab_exer (A1, A15) values ('0102031100000202', ?)"),
              {PlainTextToRtf(QStringLiteral("不会留下的题目"))});
  }
  EXPECT_EQ(SearchTriggerCount(db()), triggers);
  EXPECT_EQ(IndexRows(db()), before);
  // The transaction above has ended, so this guard is made outside one and must throw SqlError.
  EXPECT_THROW(BulkTextAppend outsideATransaction(db()), SqlError);
}
