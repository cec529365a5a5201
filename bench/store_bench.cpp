// The bank's costs at three sizes, each next to the same statements run straight on
// the engine (rounds alternate; the ratio is program ÷ raw CPU time, medians).
#include <QApplication>
#include <QDate>
#include <QRandomGenerator>
#include <memory>

#include "bench_support.h"
#include "exam/paper_assembly.h"
#include "exam/paper_catalog.h"
#include "practice/chapter_browser.h"
#include "practice/judge.h"
#include "practice/search_window.h"
#include "shell/services/app_state.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/jet_dialect.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "study/pass_estimate.h"
#include "study/study_target.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"
#include "upgrade/upgrade_import.h"

namespace {

// Gives the raw side the engine text of the same statement that the program sends through its Jet
// translation.
QByteArray EngineSql(const QString& statement) { return TranslateJetSql(statement).sql.toUtf8(); }

// Throws rather than let a row go on timing a bank that never opened.
std::unique_ptr<Bank> OpenBank(const QString& programDir) {
  auto dm = std::make_unique<Bank>(programDir);
  if (!dm->connected()) throw std::runtime_error("bank did not open");
  return dm;
}

// Chapters of each depth: a subject (10,000 questions at 100k), a section (1,000)
// and a leaf chapter (about 50), each the fullest of its depth.
QString FullestChapter(Bank& dm, int codeLength) {
  // Groups questions by the first codeLength characters of A10, takes the group with the most
  // questions, and breaks ties with the smallest code.
  return dm.ADOCn1
      .scalar(QStringLiteral("select substr(A10,1,?) c from tab_answ group by c order by count(*) desc, c limit 1"),
              {codeLength})
      .toString();
}

// Answers a few questions outside the timing, so that each round's clear has work.
void LeaveAnswersOnThePage(sqlite3* db, int round) {
  // Each call moves 50 rows further along: round 0 marks rows 0–49 and round 3 marks rows 150–199.
  // That way every round has fresh answers left for the clear.
  raw::Exec(db, "update tab_answ set E2_1='A' where rowid in (select rowid from tab_answ limit 50 offset ?)",
            {round * 50});
}

// A set as the chapter list opens it: new questions of a section (4) or a leaf chapter
// (6), or with no chapter (0) today's reviews across the bank (the learner's 10,000).
QString SetStatement(Bank& dm, int codeLength) {
  // A code length of 0 selects the due reviews and passes an empty chapter.
  if (codeLength == 0) return ChapterBrowser::SelectionStatement(ChapterBrowser::DueReview, {});
  return ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, FullestChapter(dm, codeLength));
}

void OpenSet(benchmark::State& state, Scale scale, int codeLength) {
  auto dm = OpenBank(BenchProgramDir(scale));
  const QString statement = SetStatement(*dm, codeLength);
  const QByteArray rawStatement = EngineSql(statement);
  sqlite3* db = dm->ADOCn1.handle();
  // This is the bank's own dataset. It is closed before each round so that the program side opens
  // it again.
  Dataset& set = dm->Cn1Query_tm;
  int round = 0;
  // Both sides share this prepare and its round counter, so answers are laid down before each of
  // the 18 rounds.
  const auto prepare = [&] {
    set.close();
    LeaveAnswersOnThePage(db, round++);
  };
  RunPaired(state, 9, 1,
            {prepare, [&] { OpenPracticeQuestions(*dm, set, statement); }},
            {prepare, [&] {
               // This is the raw side's clear of the page's answers. It touches only values that
               // are null or not already empty.
               raw::Exec(db, "Update tab_answ set E2_1= '' where E2_1 is null or E2_1 <> ''");
               raw::ReadAll(db, rawStatement);
             }});
  set.close();
  // Memory is measured outside the timing: the change in live heap across one untimed open, in
  // MiB.
  const qint64 before = LiveHeapBytes();
  OpenPracticeQuestions(*dm, set, statement);
  state.counters["questions"] = set.recordCount();
  state.counters["set_MiB"] = double(LiveHeapBytes() - before) / (1 << 20);
}

