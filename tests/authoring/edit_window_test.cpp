/*
 * Drives EditWindow over a FixtureBank built with AuthoringContent and checks what each kind of
 * edit writes to tab_answ, tab_exer and tab_title, and what it leaves alone. position() points
 * Cn1Query_tm and cn1query_nr at one question the way the practice screen does. open() must run it
 * before building the window, because the window reads the current rows of those datasets rather
 * than taking an id. The helpers read stored columns back through ADOCn1 to compare with what was
 * typed. The knowledge-point slot cases are table-driven through SlotCase and checkSlots, each on
 * a fresh bank.
 */
#include "authoring/edit_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include "store/search_index.h"
#include "authoring/point_picker.h"
#include "authoring_support.h"
#include "shell/services/app_state.h"
#include "store/bank.h"
#include "toolkit/modal_responder.h"

namespace {

// All three questions are in chapter 010203, the only chapter position() selects.
const QString kFirst = QStringLiteral("0102031100000001");   // links A00001001 and A00001002
const QString kSecond = QStringLiteral("0102031100000002");  // links A00001001
const QString kPart = QStringLiteral("010203620000T001-1");  // 综合, under a shared stem

// Declared ahead so the fixture can declare checkSlots, which takes a SlotCase, before the struct
// is defined further down.
struct SlotCase;

class EditWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState::currentPaperNo = 1;
    AppState::screenMode = QStringLiteral("1024");
    // Knowledge points are switched on so the point list shows. AppState is global, so TearDown
    // switches it back off for later tests.
    AppState::showKnowledgePoints = 1;
    dm = bank.open();
  }
  void TearDown() override { AppState::showKnowledgePoints = 0; }

  // Positions the question and its texts as the practice screen does.
  void position(const QString& id) {
    // Reopens the question dataset on every question of chapter 010203, in the order shown, and
    // then locates the wanted id; the assertion fails the test if the id is not there.
    Dataset& question = dm->Cn1Query_tm;
    question.close();
    question.setSql(QStringLiteral(
        "select a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1,xx,csbs,ecount "
        "from tab_answ where a10='010203' order by a13,a10,xx,a1"));
    question.open();
    ASSERT_TRUE(question.locate(QStringLiteral("a1"), id));
    // The texts dataset is bound to the same id through the :A1 parameter, so its stem and
    // analysis row belongs to the positioned question.
    Dataset& texts = dm->cn1query_nr;
    texts.close();
    texts.setSql(QStringLiteral("select * from tab_exer where a1=:A1"));
    texts.setParameter(QStringLiteral("A1"), id);
    texts.open();
  }
  // Positions the datasets first, because the EditWindow constructor is given only the bank and
  // takes its question from them.
  std::unique_ptr<EditWindow> open(const QString& id) {
    position(id);
    auto editor = std::make_unique<EditWindow>(*dm);
    editor->show();
    return editor;
  }
  static void click(QWidget* window, const char* name) {
    QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  // Reads one column of one row by a1. The table defaults to tab_answ; the stem (a15) and the
  // analysis (jx) are read from tab_exer.
  QVariant stored(const QString& column, const QString& id, const QString& table = QStringLiteral("tab_answ")) {
    return dm->ADOCn1.scalar(QStringLiteral("select %1 from %2 where a1=?").arg(column, table), {id});
  }
  // Returns the non-empty slots k3 to k12 in slot order, so a gap between slots does not appear in
  // the list. Only rows[0] is read, so the question must exist.
  QStringList PointSlotIdsOf(const QString& id) {
    QStringList ids;
    const QueryResult slots =
        dm->ADOCn1.select(QStringLiteral("select k3,k4,k5,k6,k7,k8,k9,k10,k11,k12 from tab_answ where a1=?"), {id});
    for (const QVariant& slot : slots.rows[0])
      if (!slot.toString().isEmpty()) ids.append(slot.toString());
    return ids;
  }
  void checkSlots(const SlotCase& c);
  // The counter q that tab_rule keeps for the article.
  qint64 articleCount(const QString& ftid) {
    return CounterOf(dm->ADOCn1, QStringLiteral("tab_rule"), QStringLiteral("ftid"), ftid);
  }
  // Counts the questions that name the article in any of the ten slots. checkSlots compares this
  // with articleCount to show the counter was brought up to date.
  qint64 questionsLinking(const QString& ftid) {
    return dm->ADOCn1
        .scalar(QStringLiteral("select count(*) from tab_answ where k3=:f or k4=:f or k5=:f or k6=:f or k7=:f or k8=:f "
                               "or k9=:f or k10=:f or k11=:f or k12=:f"),
                SqlArgs::Named({{QStringLiteral("f"), ftid}}))
        .toLongLong();
  }

  // AuthoringContent supplies the subjective types, 第三条 and the composite part that these tests
  // use.
  FixtureBank bank{AuthoringContent};
  std::unique_ptr<Bank> dm;
};

