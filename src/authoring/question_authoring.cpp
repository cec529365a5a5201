/*
 * Builds and stores the learner's own questions. An id is made from the chapter, the type code,
 * the option count and a number one above the largest existing user id. Each question then becomes
 * a tab_answ row holding its answer and point slots, and a tab_exer row holding its RTF stem and
 * analysis. The counters in tab_kmmc, tab_rule and tab_fgmc are raised only after every row of a
 * batch is inserted, through CounterRaises, all inside one transaction. The remaining helpers read
 * the current paper's type table, move point ids between slots k3… and a record, build point
 * labels and recount an article's questions from the slots.
 */
#include "authoring/question_authoring.h"

#include <QHash>
#include <QSet>

#include "shell/services/app_state.h"
#include "store/bank.h"
#include "store/dataset.h"
#include "store/schema.h"
#include "store/sql_database.h"

namespace {

const char* const kSubjectiveTypeNames[] = {"简答", "主观", "申论综述", "综合", "计算"};

// Slot index 0 is column k3, so the last index, kPointSlotCount - 1 = 9, is k12.
QString SlotName(int index) { return QStringLiteral("k%1").arg(index + 3); }

// "?,?,…" for n bound values.
QString Marks(qsizetype n) {
  QStringList marks;
  for (qsizetype i = 0; i < n; ++i) marks.append(QStringLiteral("?"));
  return marks.join(QLatin1Char(','));
}

// Columns and bound values grow in step, with point slots filled from k3 in point order. With two
// points the columns are (a1,a2,a2_1,a10,a13,k3,k4,f1) and seven values are bound. f1 takes the
// literal 2 written after the marks, so it is not counted among the bound values.
void InsertQuestionRow(Database& db, const QString& id, const NewQuestion& q) {
  QString columns = QStringLiteral("(a1,a2,a2_1,a10,a13");
  QVariantList values = {id, q.answer, q.options, q.chapter, q.typeCode};
  for (int i = 0; i < q.pointIds.size(); ++i) {
    columns += QLatin1Char(',') + SlotName(i);
    values.append(q.pointIds[i]);
  }
  columns += QStringLiteral(",f1)");
  db.exec(QStringLiteral("insert into tab_answ ") + columns + QStringLiteral(" values (") + Marks(values.size()) +
              QStringLiteral(",2)"),
          SqlArgs::List(values));
}

// The jx column and its named value are added together, and only when there is an analysis, so a
// question without one leaves jx out of the insert.
void InsertTextRow(Database& db, const QString& id, const NewQuestion& q) {
  const bool withAnalysis = !q.analysis.isEmpty();
  SqlArgs args = SqlArgs::Named({{QStringLiteral("A1"), id}, {QStringLiteral("A15"), q.stem}});
  if (withAnalysis) args.named.append({QStringLiteral("jx"), q.analysis});
  db.exec(QStringLiteral("insert into tab_exer (a1,a15") + (withAnalysis ? QStringLiteral(",jx") : QString()) +
              QStringLiteral(") values(:A1,:A15") + (withAnalysis ? QStringLiteral(",:jx") : QString()) +
              QLatin1Char(')'),
          args);
}

// How many questions each counter gains from questions stored together, so each
// counter row is written once however many of them it counts.
class CounterRaises {
 public:
  // A question counts once in its chapter and the chapter's ancestors, and once in each
  // article, regulation and group heading its points name, however many points name it.
  void add(const NewQuestion& question) {
    // The set drops repeated prefixes. Chapter "010203" counts in "010203", "0102" and "01".
    // Chapter "0102" yields "0102", "0102" and "01", which collapse to two keys, so it is counted
    // once in each.
    for (const QString& chapter : QSet<QString>{question.chapter, question.chapter.left(4), question.chapter.left(2)})
      ++chapters_[chapter];
    // A question without points changes only the chapter counters.
    if (question.pointIds.isEmpty()) return;
    // The points are split into article, regulation and group id lists, and each distinct id in
    // each list gains one.
    const PointIdLists lists = PointIdLists::FromPoints(question.pointIds);
    CountOnce(lists.points, articles_);
    CountOnce(lists.regulations, regulations_);
    CountOnce(lists.groups, groups_);
  }