// One judged answer as the practice screen records it, alternating right and wrong
// so that every answer changes the counters.
struct LeafRow {
  // The question's a1, which is its id.
  QString id;
  // The question's A10 chapter code; each prefix of it is updated as well.
  QString chapter;
  // The points condensed from the ten slots k3 to k12.
  QStringList points;
};

// Walks the whole set from its first record and leaves the cursor past the last one.
QVector<LeafRow> RowsOf(Dataset& set) {
  QVector<LeafRow> rows;
  for (set.first(); !set.eof(); set.next()) {
    QStringList slots;
    for (int k = 3; k <= 12; ++k) slots.append(set.text(QStringLiteral("k%1").arg(k)));
    rows.append({set.text(QStringLiteral("a1")), set.text(QStringLiteral("a10")), PointsOf(slots)});
  }
  return rows;
}

// The statements a judged answer runs, on the bare engine and in one transaction.
void RecordAnswerRaw(sqlite3* db, const LeafRow& row, qint64 rowId, bool wrong) {
  // Today, in the form the bank stores dates.
  const QString today = BankDateValue(AppClock::today()).toString();
  raw::Exec(db, "begin");
  // E4 drops by one on a wrong answer and E3 counts attempts. The letters match those the program
  // side submits.
  raw::Exec(db, "update tab_answ set e4=e4-?, e3=e3+1, e2_1=?, e2=?, e1=? where rowid=?",
            {int(wrong), wrong ? "B" : "A", wrong ? "B" : "A", today, rowId});
  // Today's tab_rz row must already exist, which RecordOneAnswer ensures before timing starts.
  raw::Exec(db, "update tab_rz set A2=A2+1, A3=coalesce(A3,0)+? where A1=?", {int(wrong), today});
  // Updates every prefix from the full code down to one character, so a six-character code runs
  // six updates.
  for (qsizetype n = row.chapter.size(); n >= 1; --n)
    raw::Exec(db, "update tab_kmmc set D1=D1+1, D2=coalesce(D2,0)+? where C1=?", {int(wrong), row.chapter.left(n)});
  const PointIdLists ids = PointIdLists::FromPoints(row.points);
  // Builds one placeholder per item: three items give "?,?,?".
  const auto marks = [](const QStringList& list) { return QByteArray("?,").repeated(list.size()).chopped(1); };
  const auto values = [](const QStringList& list) { return QVariantList(list.begin(), list.end()); };
  for (const char* counter : {"q2", "q4"}) {
    // q2 counts every answer, while q4 counts only wrong ones.
    if (QByteArray(counter) == "q4" && !wrong) continue;
    // A question with no points skips the rule and regulation counters entirely.
    if (ids.points.isEmpty()) break;
    raw::Exec(db, QByteArray("update tab_rule set ") + counter + "=" + counter + "+1 where ftid in (" + marks(ids.points) + ")",
              values(ids.points));
    raw::Exec(db, QByteArray("update tab_fgmc set ") + counter + "=" + counter + "+1 where id in (" +
                      marks(ids.regulations) + ")",
              values(ids.regulations));
    raw::Exec(db, QByteArray("update tab_fgmc set ") + counter + "=" + counter + "+1 where id in (" + marks(ids.groups) +
                      ")",
              values(ids.groups));
  }
  // The review schedule: the question's row read, and written after a wrong answer or
  // when it has one (the program's interval arithmetic aside).
  const QVariantList review = raw::Exec(db, "select DueDate from tab_review where A1=?", {row.id});
  // A right first answer with no review row leaves the schedule alone.
  if (wrong || !review.isEmpty()) {
    raw::Exec(db, "select ExamDate from tab_plan");
    raw::Exec(db, "insert or replace into tab_review (A1, DueDate, Interval, Lapses, Reps, LastDate) values (?, ?, ?, ?, ?, ?)",
              {row.id, today, 1, 1, 0, today});
  }
  raw::Exec(db, "commit");
}