// Changes the answer, the option count and the type, then saves. The typed lowercase cd is stored
// as CD, the option count as 6 and the new type as 21.
TEST_F(EditWindowTest, ShowsTheQuestionAndSavesEachChangeCountingTheEdit) {
  auto editor = open(kFirst);
  QuestionAttributePanel* fields = editor->attributes();
  EXPECT_EQ(editor->stemEditor()->plainText(), QStringLiteral("题干1"));
  EXPECT_EQ(fields->answer()->text(), QStringLiteral("B"));
  EXPECT_EQ(fields->optionCount()->value(), 4);
  EXPECT_EQ(fields->typeList()->currentText(), QStringLiteral("单选题"));
  EXPECT_EQ(fields->pointLabels(), (QStringList{QStringLiteral("中华人民共和国安全生产法第一条"),
                                                QStringLiteral("中华人民共和国安全生产法第二条")}));
  EXPECT_FALSE(editor->sharedStemEditor()->isVisible());

  fields->answer()->clear();
  QTest::keyClicks(fields->answer(), QStringLiteral("cd"));
  fields->optionCount()->setValue(6);
  fields->typeList()->setCurrentIndex(fields->typeList()->findText(QStringLiteral("多选题")));
  // setCurrentIndex alone does not emit activated, which QComboBox emits only on user choice, so
  // the signal is emitted by hand for the window to react as to a real pick.
  Q_EMIT fields->typeList()->activated(fields->typeList()->currentIndex());
  click(editor.get(), "save");
  // A successful save accepts the dialog and hides it.
  EXPECT_EQ(editor->result(), QDialog::Accepted);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(stored(QStringLiteral("a2"), kFirst).toString(), QStringLiteral("CD"));
  EXPECT_EQ(stored(QStringLiteral("a2_1"), kFirst).toInt(), 6);
  EXPECT_EQ(stored(QStringLiteral("a13"), kFirst).toInt(), 21);
  // ecount counts saves: 0 before, 1 after this save.
  EXPECT_EQ(stored(QStringLiteral("ecount"), kFirst).toInt(), 1);

  // A second window saved with nothing changed still raises ecount to 2, while the type stays 21.
  click(open(kFirst).get(), "save");
  EXPECT_EQ(stored(QStringLiteral("ecount"), kFirst).toInt(), 2);
  EXPECT_EQ(stored(QStringLiteral("a13"), kFirst).toInt(), 21);
}

// The search runs straight after saving, with no rebuild step, so the save itself must bring the
// search index up to date.
TEST_F(EditWindowTest, AnEditedStemIsFoundByTheSearchAtOnce) {
  auto editor = open(kFirst);
  editor->stemEditor()->edit()->setPlainText(QStringLiteral("特种设备作业人员应当持证上岗"));
  click(editor.get(), "save");
  const SearchResult found = SearchBank(dm->ADOCn1, QStringLiteral("持证上岗"), SearchKind::Question);
  ASSERT_EQ(found.hits.size(), 1);
  EXPECT_EQ(found.hits.first().ref, kFirst);
}

TEST_F(EditWindowTest, FormattingIsKeptAndUntouchedTextsKeepTheirBytes) {
  // Saving an untouched question keeps the stored stem byte for byte, not merely equal as text,
  // and leaves an absent analysis NULL rather than writing an empty document.
  const QByteArray stemBytes = stored(QStringLiteral("a15"), kFirst, QStringLiteral("tab_exer")).toByteArray();
  click(open(kFirst).get(), "save");
  EXPECT_EQ(stored(QStringLiteral("a15"), kFirst, QStringLiteral("tab_exer")).toByteArray(), stemBytes);
  EXPECT_TRUE(stored(QStringLiteral("jx"), kFirst, QStringLiteral("tab_exer")).isNull());

  auto editor = open(kFirst);
  QTextEdit* stem = editor->stemEditor()->edit();
  // The whole stem is selected before stemBold, so every character is bold and HasBoldText finds
  // the stem bold in the stored RTF.
  stem->selectAll();
  click(editor.get(), "stemBold");
  // Sent as an input-method commit, the way Chinese text reaches an editor.
  TypeText(editor->analysisEditor()->edit(), QStringLiteral("见第一条"));
  click(editor.get(), "save");
  EXPECT_TRUE(HasBoldText(stored(QStringLiteral("a15"), kFirst, QStringLiteral("tab_exer")).toByteArray(),
                          QStringLiteral("题干1")));
  EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("jx"), kFirst, QStringLiteral("tab_exer")).toByteArray()).trimmed(),
            QStringLiteral("见第一条"));

  // Emptying the analysis leaves the question without one.
  editor = open(kFirst);
  // Clearing the editor must store NULL, the same state as a question that never had an analysis.
  editor->analysisEditor()->edit()->clear();
  click(editor.get(), "save");
  EXPECT_TRUE(stored(QStringLiteral("jx"), kFirst, QStringLiteral("tab_exer")).isNull());
}

