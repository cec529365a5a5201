/*
 * Tests the storage layer behind question entry directly on a fixture bank, with no window: id
 * building and numbering, inserts with their counters and rollback, type lookups, point slots and
 * labels. SetUp fixes the current paper at 1, which LoadTypeList reads from AppState.
 * addOwnQuestion plants rows whose ids steer the next sequence number. question() builds a type-21
 * question with answer AC, 4 options and an RTF stem, so each test changes only what it checks.
 */
#include "authoring/question_authoring.h"

#include <gtest/gtest.h>

#include "authoring_support.h"
#include "shell/services/app_state.h"
#include "store/bank.h"

namespace {

class QuestionAuthoringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState::currentPaperNo = 1;
    dm = bank.open();
  }
  Database& db() { return dm->ADOCn1; }
  // Plants an own question in chapter 010203; only its id matters to the numbering tests.
  void addOwnQuestion(const QString& id) {
    db().exec(QStringLiteral("insert into tab_answ (a1, a2, a10, a13, f1) values (?, 'A', '010203', 11, 2)"), {id});
  }
  static NewQuestion question(const QString& chapter, const QStringList& points = {}) {
    NewQuestion q;
    q.chapter = chapter;
    q.answer = QStringLiteral("AC");
    q.options = QStringLiteral("4");
    q.typeCode = 21;
    q.pointIds = points;
    q.stem = PlainTextToRtf(QStringLiteral("下列哪些属于从业人员的权利？"));
    return q;
  }

  FixtureBank bank{AuthoringContent};
  std::unique_ptr<Bank> dm;
};

// An id is US + chapter + type code + option count + number. The number is zero-padded to five
// places below 1000 and written in four digits from 1000 on. Example: 010203, 11, 4, 7 gives
// US01020311400007.
TEST(UserQuestionIdTest, ComposesChapterTypeOptionsAndSequence) {
  struct Case {
    const char* chapter;
    int type;
    int options;
    int number;
    const char* id;
  };
  const Case cases[] = {
      {"010203", 11, 4, 7, "US01020311400007"},
      {"010203", 21, 5, 1, "US01020321500001"},
      {"010203", 11, 4, 999, "US01020311400999"},
      {"010203", 11, 4, 1000, "US0102031141000"},  // four digits from 1000 on
      {"010203", 11, 4, 9999, "US0102031149999"},
      {"0102", 41, 2, 12, "US010241200012"},  // a four-character chapter gives a shorter id
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserQuestionId(QString::fromLatin1(c.chapter), c.type, c.options, c.number), QString::fromLatin1(c.id))
        << c.number;
}

// The next number is one more than the largest value found in the last four characters of own ids.
// …0999 gives 1000, and once …1000 is added it gives 1001, even though the two ids differ in
// length.
TEST_F(QuestionAuthoringTest, NextNumberFollowsTheLastFourCharactersOfOwnQuestions) {
  EXPECT_EQ(NextUserQuestionNumber(db()), 1);  // delivered ids never begin with "U"
  addOwnQuestion(QStringLiteral("US01020311400999"));
  EXPECT_EQ(NextUserQuestionNumber(db()), 1000);
  addOwnQuestion(QStringLiteral("US0102031141000"));
  EXPECT_EQ(*NextUserQuestionId(db(), QStringLiteral("010203"), 11, 4), QStringLiteral("US0102031141001"));
}

// With 9999 taken, the next number would be 10000, which is past four digits, so no id is
// returned.
TEST_F(QuestionAuthoringTest, RefusesTheTenThousandthQuestion) {
  addOwnQuestion(QStringLiteral("US0102031149999"));
  EXPECT_FALSE(NextUserQuestionId(db(), QStringLiteral("010203"), 11, 4).has_value());
}

// The last four characters, ABCD, are not a number, and the lookup raises SqlError.
TEST_F(QuestionAuthoringTest, AnOwnIdNotEndingInANumberIsAnError) {
  addOwnQuestion(QStringLiteral("US010203114ABCD"));
  EXPECT_THROW(NextUserQuestionNumber(db()), SqlError);
}