void RecordOneAnswer(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  const QString chapter = FullestChapter(*dm, 6);
  // Earlier runs answered the chapter: its questions are new again, so the set is whole.
  const QString inChapter = PrefixRangeCondition(QStringLiteral("A10"), chapter);
  // Deletes the chapter's review rows and clears its answers, so repeated runs start from the same
  // state.
  dm->ADOCn1.exec(QStringLiteral("delete from tab_review where A1 in (select A1 from tab_answ where %1)").arg(inChapter));
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set E1=null, E2='', E2_1='', E3=0, E4=0 where ") + inChapter);
  Dataset& set = dm->Cn1Query_tm;
  OpenPracticeQuestions(*dm, set, ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, chapter));
  const QVector<LeafRow> rows = RowsOf(set);
  // Fetches the rowids of the chapter's questions. The raw side takes the i-th entry of this list
  // and the i-th entry of rows.
  const QVariantList rowIds =
      raw::Exec(dm->ADOCn1.handle(), EngineSql(QStringLiteral("select rowid from tab_answ where ") +
                                               PrefixRangeCondition(QStringLiteral("A10"), chapter)));
  dm->RecordDayAnswer(2, 1, 2);  // today's row exists, as after the first answer
  int answered = 0, rawAnswered = 0;
  RunPaired(state, 15, 100,
            {[] {}, [&] {
               // Positions are 1-based and cycle through the set.
               const int position = answered % set.recordCount() + 1;
               // The letter flips after each full pass. With 50 questions, answers 0–49 send "A"
               // and answers 50–99 send "B".
               RecordPracticeAnswer(*dm, set, position, (answered++ / set.recordCount()) % 2 ? "B" : "A");
             }},
            {[] {}, [&] {
               const int i = rawAnswered++ % rows.size();
               // rawAnswered is incremented before the modulo, so the first raw answer is wrong
               // and the answers alternate from there.
               RecordAnswerRaw(dm->ADOCn1.handle(), rows[i], rowIds.value(i).toLongLong(), rawAnswered % 2);
             }});
}

// Mock paper 2 (100 questions) drawn into a new table, archive row and all.
QVariantList DrawGroupRaw(sqlite3* db, const DrawPlanGroup& group) {
  // Candidates have the group's type, sit under its subject prefix and are not f1 = 1.
  const QVariantList candidates = raw::Exec(
      db, EngineSql(QStringLiteral("select rowid from tab_answ where A13=? and ") +
                    PrefixRangeCondition(QStringLiteral("A10"), group.subjectPrefix) + QStringLiteral(" and f1<>1")),
      {group.typeCode});
  QVariantList picked = candidates;
  // A partial Fisher–Yates shuffle: only the first count positions are each swapped with a random
  // position at or after them.
  for (int i = 0; i < std::min<int>(group.count, picked.size()); ++i)
    picked.swapItemsAt(i, i + int(QRandomGenerator::global()->bounded(picked.size() - i)));
  // Returns all the candidates when there are fewer than the group needs.
  return picked.mid(0, std::min<int>(group.count, picked.size()));
}

// A fixed name, so that the tidy step can drop the table again.
const QString kRawPaper = QStringLiteral("tab_exam900000");

// All of the draw runs in one transaction: the archive read and insert, the new paper table, the
// subject probe, the type table read, and one insert per paper-2 group.
void DrawPaperRaw(sqlite3* db) {
  raw::Exec(db, "begin");
  raw::ReadAll(db, "select A1, A3_1 from tab_cj order by A3_1 desc");
  raw::Exec(db, "insert into tab_cj (A1, A3, A3_1, D1, PaperNo) values (?, ?, ?, ?, ?)",
            {kRawPaper, QStringLiteral("试卷"), 900000, QStringLiteral("2026-12-12"), 2});
  raw::Exec(db, EngineSql(PaperTableStatement(kRawPaper)));
  raw::ReadAll(db, EngineSql(QStringLiteral("select 1 from tab_answ where ") + SubjectFilter(2) +
                             QStringLiteral(" (f1 <> 1) limit 1")));
  raw::ReadAll(db, "select rowid, * from tab_tx2");
  for (const DrawPlanGroup& group : DrawPlan()) {
    if (group.paperNo != 2) continue;
    const QVariantList picked = DrawGroupRaw(db, group);
    // Copies each picked question together with its jx from tab_exer.
    raw::Exec(db,
              "insert into " + kRawPaper.toUtf8() +
                  "(a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,E3,E4,JX,CSBS,F1) Select "
                  "a.a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,b.jx,a.csbs,a.f1 from "
                  "tab_answ a,tab_exer b where a.a1=b.a1 and a.rowid in (" +
                  QByteArray("?,").repeated(picked.size()).chopped(1) + ")",
              picked);
  }
  raw::Exec(db, "commit");
}