  void apply(Database& db) const {
    // Regulations and groups both raise tab_fgmc.q, so an id present in both maps gets two updates
    // that add both gains.
    Raise(db, QStringLiteral("update tab_kmmc set c3=c3+? where C1 = ?"), chapters_);
    Raise(db, QStringLiteral("update tab_rule set q=q+? where ftid = ?"), articles_);
    Raise(db, QStringLiteral("update tab_fgmc set q=q+? where id = ?"), regulations_);
    Raise(db, QStringLiteral("update tab_fgmc set q=q+? where id = ?"), groups_);
  }

 private:
  // Because of the set, a question naming the same id twice adds 1 to it, not 2.
  static void CountOnce(const QStringList& ids, QHash<QString, int>& gains) {
    for (const QString& id : QSet<QString>(ids.cbegin(), ids.cend())) ++gains[id];
  }

  // One update per distinct key. The gain is bound before the key, matching the order of the two ?
  // marks in each statement.
  static void Raise(Database& db, const QString& statement, const QHash<QString, int>& gains) {
    for (auto gain = gains.cbegin(); gain != gains.cend(); ++gain) db.exec(statement, {gain.value(), gain.key()});
  }

  QHash<QString, int> chapters_;
  QHash<QString, int> articles_;
  QHash<QString, int> regulations_;
  QHash<QString, int> groups_;
};

}  // namespace

// A current paper number of 0 is replaced by 1 in the shared state itself. The A1 index is set
// before the table is opened, so the loop reads the types sorted by code.
QVector<QuestionType> LoadTypeList(Bank& dm) {
  if (AppState::currentPaperNo == 0) AppState::currentPaperNo = 1;
  Dataset& table = dm.Cn1Table_tx;
  table.setIndexFieldNames(QStringLiteral("A1"));
  dm.OpenTypeTable(AppState::currentPaperNo);
  QVector<QuestionType> types;
  for (table.first(); !table.eof(); table.next())
    types.append({int(table.integer(QStringLiteral("A1"))), table.text(QStringLiteral("B1")).trimmed()});
  // Rewinds so the data module's table is left on its first record after the scan.
  table.first();
  return types;
}

bool IsSubjectiveTypeName(const QString& name) {
  for (const char* subjective : kSubjectiveTypeNames)
    if (name == QString::fromUtf8(subjective)) return true;
  return false;
}

// 42 gives "00042", 999 gives "00999" and 1000 gives "1000".
QString UserQuestionSequence(int number) {
  return number < 1000 ? QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) : QString::number(number);
}

// Example: chapter "010203", type 1, 4 options and number 42 give "US0102031400042".
QString UserQuestionId(const QString& chapter, int typeCode, int optionCount, int number) {
  return QStringLiteral("US") + chapter + QString::number(typeCode) + QString::number(optionCount) +
         UserQuestionSequence(number);
}

// A two-character code is a subject and never takes questions. Otherwise this counts the chapters
// whose codes are longer and begin with this code. "0102" with "010203" present counts 1 and so
// takes none.
bool ChapterTakesQuestions(Database& db, const QString& chapterCode) {
  if (chapterCode.size() <= 2) return false;
  const QVariant under = db.scalar(
      QStringLiteral("select count(*) from tab_kmmc where length(C1) > ? and substr(C1, 1, ?) = ?"),
      {chapterCode.size(), chapterCode.size(), chapterCode});
  return under.toInt() == 0;
}

// With no id beginning with "U" the maximum is null, which converts to 0, so the first number is
// 1.
int NextUserQuestionNumber(Database& db) {
  const QVariant largest =
      db.scalar(QStringLiteral("select MAX(CINT(Right(A1,4))) as r4m from tab_answ where Left(A1,1) = 'U'"));
  return int(largest.toLongLong()) + 1;
}