// An answer and stem containing quotes and asterisks come back exactly as given. The options "4"
// are stored in a2_1 as 4, and k3 stays null because no points are linked.
TEST_F(QuestionAuthoringTest, StoresTheQuestionItsTextsAndValuesAsTyped) {
  NewQuestion q = question(QStringLiteral("010203"));
  q.answer = QStringLiteral("A'B*");
  q.stem = PlainTextToRtf(QStringLiteral("含'引号'和*号的题干"));
  q.analysis = PlainTextToRtf(QStringLiteral("解析"));
  InsertNewQuestion(db(), QStringLiteral("US01020321400001"), q);
  const QueryResult row =
      db().select(QStringLiteral("select a2, a2_1, a10, a13, f1, k3 from tab_answ where a1='US01020321400001'"));
  ASSERT_EQ(row.rows.size(), 1);
  EXPECT_EQ(row.rows[0][0].toString(), QStringLiteral("A'B*"));
  EXPECT_EQ(row.rows[0][1].toInt(), 4);
  EXPECT_EQ(row.rows[0][2].toString(), QStringLiteral("010203"));
  EXPECT_EQ(row.rows[0][3].toInt(), 21);
  EXPECT_EQ(row.rows[0][4].toInt(), 2);
  EXPECT_TRUE(row.rows[0][5].isNull());
  const QueryResult texts = db().select(QStringLiteral("select a15, jx from tab_exer where a1='US01020321400001'"));
  EXPECT_EQ(RtfToPlainText(texts.rows[0][0].toByteArray()).trimmed(), QStringLiteral("含'引号'和*号的题干"));
  EXPECT_EQ(RtfToPlainText(texts.rows[0][1].toByteArray()).trimmed(), QStringLiteral("解析"));
}

// Leaving analysis unset leaves jx null.
TEST_F(QuestionAuthoringTest, AQuestionWithoutAnalysisHasNone) {
  InsertNewQuestion(db(), QStringLiteral("US01020321400001"), question(QStringLiteral("010203")));
  EXPECT_TRUE(db().scalar(QStringLiteral("select jx from tab_exer where a1='US01020321400001'")).isNull());
}

// The chapter id is read in two-character steps: 010203 raises 01, 0102 and 010203, while 0102
// raises only 01 and 0102.
TEST_F(QuestionAuthoringTest, RaisesTheQuestionCountsOfTheChapterAndItsAncestors) {
  struct Case {
    const char* chapter;
    QList<int> raised;  // of 01, 0102, 010203
  };
  const Case cases[] = {{"010203", {1, 1, 1}}, {"0102", {1, 1, 0}}};
  int n = 0;
  for (const Case& c : cases) {
    const QStringList chapters = {QStringLiteral("01"), QStringLiteral("0102"), QStringLiteral("010203")};
    QList<qint64> before;
    for (const QString& chapter : chapters)
      before.append(CounterOf(db(), QStringLiteral("tab_kmmc"), QStringLiteral("C1"), chapter, QStringLiteral("C3")));
    // ++n gives each insert its own id, US1 and then US2.
    InsertNewQuestion(db(), QStringLiteral("US%1").arg(++n), question(QString::fromLatin1(c.chapter)));
    for (int i = 0; i < chapters.size(); ++i)
      EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_kmmc"), QStringLiteral("C1"), chapters[i], QStringLiteral("C3")) -
                    before[i],
                c.raised[i])
          << c.chapter << " in " << chapters[i].toStdString();
  }
}