void DrawPaperTwo(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  // Set before any draw and left set for the rest of the row.
  AppState::currentPaperNo = 2;
  sqlite3* db = dm->ADOCn1.handle();
  PaperNumbering drawn;
  // The tidy step drops each round's paper, so paper tables do not build up.
  RunPaired(state, 15, 1,
            {[] {}, [&] { drawn = StartNewPaper(*dm, 2, QDate(2026, 12, 12)); },
             [&] { DropPaper(*dm, drawn.tableName); }},
            {[] {}, [&] { DrawPaperRaw(db); },
             [&] {
               raw::Exec(db, "drop table " + kRawPaper.toUtf8());
               raw::Exec(db, "delete from tab_cj where A1=?", {kRawPaper});
             }});
  // Outside the timing, one more draw gives the question count and the heap it holds, and is then
  // dropped.
  const qint64 before = LiveHeapBytes();
  drawn = StartNewPaper(*dm, 2, QDate(2026, 12, 12));
  state.counters["questions"] = dm->ADOCn1.scalar(QStringLiteral("select count(*) from ") + drawn.tableName).toInt();
  state.counters["held_MiB"] = double(LiveHeapBytes() - before) / (1 << 20);
  DropPaper(*dm, drawn.tableName);
}

void GradePaper(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  AppState::currentPaperNo = 2;
  // One paper is drawn before timing, and both sides grade that same table.
  const PaperNumbering paper = StartNewPaper(*dm, 2, QDate(2026, 12, 12));
  const QByteArray statement = EngineSql(
      QStringLiteral("select sum(tab_tx2.B3) from %1,tab_tx2 where %1.A13 = tab_tx2.A1 and %1.A2 = %1.E2_1")
          .arg(paper.tableName));
  RunPaired(state, 9, 20, {[] {}, [&] { benchmark::DoNotOptimize(GradeScore(*dm, paper.tableName, 2)); }},
            {[] {}, [&] { raw::ReadAll(dm->ADOCn1.handle(), statement); }});
  DropPaper(*dm, paper.tableName);
}

// The next question: the set moves, the stem row is read and shown.
void ShowNextQuestion(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  Dataset& set = dm->Cn1Query_tm;
  OpenPracticeQuestions(*dm, set, ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, FullestChapter(*dm, 4)));
  RichTextView view;
  int position = 0, rawPosition = 0;
  RunPaired(state, 9, 50,
            {[] {}, [&] {
               // setRecNo is 1-based, which is why one is added after the modulo.
               set.setRecNo(position++ % set.recordCount() + 1);
               dm->cn1query_nr.setSql(QStringLiteral("select * from tab_exer where a1 =") +
                                      QuoteSqlText(set.text(QStringLiteral("a1"))));
               dm->cn1query_nr.open();
               view.setStoredText(dm->cn1query_nr.field(QStringLiteral("A15")).toByteArray());
             }},
            {[] {}, [&] {
               // fieldAt takes a 0-based row and reads it without moving the set's cursor.
               const QString id = set.fieldAt(rawPosition++ % set.recordCount(), set.columnOf(QStringLiteral("a1"))).toString();
               raw::ReadAll(dm->ADOCn1.handle(), "select * from tab_exer where a1 ='" + id.toUtf8() + "'");
             }});
}