TEST_F(EditWindowTest, ASubjectiveQuestionIsShownAndSavedWithTheKeyOne) {
  // The stored answer and option count are first set to choice-style values, B and 4. For the 综合
  // type the window shows the key 1 and the count 1 and disables both fields, and saving writes 1
  // and 1 back.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set a2='B', a2_1=4 where a1=?"), {kPart});
  auto editor = open(kPart);
  QuestionAttributePanel* fields = editor->attributes();
  EXPECT_EQ(fields->typeList()->currentText(), QStringLiteral("综合"));
  EXPECT_EQ(fields->optionCount()->value(), 1);
  EXPECT_EQ(fields->answer()->text(), QStringLiteral("1"));
  EXPECT_FALSE(fields->optionCount()->isEnabled());
  EXPECT_FALSE(fields->answer()->isEnabled());
  click(editor.get(), "save");
  EXPECT_EQ(stored(QStringLiteral("a2"), kPart).toString(), QStringLiteral("1"));
  EXPECT_EQ(stored(QStringLiteral("a2_1"), kPart).toInt(), 1);
}

// The part shows the editor of its shared stem. The change is stored in the tab_title row of the
// shared stem, while the part's own stem in tab_exer keeps 小题一.
TEST_F(EditWindowTest, ACompositePartEditsItsSharedStem) {
  auto editor = open(kPart);
  RichTextEditor* shared = editor->sharedStemEditor();
  EXPECT_TRUE(shared->isVisible());
  EXPECT_EQ(shared->plainText(), QStringLiteral("共用题干：某厂发生火灾"));
  shared->edit()->moveCursor(QTextCursor::End);
  TypeText(shared->edit(), QStringLiteral("，造成3人受伤"));
  click(editor.get(), "save");
  const QByteArray stem =
      dm->ADOCn1.scalar(QStringLiteral("select A15 from tab_title where A1='010203620000T001'")).toByteArray();
  EXPECT_EQ(RtfToPlainText(stem).trimmed(), QStringLiteral("共用题干：某厂发生火灾，造成3人受伤"));
  EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("a15"), kPart, QStringLiteral("tab_exer")).toByteArray()).trimmed(),
            QStringLiteral("小题一"));
}

// One case of the slot test: the slots it starts from, what is done in the list, the slots saved.
struct SlotCase {
  // Streamed with each failing expectation so the case can be told apart.
  const char* name;
  const char* slots;          // statement setting the slots of the second question
  QList<int> removeRows;      // points deleted in the list
  bool pickThirdArticle;      // add 第三条 through the picker
  QStringList expectedSlots;  // k3, k4, … after saving
};

// Sets the slots with the case's statement, then opens the editor with a responder that checks row
// 2 of the safety-law article list whenever the picker opens. Slot ids read before the edit are
// kept, so articles that were removed are recounted too.
void EditWindowTest::checkSlots(const SlotCase& c) {
  dm->ADOCn1.exec(QString::fromLatin1(c.slots), {kSecond});
  ScriptedResponder responder([](const ModalResponder::Question& q) { return PickSafetyLawArticles(q, {2}); });
  const QStringList before = PointSlotIdsOf(kSecond);
  auto editor = open(kSecond);
  QListWidget* list = editor->attributes()->pointList();
  // The list holds one entry per non-empty slot, so a gap in the stored slots does not show as an
  // empty row.
  EXPECT_EQ(list->count(), before.size()) << c.name;
  // Rows are deleted in the order listed. After each deletion the rows below move up, so every
  // index in removeRows counts the list as it stands at that moment.
  for (int row : c.removeRows) {
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Delete);
  }
  if (c.pickThirdArticle) click(editor.get(), "addPoints");
  // Saving writes the slots and the counters in one step, so the checks below read the stored
  // state.
  click(editor.get(), "save");
  EXPECT_EQ(PointSlotIdsOf(kSecond), c.expectedSlots) << c.name;
  // The slot just past the last expected one must be empty, which shows the points were packed
  // from k3 with nothing left behind. In the gap case the expected list is {A00001002}, so k4 is
  // checked: it held A00001002 before the save and must be empty after it.
  EXPECT_TRUE(stored(QStringLiteral("k%1").arg(3 + c.expectedSlots.size()), kSecond).toString().isEmpty()) << c.name;
  // Articles taken off are recounted as well as those listed.
  for (const QString& ftid : before + c.expectedSlots)
    EXPECT_EQ(articleCount(ftid), questionsLinking(ftid)) << c.name << " " << ftid.toStdString();
}