// Three articles under two regulations of group A. Each article and each regulation rises by one,
// and group A rises once, not three times. The points fill k3, k4 and k5 in order, and k6 stays
// null.
TEST_F(QuestionAuthoringTest, CountsEachArticleRegulationAndGroupOncePerQuestion) {
  const QStringList points = {QStringLiteral("A00001001"), QStringLiteral("A00001002"), QStringLiteral("A00002002")};
  const auto count = [this](const QString& table, const QString& key, const QString& id) {
    return CounterOf(db(), table, key, id);
  };
  const qint64 article1 = count(QStringLiteral("tab_rule"), QStringLiteral("ftid"), points[0]);
  const qint64 article3 = count(QStringLiteral("tab_rule"), QStringLiteral("ftid"), points[2]);
  const qint64 regulation1 = count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A00001"));
  const qint64 regulation2 = count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A00002"));
  const qint64 group = count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A"));
  InsertNewQuestion(db(), QStringLiteral("US01020321400001"), question(QStringLiteral("010203"), points));
  EXPECT_EQ(count(QStringLiteral("tab_rule"), QStringLiteral("ftid"), points[0]), article1 + 1);
  EXPECT_EQ(count(QStringLiteral("tab_rule"), QStringLiteral("ftid"), points[2]), article3 + 1);
  EXPECT_EQ(count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A00001")), regulation1 + 1);
  EXPECT_EQ(count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A00002")), regulation2 + 1);
  EXPECT_EQ(count(QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A")), group + 1);
  const QueryResult slots =
      db().select(QStringLiteral("select k3, k4, k5, k6 from tab_answ where a1='US01020321400001'"));
  EXPECT_EQ(slots.rows[0][0].toString(), points[0]);
  EXPECT_EQ(slots.rows[0][2].toString(), points[2]);
  EXPECT_TRUE(slots.rows[0][3].isNull());
}

// Questions stored together raise each counter by how many of them it counts, as
// storing them one by one would.
TEST_F(QuestionAuthoringTest, QuestionsStoredTogetherRaiseEachCounterByTheirNumber) {
  const QStringList bothArticles = {QStringLiteral("A00001001"), QStringLiteral("A00001002")};
  const QStringList firstArticle = {QStringLiteral("A00001001")};
  const auto count = [this](const QString& table, const QString& key, const QString& id, const QString& column) {
    return CounterOf(db(), table, key, id, column);
  };
  struct Counter {
    QString table, key, id, column;
    qint64 gain;
  };
  const QString q = QStringLiteral("q");
  // Worked gains: US1 and US2 are in 010203 and US3 in 0102, so 01 and 0102 gain 3 and 010203
  // gains 2. A00001001 is linked by US1 and US2 (2), and A00001002 by US1 only (1). Regulation
  // A00001 and group A count questions, so US1 adds one despite its two articles, giving 2.
  const QVector<Counter> counters = {
      {QStringLiteral("tab_kmmc"), QStringLiteral("C1"), QStringLiteral("01"), QStringLiteral("C3"), 3},
      {QStringLiteral("tab_kmmc"), QStringLiteral("C1"), QStringLiteral("0102"), QStringLiteral("C3"), 3},
      {QStringLiteral("tab_kmmc"), QStringLiteral("C1"), QStringLiteral("010203"), QStringLiteral("C3"), 2},
      {QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00001001"), q, 2},
      {QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00001002"), q, 1},
      {QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A00001"), q, 2},
      {QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A"), q, 2},
  };
  QVector<qint64> before;
  for (const Counter& c : counters) before.append(count(c.table, c.key, c.id, c.column));
  InsertNewQuestions(db(), {{QStringLiteral("US1"), question(QStringLiteral("010203"), bothArticles)},
                            {QStringLiteral("US2"), question(QStringLiteral("010203"), firstArticle)},
                            {QStringLiteral("US3"), question(QStringLiteral("0102"))}});
  for (qsizetype i = 0; i < counters.size(); ++i)
    EXPECT_EQ(count(counters[i].table, counters[i].key, counters[i].id, counters[i].column) - before[i],
              counters[i].gain)
        << counters[i].table.toStdString() << " " << counters[i].id.toStdString();
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tab_answ where a1 in ('US1','US2','US3')")).toInt(), 3);
}

// A failure at any statement of the save leaves the bank as it was.
TEST_F(QuestionAuthoringTest, AFailedSaveLeavesTablesAndCountersUnchanged) {
  struct Case {
    const char* name;
    const char* sabotage;
  };
  // The first case puts a tab_exer row with the new id in place beforehand, so the text insert
  // fails; the second aborts the tab_fgmc update. Either way the call throws, no transaction stays
  // open, and neither the counters nor tab_answ change.
  const Case cases[] = {
      {"stale text row", "insert into tab_exer (a1) values ('US01020321400001')"},
      {"last counter update",
       "create trigger refuse_fgmc before update on tab_fgmc begin select raise(abort, 'refused'); end"},
  };
  for (const Case& c : cases) {
    FixtureBank fresh(AuthoringContent);
    auto module = fresh.open();
    Database& bankDb = module->ADOCn1;
    bankDb.exec(QString::fromLatin1(c.sabotage));
    const QString before = CounterDump(bankDb);
    EXPECT_THROW(InsertNewQuestion(bankDb, QStringLiteral("US01020321400001"),
                                   question(QStringLiteral("010203"), {QStringLiteral("A00001001")})),
                 SqlError)
        << c.name;
    EXPECT_FALSE(bankDb.inTransaction()) << c.name;
    EXPECT_EQ(CounterDump(bankDb), before) << c.name;
    EXPECT_TRUE(bankDb.scalar(QStringLiteral("select a1 from tab_answ where a1='US01020321400001'")).isNull())
        << c.name;
  }
}

// The whole name must match on the given paper. 简答 exists on paper 2 but gives 0 on paper 1, and a
// name with quotes or an empty name also gives 0.
TEST_F(QuestionAuthoringTest, FindsATypeByItsExactNameOnly) {
  struct Case {
    int paperNo;
    const char* name;
    int code;
  };
  const Case cases[] = {
      {1, "多选题", 21}, {1, "计算", 64}, {2, "简答", 61}, {1, "简答", 0}, {1, "单选题' or '1'='1", 0}, {1, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeCodeOfName(db(), c.paperNo, QString::fromUtf8(c.name)), c.code) << c.name;
}

// An unset paper number, 0, is replaced by 1 while loading. Types come sorted by code, so the
// added 填空题 with code 5 comes first and 单选题 second. Paper 2 holds a single type.
TEST_F(QuestionAuthoringTest, TypeListFollowsThePaperNumberSortedByCode) {
  db().exec(QStringLiteral("insert into tab_tx1 (A1, B1) values (5, '填空题')"));
  AppState::currentPaperNo = 0;
  const QVector<QuestionType> types = LoadTypeList(*dm);
  EXPECT_EQ(AppState::currentPaperNo, 1);
  QList<int> codes;
  for (const QuestionType& t : types) codes.append(t.code);
  EXPECT_EQ(codes, (QList<int>{5, 11, 21, 62, 64}));
  EXPECT_EQ(types[1].name, QStringLiteral("单选题"));
  AppState::currentPaperNo = 2;
  EXPECT_EQ(LoadTypeList(*dm).size(), 1);
}

// Names must match exactly: 计算 is subjective but 计算题 is not, and neither is the empty name.
TEST(SubjectiveTypeTest, KnowsTheSelfAssessedTypesByName) {
  for (const char* name : {"简答", "主观", "申论综述", "综合", "计算"})
    EXPECT_TRUE(IsSubjectiveTypeName(QString::fromUtf8(name)));
  for (const char* name : {"单选题", "判断题", "计算题", ""})
    EXPECT_FALSE(IsSubjectiveTypeName(QString::fromUtf8(name)));
}

// Reading skips both the empty k3 and the null k5, giving two ids in slot order. Writing them back
// fills k3 and k4 and leaves k5, k6 and k12 empty.
TEST_F(QuestionAuthoringTest, SlotsAreReadWithoutGapsAndWrittenCompacted) {
  db().exec(
      QStringLiteral("update tab_answ set k3='', k4='A00001002', k5=null, k6='A00002002' where a1='0102031100000001'"));
  Dataset& question = dm->Cn1Query_tm;
  question.setSql(QStringLiteral("select * from tab_answ where a1='0102031100000001'"));
  question.open();
  const QStringList ids = PointSlotIds(question);
  EXPECT_EQ(ids, (QStringList{QStringLiteral("A00001002"), QStringLiteral("A00002002")}));
  question.edit();
  WritePointSlots(question, ids);
  question.post();
  const QueryResult slots =
      db().select(QStringLiteral("select k3, k4, k5, k6, k12 from tab_answ where a1='0102031100000001'"));
  EXPECT_EQ(slots.rows[0][0].toString(), QStringLiteral("A00001002"));
  EXPECT_EQ(slots.rows[0][1].toString(), QStringLiteral("A00002002"));
  for (int i = 2; i < 5; ++i) EXPECT_TRUE(slots.rows[0][i].toString().isEmpty()) << i;
}

// Only the listed articles get q set to their number of linking questions, and ids match
// regardless of letter case. A00001001 is not listed and keeps 40.
TEST_F(QuestionAuthoringTest, RecountSetsEachArticleToTheQuestionsLinkingIt) {
  db().exec(QStringLiteral("update tab_rule set q=40"));
  db().exec(QStringLiteral("update tab_answ set k5='a00001002' where a1='0102031100000003'"));  // letter case differs
  RecountPointQuestions(db(), {QStringLiteral("A00001002"), QStringLiteral("A00002002")});
  // Question 1 links both fixture articles in k3/k4; question 3 now links the second in k5.
  EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00001002")), 2);
  EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00002002")), 0);
  EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00001001")), 40);
}

// LinkedPointLabel joins the regulation name and article title without brackets, and an unknown id
// gives an empty string. PickedPointLabel puts the title in square brackets.
TEST_F(QuestionAuthoringTest, LabelsOfLinkedAndPickedPoints) {
  EXPECT_EQ(LinkedPointLabel(db(), QStringLiteral("A00002002")), QStringLiteral("安全生产许可证条例第二条"));
  EXPECT_EQ(LinkedPointLabel(db(), QStringLiteral("Z99")), QString());
  EXPECT_EQ(PickedPointLabel(QStringLiteral("中华人民共和国安全生产法"), QStringLiteral("第一条")),
            QStringLiteral("中华人民共和国安全生产法[第一条]"));
}

}  // namespace