// Closing a study session: the day's time, then each chapter's score where it changed.
void RecordStudyTime(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  // Makes sure today's row exists for the update to find.
  dm->RecordDayAnswer(2, 1, 2);
  sqlite3* db = dm->ADOCn1.handle();
  const QString today = BankDateValue(AppClock::today()).toString();
  RunPaired(state, 9, 5, {[] {}, [&] { dm->RecordStudyTime(QStringLiteral("0:00:01")); }},
            {[] {}, [&] {
               raw::Exec(db, "begin");
               raw::Exec(db, "update tab_rz set A4=?, D1=? where A1=?", {QStringLiteral("100.00"), QStringLiteral("00:00:01"), today});
               // Reads the whole chapter table, for the per-chapter score check.
               raw::ReadAll(db, "select rowid, * from tab_kmmc");
               raw::Exec(db, "commit");
             }});
}

// A 50,000-question upgrade merged into a copy of the bank.
void MergeUpgrade(benchmark::State& state, Scale scale) {
  const QString upgrade = BenchUpgradeFile();
  std::unique_ptr<Bank> dm;
  // Returns a null QVariant to any modal question, so the merge runs without anyone there.
  ScriptedResponder answers([](const ModalResponder::Question&) { return QVariant(); });
  Database rawBank;
  QStringList statements;
  {
    auto columnsOf = OpenBank(BenchProgramDir(scale));
    for (const QString& table : UpgradeTableNames()) {
      const QString columns = columnsOf->ADOCn1.columnNames(table).join(QLatin1Char(','));
      statements << QStringLiteral("insert into main.%1 (%2) select %2 from upgrade_file.%1").arg(table, columns);
    }
    // The last statement copies only rows whose id is not already in main.tab_fgmc.
    statements.last() += QStringLiteral(" where id not in (select id from main.tab_fgmc)");
  }
  RunPaired(state, 3, 1,
            {[&] { dm = OpenBank(CopyOfBench(scale, QStringLiteral("merge"))); },
             [&] {
               if (ImportUpgradeFile(*dm, upgrade) != UpgradeOutcome::Done) throw std::runtime_error("merge failed");
             },
             [&] { dm.reset(); }},
            {[&] { rawBank.open(CopyOfBench(scale, QStringLiteral("merge-raw")) + BankRelativePath(), BankKey()); },
             [&] {
               sqlite3* db = rawBank.handle();
               // Raises the page cache for the bulk work and sets it lower again afterwards.
               raw::Exec(db, "pragma main.cache_size = -262144");
               // Attaches the upgrade file under the schema name that the prepared statements use.
               raw::Exec(db, "attach database ? as upgrade_file key ''", {upgrade});
               raw::Exec(db, "begin");
               for (const QString& statement : statements) raw::Exec(db, statement.toUtf8());
               raw::Exec(db, "insert into tab_sj(sjbs,cpbs) values('SYN-UP','QV-SYN')");
               raw::Exec(db, "commit");
               raw::Exec(db, "detach database upgrade_file");
               raw::Exec(db, "pragma main.cache_size = -2000");
             },
             [&] { rawBank.close(); }});
}

// Today's target, read again each time a screen closes over the menu.
void ReadTodaysFigures(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  const QDate today = AppClock::today();
  const QString day = BankDateValue(today).toString();
  sqlite3* db = dm->ADOCn1.handle();
  // The raw side runs eight queries per call, against the program's ReadStudyFigures.
  RunPaired(state, 9, 5, {[] {}, [&] { benchmark::DoNotOptimize(ReadStudyFigures(*dm, today)); }},
            {[] {}, [&] {
               raw::Exec(db, "select ExamDate from tab_plan");
               raw::Exec(db, "select PlanMark, PlanAmount from tab_plan");
               raw::Exec(db, "select newleft from tab_tally");
               raw::Exec(db, "select count(*) from tab_answ where E1 = ? and E3 = 1", {day});
               raw::Exec(db, "select A2 from tab_rz where A1 = ?", {day});
               raw::Exec(db, "select count(*) from tab_review r, tab_answ a where r.A1=a.A1 and a.f1<>1 and r.DueDate <= ?",
                         {day});
               raw::Exec(db, "select count(*) from tab_review r, tab_answ a where r.A1=a.A1 and r.LastDate = ? and "
                             "not (a.E3 = 1 and a.E1 = ?)", {day, day});
               // Counts questions whose E4 is negative that have no review row, leaving out f1 =
               // 1.
               raw::Exec(db, "select count(*) from tab_answ where E4 < 0 and f1<>1 and A1 not in (select A1 from tab_review)");
             }});
}