// Each case gets its own fresh bank, because every case changes slots and counters.
TEST_F(EditWindowTest, PointSlotsAreCompactedAndArticlesRecounted) {
  const SlotCase cases[] = {
      {"gap before the only point",
       "update tab_answ set k3='', k4='A00001002' where a1=?",
       {},
       false,
       {QStringLiteral("A00001002")}},
      {"only point removed", "update tab_answ set k3='A00001001' where a1=?", {0}, false, {}},
      {"point added",
       "update tab_answ set k3='A00001001' where a1=?",
       {},
       true,
       {QStringLiteral("A00001001"), QStringLiteral("A00001003")}},
  };
  for (const SlotCase& c : cases) {
    FixtureBank fresh(AuthoringContent);
    dm = fresh.open();
    checkSlots(c);
    // Closes the bank before `fresh` is destroyed at the end of the iteration.
    dm.reset();
  }
}

TEST_F(EditWindowTest, AnArticleLinkedAlreadyIsNotAddedAgain) {
  // Rows 0 and 2 are checked. Row 0, 第一条, is already linked to kFirst, so only 第三条 is appended,
  // and a single message names the skipped article. The new point's label shows the article in
  // brackets, unlike the labels loaded with the question.
  ScriptedResponder responder([](const ModalResponder::Question& q) { return PickSafetyLawArticles(q, {0, 2}); });
  auto editor = open(kFirst);
  click(editor.get(), "addPoints");
  EXPECT_EQ(editor->attributes()->pointLabels(), (QStringList{QStringLiteral("中华人民共和国安全生产法第一条"),
                                                              QStringLiteral("中华人民共和国安全生产法第二条"),
                                                              QStringLiteral("中华人民共和国安全生产法[第三条]")}));
  EXPECT_EQ(MessageTexts(responder.asked()),
            QStringList{QStringLiteral("提示|已添加过的考点不再重复添加：中华人民共和国安全生产法[第一条]")});
  click(editor.get(), "save");
  EXPECT_EQ(PointSlotIdsOf(kFirst),
            (QStringList{QStringLiteral("A00001001"), QStringLiteral("A00001002"), QStringLiteral("A00001003")}));
}

// Changes made and then cancelled leave the dialog rejected and hidden. The answer, ecount and
// stem keep their stored values, and CounterDump shows that no counter or row count moved.
TEST_F(EditWindowTest, CancelWritesNothing) {
  const QString dumpBefore = CounterDump(dm->ADOCn1);
  auto editor = open(kFirst);
  editor->attributes()->answer()->setText(QStringLiteral("D"));
  TypeText(editor->stemEditor()->edit(), QStringLiteral("改"));
  click(editor.get(), "cancel");
  EXPECT_EQ(editor->result(), QDialog::Rejected);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(stored(QStringLiteral("a2"), kFirst).toString(), QStringLiteral("B"));
  EXPECT_EQ(stored(QStringLiteral("ecount"), kFirst).toInt(), 0);
  EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("a15"), kFirst, QStringLiteral("tab_exer")).toByteArray()).trimmed(),
            QStringLiteral("题干1"));
  EXPECT_EQ(CounterDump(dm->ADOCn1), dumpBefore);
}

TEST_F(EditWindowTest, ATypeMissingFromTheCurrentTableIsKept) {
  // No item of the current type list matches 61, so the list has no current item. Saving must keep
  // the stored type rather than write one taken from the list.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set a13=61 where a1=?"), {kFirst});  // 简答 exists in tab_tx2 only
  auto editor = open(kFirst);
  EXPECT_EQ(editor->attributes()->typeList()->currentIndex(), -1);
  click(editor.get(), "save");
  EXPECT_EQ(stored(QStringLiteral("a13"), kFirst).toInt(), 61);
}

TEST_F(EditWindowTest, ThePointRowFollowsTheProductSwitchButSlotsAreKept) {
  // With knowledge points off the point list is hidden, yet saving must leave k3 and k4 as stored.
  AppState::showKnowledgePoints = 0;
  auto editor = open(kFirst);
  EXPECT_FALSE(editor->attributes()->pointList()->isVisible());
  click(editor.get(), "save");
  EXPECT_EQ(stored(QStringLiteral("k3"), kFirst).toString(), QStringLiteral("A00001001"));
  EXPECT_EQ(stored(QStringLiteral("k4"), kFirst).toString(), QStringLiteral("A00001002"));
}

}  // namespace