std::optional<QString> NextUserQuestionId(Database& db, const QString& chapter, int typeCode, int optionCount) {
  const int number = NextUserQuestionNumber(db);
  // Above 9999 no id is made. The id's sequence is the same number that was checked.
  if (number > kMaxUserQuestionNumber) return std::nullopt;
  return UserQuestionId(chapter, typeCode, optionCount, number);
}

// Every question row and text row is inserted before the counters are raised once for the whole
// batch. The commit is reached only after all inserts and updates have run without throwing.
void InsertNewQuestions(Database& db, const QVector<NumberedQuestion>& questions) {
  Transaction transaction(db);
  CounterRaises raises;
  for (const NumberedQuestion& numbered : questions) {
    InsertQuestionRow(db, numbered.id, numbered.question);
    InsertTextRow(db, numbered.id, numbered.question);
    raises.add(numbered.question);
  }
  raises.apply(db);
  transaction.commit();
}

void InsertNewQuestion(Database& db, const QString& id, const NewQuestion& question) {
  // A single question goes through the batch path as a one-element list, so it gets the same
  // counter handling and the same transaction.
  InsertNewQuestions(db, {{id, question}});
}

int TypeCodeOfName(Database& db, int paperNo, const QString& name) {
  // The type table name is derived from the paper number and quoted as an identifier. When no row
  // matches, the result is a null variant, which converts to 0.
  const QVariant code =
      db.scalar(QStringLiteral("select a1 from %1 where b1=?").arg(QuoteSqlIdentifier(TypeTableName(paperNo))), {name});
  return int(code.toLongLong());
}

// Slots are trimmed and empty ones are skipped wherever they sit, so a gap between filled slots is
// closed in the returned list.
QStringList PointSlotIds(const Dataset& question) {
  QStringList ids;
  for (int i = 0; i < kPointSlotCount; ++i) {
    const QString id = question.text(SlotName(i)).trimmed();
    if (!id.isEmpty()) ids.append(id);
  }
  return ids;
}

// Slots after the last id are set to an empty string rather than to null.
void WritePointSlots(Dataset& question, const QStringList& ids) {
  for (int i = 0; i < kPointSlotCount; ++i)
    question.setField(SlotName(i), i < ids.size() ? QVariant(ids[i]) : QVariant(QStringLiteral("")));
}

QString LinkedPointLabel(Database& db, const QString& pointId) {
  // ftid finds the article; its id column names the regulation, whose name n is then read from
  // tab_fgmc.
  const QueryResult article = db.select(QStringLiteral("select id, sn from tab_rule where ftid=?"), {pointId});
  if (article.rows.isEmpty()) return {};
  const QString regulationId = article.rows[0][0].toString();
  const QString title = article.rows[0][1].toString().trimmed();
  const QString regulation =
      db.scalar(QStringLiteral("select n from tab_fgmc where id=?"), {regulationId}).toString().trimmed();
  // No separator is put between the regulation name and the title.
  return regulation + title;
}

QString PickedPointLabel(const QString& regulationName, const QString& articleTitle) {
  return regulationName + QLatin1Char('[') + articleTitle + QLatin1Char(']');
}

void RecountPointQuestions(Database& db, const QStringList& pointIds) {
  // Each slot on the left of its comparison, so ids compare without letter case like every key.
  QStringList slotTests;
  // Builds "k3=:id or k4=:id … or k12=:id" once and reuses it for each id.
  for (int i = 0; i < kPointSlotCount; ++i) slotTests.append(SlotName(i) + QStringLiteral("=:id"));
  const QString countStatement =
      QStringLiteral("select count(*) as c from tab_answ where ") + slotTests.join(QStringLiteral(" or "));
  // Each article's q is set to a fresh count rather than raised, unlike CounterRaises.
  for (const QString& id : pointIds) {
    const QVariant count = db.scalar(countStatement, SqlArgs::Named({{QStringLiteral("id"), id}}));
    db.exec(QStringLiteral("update tab_rule set q=? where ftid=?"), {count.toLongLong(), id});
  }
}