// Searches as a learner types them: a phrase in every stem (the list fills at once),
// one numbered question, two words of the analyses, and a word in no text.
const QStringList kSearches = {QStringLiteral("安全生产"), QStringLiteral("第4242题"), QStringLiteral("依据 条款"),
                               QStringLiteral("应急预案")};

// The statements a search sends, until the list is full or the candidates run out.
int SearchRaw(sqlite3* db, const QString& expression, int limit, SearchKind kind) {
  // Picks the word table and the row statement for the kind; %1 is later replaced with
  // placeholders.
  const QByteArray words = kind == SearchKind::Question ? "tab_findquestionwords" : "tab_findarticlewords";
  const QByteArray slice =
      kind == SearchKind::Question
          ? "select t.ref, a.A10, k.C2, t.stem, t.analysis, t.note from tab_findtext t "
            "join tab_answ a on a.A1=t.ref left join tab_kmmc k on k.C1=a.A10 "
            "where t.docid in (%1) and t.kind=1 and (a.E2 is null or a.E2 <> 'zero') order by t.docid"
          : "select t.ref, r.id, g.n, t.stem, t.analysis, t.note from tab_findtext t "
            "join tab_rule r on r.ftid=t.ref left join tab_fgmc g on g.id=r.id "
            "where t.docid in (%1) and t.kind=2 order by t.docid";
  int listed = 0;
  // Keyset paging: each page fetches up to 1000 docids after the last one seen, until the limit is
  // reached or no docids remain.
  for (qint64 after = -1; listed < limit;) {
    const QVariantList page = raw::Exec(
        db, "select docid from " + words + " where words match ? and docid > ? order by docid limit 1000",
        {expression, after});
    if (page.isEmpty()) break;
    after = page.last().toLongLong();
    // The limit is checked per chunk of 64. With a limit of 200 and full chunks, the count goes
    // 64, 128, 192, 256 and then stops.
    for (qsizetype start = 0; start < page.size() && listed < limit; start += 64) {
      const QVariantList ids = page.mid(start, 64);
      // One "?" plus ",?" for each remaining id: 64 ids give 64 placeholders. The chunk is never
      // empty, because start is less than the page size.
      const QByteArray marks = QByteArray("?").append(QByteArray(",?").repeated(int(ids.size()) - 1));
      listed += int(raw::Exec(db, QByteArray(slice).replace("%1", marks), ids).size());
    }
  }
  return listed;
}

// One row of searches, program against raw statements, alternating.
void RunSearches(benchmark::State& state, Scale scale, const QStringList& queries,
                 SearchKind kind = SearchKind::Question) {
  auto dm = OpenBank(BenchProgramDir(scale));
  QStringList expressions;
  // Expressions are built outside the timing for the raw side only. The program side gets the
  // typed query and builds its own.
  for (const QString& query : queries) expressions.append(SearchMatchExpression(query));
  int next = 0, rawNext = 0;
  RunPaired(state, 15, 4,
            {[] {}, [&] { benchmark::DoNotOptimize(SearchBank(dm->ADOCn1, queries[next++ % queries.size()], kind)); }},
            {[] {}, [&] {
               benchmark::DoNotOptimize(
                   SearchRaw(dm->ADOCn1.handle(), expressions[rawNext++ % expressions.size()], 200, kind));
             }});
  // The count comes from one untimed search for the first query.
  state.counters["hits_first"] = SearchBank(dm->ADOCn1, queries[0], kind).hits.size();
}

void SearchQuestions(benchmark::State& state, Scale scale) { RunSearches(state, scale, kSearches); }

// A phrase every question holds and no article (and the other way round): the kind
// is told apart inside the index, so finding nothing costs nothing.
void SearchArticlesForAQuestionPhrase(benchmark::State& state, Scale scale) {
  RunSearches(state, scale, {QStringLiteral("安全生产")}, SearchKind::Article);
}

void SearchQuestionsForAnArticlePhrase(benchmark::State& state, Scale scale) {
  RunSearches(state, scale, {QStringLiteral("生产经营单位")}, SearchKind::Question);
}

// From Enter to the list on screen: the search, the list's rows and their painting.
void SearchWindowList(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  SearchWindow window(*dm, SearchKind::Question);
  // The window is shown so that the repaints actually paint.
  window.show();
  auto* list = window.findChild<QWidget*>(QStringLiteral("results"));
  const QString expression = SearchMatchExpression(kSearches.first());
  RunPaired(state, 15, 2,
            {[] {}, [&] {
               window.search(kSearches.first());
               window.repaint();
               list->repaint();
             }},
            {[] {}, [&] { benchmark::DoNotOptimize(SearchRaw(dm->ADOCn1.handle(), expression, 200, SearchKind::Question)); }});
}

// 通过预测: each paper's draw groups, counted in the engine.
void EstimatePassing(benchmark::State& state, Scale scale) {
  auto dm = OpenBank(BenchProgramDir(scale));
  sqlite3* db = dm->ADOCn1.handle();
  // For each of the five papers, the raw side reads the type table before and after two counts per
  // draw group: the size of the pool, and the pool's answered rows together with how many of them
  // match A2.
  RunPaired(state, 9, 2, {[] {}, [&] { benchmark::DoNotOptimize(EstimatePapers(*dm)); }},
            {[] {}, [&] {
               for (int paperNo = 1; paperNo <= 5; ++paperNo) {
                 const QByteArray types = "select A1, B1, B2, B3 from tab_tx" + QByteArray::number(paperNo);
                 raw::ReadAll(db, types);
                 for (const DrawPlanGroup& g : DrawPlan()) {
                   if (g.paperNo != paperNo) continue;
                   const QByteArray pool = (QStringLiteral(" from tab_answ where A13=? and ") +
                                            PrefixRangeCondition(QStringLiteral("A10"), g.subjectPrefix) +
                                            QStringLiteral(" and f1<>1"))
                                               .toUtf8();
                   raw::Exec(db, "select count(*)" + pool, {g.typeCode});
                   raw::Exec(db, "select count(*), total(E2 = A2)" + pool + " and E2 <> ''", {g.typeCode});
                 }
                 raw::ReadAll(db, types);
               }
             }});
}

// Searches inside runs and across punctuation: digits inside a number, a phrase over a
// comma, a pair of brackets around a blank (symbols alone), a letter with its stop.
void SearchInsideRuns(benchmark::State& state, Scale scale) {
  RunSearches(state, scale,
              {QStringLiteral("242"), QStringLiteral("说法，正确"), QStringLiteral("（　）"), QStringLiteral("A．")});
}

// A bank of an earlier version opened for the first time: the word index is made from
// every question and article text.
void BuildSearchIndex(benchmark::State& state, Scale scale) {
  Database bank;
  // Opens a fresh copy, then drops every trigger and the three index tables, so the bank has no
  // word index left to use.
  const auto withoutIndex = [&](const QString& name) {
    bank.open(CopyOfBench(scale, name) + BankRelativePath(), BankKey());
    for (const QVariantList& row : bank.select(QStringLiteral("select name from sqlite_master where type='trigger'")).rows)
      bank.exec(QStringLiteral("drop trigger ") + row.at(0).toString());
    for (const char* table : {"tab_findquestionwords", "tab_findarticlewords", "tab_findtext"})
      bank.exec(QStringLiteral("drop table ") + QLatin1String(table));
  };
  // Both sides build the index on the same Database object, each on its own fresh copy.
  RunPaired(state, 3, 1, {[&] { withoutIndex(QStringLiteral("index")); }, [&] { AddSearchIndex(bank); }, [&] { bank.close(); }},
            {[&] { withoutIndex(QStringLiteral("index-raw")); },
             [&] {
               sqlite3* db = bank.handle();
               raw::Exec(db, "pragma main.cache_size = -262144");
               raw::Exec(db, "begin");
               raw::Exec(db, "create table tab_findtext (docid INTEGER PRIMARY KEY, kind INTEGER NOT NULL, ref TEXT "
                             "COLLATE NOCASE NOT NULL, stem TEXT, analysis TEXT, note TEXT)");
               raw::Exec(db, "create unique index ix_findtext_ref on tab_findtext (ref, kind)");
               raw::Exec(db, "create virtual table tab_findquestionwords using fts4(words, matchinfo=fts3)");
               raw::Exec(db, "create virtual table tab_findarticlewords using fts4(words, matchinfo=fts3)");
               // qv_plain and qv_words must be registered on this connection; otherwise the insert
               // fails and raw::Exec throws.
               raw::Exec(db, "insert into tab_findtext(kind, ref, stem, analysis) select 1, A1, qv_plain(A15), "
                             "qv_plain(jx) from tab_exer");
               // The insert is "or ignore" because the unique index on (ref, kind) would reject a
               // repeated article ref.
               raw::Exec(db, "insert or ignore into tab_findtext(kind, ref, stem, analysis) select 2, ftid, sn, "
                             "qv_plain(n) from tab_rule");
               raw::Exec(db, "insert into tab_findquestionwords(docid, words) select docid, qv_words(stem, analysis, "
                             "note) from tab_findtext where kind=1");
               raw::Exec(db, "insert into tab_findarticlewords(docid, words) select docid, qv_words(stem, analysis, "
                             "note) from tab_findtext where kind=2");
               raw::Exec(db, "commit");
               raw::Exec(db, "pragma main.cache_size = -2000");
             },
             [&] { bank.close(); }});
}

// Names take the form row/scale, which ScaleTableReporter splits on. Iterations(1) leaves the
// sampling to RunPaired's rounds, and UseManualTime reports the median it sets.
void Register(const char* name, void (*row)(benchmark::State&, Scale), const QList<Scale>& scales) {
  for (Scale scale : scales) {
    benchmark::RegisterBenchmark((QByteArray(name) + '/' + ScaleName(scale).toUtf8()).constData(), row, scale)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

// Like Register, but also passes the chapter code length to OpenSet.
void RegisterOpenSet(const char* name, int codeLength, const QList<Scale>& scales) {
  for (Scale scale : scales) {
    benchmark::RegisterBenchmark((QByteArray(name) + '/' + ScaleName(scale).toUtf8()).constData(), OpenSet, scale,
                                 codeLength)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, so the widgets run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QList<Scale> all = {Scale::Demo, Scale::K100, Scale::K300};
  // Rows whose cost must follow the learner's set, not the bank, also at 10k.
  const QList<Scale> scaled = {Scale::Demo, Scale::K10, Scale::K100, Scale::K300};
  Register("DrawPaper2", DrawPaperTwo, all);
  RegisterOpenSet("OpenDueReviewSet", 0, all);
  RegisterOpenSet("OpenSectionSet", 4, all);
  RegisterOpenSet("OpenChapterSet", 6, all);
  Register("RecordOneAnswer", RecordOneAnswer, all);
  Register("GradePaper2", GradePaper, all);
  Register("ShowNextQuestion", ShowNextQuestion, all);
  Register("RecordStudyTime", RecordStudyTime, all);
  Register("SearchQuestions", SearchQuestions, all);
  Register("SearchInsideRuns", SearchInsideRuns, all);
  Register("SearchWindowList", SearchWindowList, all);
  Register("SearchArticlesForAQuestionPhrase", SearchArticlesForAQuestionPhrase, scaled);
  Register("SearchQuestionsForAnArticlePhrase", SearchQuestionsForAnArticlePhrase, scaled);
  Register("ReadTodaysFigures", ReadTodaysFigures, scaled);
  Register("EstimatePassing", EstimatePassing, scaled);
  Register("BuildSearchIndex", BuildSearchIndex, scaled);
  // The upgrade file belongs to the synthetic banks' product, not the demo bank's.
  Register("MergeUpgrade50k", MergeUpgrade, {Scale::K10, Scale::K100, Scale::K300});
  benchmark::Initialize(&argc, argv);
  // Rows registered for the "all" scales have no 10k entry, so they are left out of the final
  // scale table.
  ScaleTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
