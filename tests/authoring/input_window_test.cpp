/*
 * Drives the question entry window through its widgets against a fixture bank, then checks what
 * reached the database and what the screen shows. Each test opens the window on a chapter, types
 * into the stem, answer and analysis editors, picks a type, and clicks buttons found by object
 * name. A ScriptedResponder answers every modal box and records what was asked, so message texts,
 * captions and kinds can be asserted. The AppState statics are shared by the whole process, so
 * SetUp and TearDown set them around each test. Assertions read stored columns back through
 * stored(), and counters through CounterOf or CounterDump.
 */
#include "authoring/input_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "store/search_index.h"
#include "authoring/point_picker.h"
#include "authoring_support.h"
#include "shell/services/app_state.h"
#include "store/bank.h"
#include "toolkit/modal_responder.h"

namespace {

// Responder callback that answers every modal question with Ok, so message boxes close at once and
// the test keeps running.
QVariant Ok(const ModalResponder::Question&) { return QMessageBox::Ok; }

class InputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These AppState fields are static and shared by every test in the process, so each test
    // starts on paper 1 with knowledge points hidden. TearDown restores the two fields that tests
    // change.
    AppState::currentPaperNo = 1;
    AppState::screenMode = QStringLiteral("1024");
    AppState::showKnowledgePoints = 0;
    dm = bank.open();
  }
  void TearDown() override {
    AppState::showKnowledgePoints = 0;
    AppState::currentPaperNo = 1;
  }

  // Opens a window on the given chapter; the default 010203 is the chapter whose ids and counters
  // most tests check. show() is called because the visibility and focus assertions only hold for a
  // shown window.
  std::unique_ptr<InputWindow> open(const QString& chapter = QStringLiteral("010203")) {
    auto window = std::make_unique<InputWindow>(*dm);
    window->setChapter(chapter, QStringLiteral("从业人员的权利和义务"));
    window->show();
    return window;
  }
  // Clicks a button looked up by object name, so the name must match the objectName the window
  // gives that button.
  static void click(QWidget* window, const char* name) {
    QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  // Selects a type by its visible text. setCurrentIndex does not emit activated, which Qt sends
  // only for user choices, so the signal is emitted by hand to make the change look like one. The
  // ASSERT stops the helper when the paper's type list lacks the name.
  static void chooseType(InputWindow& window, const QString& name) {
    QComboBox* types = window.attributes()->typeList();
    const int index = types->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    types->setCurrentIndex(index);
    Q_EMIT types->activated(index);
  }
  // Types a stem and an answer key by key, the way a user would, so the window's input handling on
  // those fields runs.
  static void fill(InputWindow& window, const QString& stem, const QString& answer) {
    TypeText(window.stemEditor()->edit(), stem);
    QTest::keyClicks(window.attributes()->answer(), answer);
  }
  // Counts every row of tab_answ; used to prove that a refused save added none.
  qint64 questionCount() { return dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ")).toLongLong(); }
  // Reads one column of the row whose a1 is id. The column and table are pasted into the SQL; only
  // the id is bound.
  QVariant stored(const QString& column, const QString& id, const QString& table = QStringLiteral("tab_answ")) {
    return dm->ADOCn1.scalar(QStringLiteral("select %1 from %2 where a1=?").arg(column, table), {id});
  }

  // gtest builds a new fixture for every test, so each test opens its own FixtureBank built from
  // AuthoringContent.
  FixtureBank bank{AuthoringContent};
  std::unique_ptr<Bank> dm;
};

// One full save: formatted stem, answer, options, type and analysis go in, and the test checks the
// stored columns, the chapter counter, search, and the form reset for the next question.
TEST_F(InputWindowTest, SavesAFormattedQuestionAndStartsAfresh) {
  ScriptedResponder responder(Ok);
  auto window = open();
  const QLabel* heading = window->findChild<QLabel*>(QStringLiteral("heading"));
  // The heading carries the chapter name that was passed to setChapter.
  EXPECT_EQ(heading->text(), QStringLiteral("试题录入 [从业人员的权利和义务]"));
  // Screen readers read the chapter too, not a fixed name.
  EXPECT_EQ(heading->accessibleName(), heading->text());
  // A new window starts with 5 options and its first type, 单选题.
  EXPECT_EQ(window->attributes()->optionCount()->value(), 5);
  EXPECT_EQ(window->attributes()->typeList()->currentText(), QStringLiteral("单选题"));
  // C3 of chapter 010203 in tab_kmmc is read before saving, so the test can check that it rises by
  // exactly one.
  const qint64 chapterCount = CounterOf(dm->ADOCn1, QStringLiteral("tab_kmmc"), QStringLiteral("C1"),
                                        QStringLiteral("010203"), QStringLiteral("C3"));

  QTextEdit* stem = window->stemEditor()->edit();
  TypeText(stem, QStringLiteral("从业人员有权"));
  // Bold is toggled on and off around the middle phrase only. The RTF checks below expect that
  // phrase to be bold and the text before it plain.
  click(window.get(), "stemBold");
  TypeText(stem, QStringLiteral("拒绝违章指挥"));
  click(window.get(), "stemBold");
  TypeText(stem, QStringLiteral("吗？"));
  // Lower-case letters typed into the answer field come back upper-case.
  QTest::keyClicks(window->attributes()->answer(), QStringLiteral("ac"));
  EXPECT_EQ(window->attributes()->answer()->text(), QStringLiteral("AC"));
  window->attributes()->optionCount()->setValue(4);
  chooseType(*window, QStringLiteral("多选题"));
  TypeText(window->analysisEditor()->edit(), QStringLiteral("《安全生产法》"));
  click(window.get(), "save");

  // Saving is confirmed, and only once the question is in the bank.
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("提示"));
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("试题已保存！"));
  // Worked id: US, chapter 010203, type code 21 of 多选题, 4 options, and sequence 00001 as the first
  // own question.
  const QString id = QStringLiteral("US01020321400001");
  EXPECT_EQ(stored(QStringLiteral("a2"), id).toString(), QStringLiteral("AC"));
  EXPECT_EQ(stored(QStringLiteral("a13"), id).toInt(), 21);
  EXPECT_EQ(stored(QStringLiteral("f1"), id).toInt(), 2);
  // Stem and analysis are stored in tab_exer as RTF, not as plain text.
  const QByteArray stemRtf = stored(QStringLiteral("a15"), id, QStringLiteral("tab_exer")).toByteArray();
  EXPECT_TRUE(LooksLikeRtf(stemRtf));
  EXPECT_TRUE(HasBoldText(stemRtf, QStringLiteral("拒绝违章指挥")));
  EXPECT_FALSE(HasBoldText(stemRtf, QStringLiteral("从业人员有权")));
  EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("jx"), id, QStringLiteral("tab_exer")).toByteArray()).trimmed(),
            QStringLiteral("《安全生产法》"));
  EXPECT_EQ(CounterOf(dm->ADOCn1, QStringLiteral("tab_kmmc"), QStringLiteral("C1"), QStringLiteral("010203"),
                      QStringLiteral("C3")),
            chapterCount + 1);

  // The new question is found by the bank search straight after the save.
  const SearchResult found = SearchBank(dm->ADOCn1, QStringLiteral("有权拒绝违章"), SearchKind::Question);
  ASSERT_EQ(found.hits.size(), 1);
  EXPECT_EQ(found.hits.first().ref, id);

  // After a save the form clears for the next question, but the option count keeps its last value,
  // 4.
  EXPECT_EQ(window->savedCount(), 1);
  EXPECT_TRUE(stem->toPlainText().isEmpty());
  EXPECT_TRUE(window->analysisEditor()->plainText().isEmpty());
  EXPECT_TRUE(window->attributes()->answer()->text().isEmpty());
  EXPECT_EQ(window->attributes()->typeList()->currentIndex(), 0);
  EXPECT_EQ(window->attributes()->optionCount()->value(), 4);  // kept

  // Second save: the type is back at index 0 (code 11), options are still 4 and the sequence is 2,
  // giving US01020311400002; the answer b is stored as B.
  fill(*window, QStringLiteral("第二题"), QStringLiteral("b"));
  click(window.get(), "save");
  EXPECT_EQ(window->savedCount(), 2);
  EXPECT_EQ(stored(QStringLiteral("a2"), QStringLiteral("US01020311400002")).toString(), QStringLiteral("B"));
}

// Each case trips one check. The checks run in the order stem, answer, type, so an earlier blank
// is reported before any later one.
TEST_F(InputWindowTest, RefusesIncompleteQuestionsInOrder) {
  struct Case {
    const char* stem;
    const char* answer;
    int paperNo;  // tab_tx3 holds no types
    const char* message;
    const char* focus;
  };
  // A stem or answer of only spaces counts as blank. The last case uses paper 3, whose empty type
  // table leaves no type to select.
  const Case cases[] = {
      {"", "A", 1, "请填写试题内容！", "stem"},
      {"  ", "", 1, "请填写试题内容！", "stem"},
      {"题干", "  ", 1, "请填写试题答案！", "answer"},
      {"题干", "A", 3, "请选择题型！", "typeList"},
  };
  for (const Case& c : cases) {
    // The paper is set before each window is built; TearDown restores paper 1 afterwards.
    AppState::currentPaperNo = c.paperNo;
    ScriptedResponder responder(Ok);
    auto window = open();
    // Activates the window so that focusWidget shows where the refusal moved the focus.
    window->activateWindow();
    fill(*window, QString::fromUtf8(c.stem), QString::fromUtf8(c.answer));
    const qint64 before = questionCount();
    click(window.get(), "save");
    ASSERT_EQ(responder.asked().size(), 1) << c.message;
    EXPECT_EQ(responder.asked()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("messagebox"));
    // After a refusal, focus lands on the field to fix, matched by its object name.
    EXPECT_EQ(window->focusWidget() ? window->focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
    EXPECT_EQ(questionCount(), before);
    EXPECT_EQ(window->savedCount(), 0);
  }
}

// Subjective types such as 计算 force 1 option and the answer "1", and lock both fields. Going back
// to an objective type unlocks them but keeps 1 and "1".
TEST_F(InputWindowTest, SubjectiveTypesLockOneOptionAndTheKeyOne) {
  ScriptedResponder responder(Ok);
  auto window = open();
  QuestionAttributePanel* fields = window->attributes();
  QTest::keyClicks(fields->answer(), QStringLiteral("abd"));
  chooseType(*window, QStringLiteral("计算"));
  EXPECT_EQ(fields->optionCount()->value(), 1);
  EXPECT_EQ(fields->answer()->text(), QStringLiteral("1"));
  EXPECT_FALSE(fields->optionCount()->isEnabled());
  EXPECT_FALSE(fields->answer()->isEnabled());
  chooseType(*window, QStringLiteral("单选题"));
  EXPECT_TRUE(fields->optionCount()->isEnabled());
  EXPECT_TRUE(fields->answer()->isEnabled());
  EXPECT_EQ(fields->optionCount()->value(), 1);
  EXPECT_EQ(fields->answer()->text(), QStringLiteral("1"));

  chooseType(*window, QStringLiteral("综合"));
  TypeText(window->stemEditor()->edit(), QStringLiteral("论述"));
  click(window.get(), "save");
  // Id for 综合: type code 62, 1 option, sequence 00001; the stored answer is the locked "1".
  EXPECT_EQ(stored(QStringLiteral("a2"), QStringLiteral("US01020362100001")).toString(), QStringLiteral("1"));
  EXPECT_TRUE(fields->answer()->isEnabled());  // the cleared form shows 单选题 again
}

// An analysis of only spaces is dropped, so jx stays null rather than holding RTF of blanks.
TEST_F(InputWindowTest, ABlankAnalysisIsNotStored) {
  ScriptedResponder responder(Ok);
  auto window = open();
  fill(*window, QStringLiteral("题干"), QStringLiteral("A"));
  QTest::keyClicks(window->analysisEditor()->edit(), QStringLiteral("   "));
  click(window.get(), "save");
  EXPECT_EQ(window->savedCount(), 1);
  // Id: type 11 from index 0, the default 5 options, and sequence 1.
  EXPECT_TRUE(stored(QStringLiteral("jx"), QStringLiteral("US01020311500001"), QStringLiteral("tab_exer")).isNull());
}

// With the switch on, points are added through the picker (the responder checks rows 0 and 1), one
// is removed with Delete, and the question is saved. Only the kept article's counter rises.
TEST_F(InputWindowTest, KnowledgePointsArePickedRemovedAndCounted) {
  AppState::showKnowledgePoints = 1;
  ScriptedResponder responder([](const ModalResponder::Question& q) { return PickSafetyLawArticles(q, {0, 1}); });
  // Opened on chapter 0102, so the id is shorter: US + 0102 + 11 + 5 + 00001.
  auto window = open(QStringLiteral("0102"));
  QuestionAttributePanel* fields = window->attributes();
  EXPECT_TRUE(fields->pointList()->isVisible());
  click(window.get(), "addPoints");
  EXPECT_EQ(fields->pointLabels(), (QStringList{QStringLiteral("中华人民共和国安全生产法[第一条]"),
                                                QStringLiteral("中华人民共和国安全生产法[第二条]")}));
  fields->pointList()->setCurrentRow(0);
  // Delete on the current row removes that point from both the id list and the label list.
  QTest::keyClick(fields->pointList(), Qt::Key_Delete);
  EXPECT_EQ(fields->pointIds(), QStringList{QStringLiteral("A00001002")});
  EXPECT_EQ(fields->pointLabels(), QStringList{QStringLiteral("中华人民共和国安全生产法[第二条]")});

  const auto article = [this](const QString& ftid) {
    return CounterOf(dm->ADOCn1, QStringLiteral("tab_rule"), QStringLiteral("ftid"), ftid);
  };
  const qint64 first = article(QStringLiteral("A00001001"));
  const qint64 second = article(QStringLiteral("A00001002"));
  fill(*window, QStringLiteral("题干"), QStringLiteral("A"));
  click(window.get(), "save");
  const QString id = QStringLiteral(
      "US0102115"
      "00001");
  // The remaining point fills the first slot, k3; the next slot stays null.
  EXPECT_EQ(stored(QStringLiteral("k3"), id).toString(), QStringLiteral("A00001002"));
  EXPECT_TRUE(stored(QStringLiteral("k4"), id).isNull());
  EXPECT_EQ(article(QStringLiteral("A00001001")), first);
  EXPECT_EQ(article(QStringLiteral("A00001002")), second + 1);
  // The point list is cleared with the rest of the form after the save.
  EXPECT_TRUE(fields->pointIds().isEmpty());
}

// Rows 0,1 are picked and then rows 1,2. The repeated article is named in one 提示 box and skipped,
// leaving three distinct ids in pick order.
TEST_F(InputWindowTest, AnArticleLinkedAlreadyIsNotAddedAgain) {
  AppState::showKnowledgePoints = 1;
  QList<int> rows = {0, 1};
  ScriptedResponder responder([&rows](const ModalResponder::Question& q) { return PickSafetyLawArticles(q, rows); });
  auto window = open();
  click(window.get(), "addPoints");
  rows = {1, 2};
  click(window.get(), "addPoints");
  EXPECT_EQ(window->attributes()->pointIds(),
            (QStringList{QStringLiteral("A00001001"), QStringLiteral("A00001002"), QStringLiteral("A00001003")}));
  EXPECT_EQ(MessageTexts(responder.asked()),
            QStringList{QStringLiteral("提示|已添加过的考点不再重复添加：中华人民共和国安全生产法[第二条]")});

  fill(*window, QStringLiteral("题干"), QStringLiteral("A"));
  click(window.get(), "save");
  const QString id = QStringLiteral("US01020311500001");
  // The third linked point is stored in k5; k6 stays null.
  EXPECT_EQ(stored(QStringLiteral("k5"), id).toString(), QStringLiteral("A00001003"));
  EXPECT_TRUE(stored(QStringLiteral("k6"), id).isNull());
}

// SetUp leaves showKnowledgePoints at 0, so the point list and its add button stay hidden.
TEST_F(InputWindowTest, ThePointRowIsHiddenByTheProductSwitch) {
  auto window = open();
  EXPECT_FALSE(window->attributes()->pointList()->isVisible());
  EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("addPoints"))->isVisible());
}

// The panel is filled to kMaxLinkedPoints by hand, so the add button refuses with a message box.
// The single asked() entry shows that no picker was opened.
TEST_F(InputWindowTest, TenLinkedPointsStopThePicker) {
  AppState::showKnowledgePoints = 1;
  ScriptedResponder responder(Ok);
  auto window = open();
  for (int i = 0; i < QuestionAttributePanel::kMaxLinkedPoints; ++i)
    window->attributes()->addPoint(QStringLiteral("A00001001"), QStringLiteral("第一条"));
  click(window.get(), "addPoints");
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_TRUE(responder.asked()[0].text.startsWith(QStringLiteral("试题对应考点最多为10条！")));
  EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("messagebox"));
}

// Each case breaks the save in a different place: the sequence already at 9999, an own id whose
// last four characters are not digits, and a trigger that aborts the chapter counter update. In
// every case exactly one box appears, the counters match the dump taken before the save, and the
// form keeps its stem and answer.
TEST_F(InputWindowTest, RefusalsAndFailuresKeepTheFormAndTheBank) {
  struct Case {
    const char* name;
    const char* setup;
    const char* kind;
    const char* text;  // empty: only the caption is checked
  };
  const Case cases[] = {
      {"numbers used up", "insert into tab_answ (a1) values ('US0102031149999')", "messagebox",
       "最多只能录入9999道题！"},
      {"own id without a number", "insert into tab_answ (a1) values ('US010203114ABCD')", "dialog", ""},
      {"failing counter update",
       "create trigger refuse_kmmc before update on tab_kmmc begin select raise(abort, 'refused'); end", "dialog",
       "试题未能保存：题库暂时无法使用，请稍后再试！"},
  };
  for (const Case& c : cases) {
    // A new bank for each case, so a setup statement such as the trigger affects only its own
    // case.
    FixtureBank fresh(AuthoringContent);
    auto module = fresh.open();
    module->ADOCn1.exec(QString::fromLatin1(c.setup));
    const QString before = CounterDump(module->ADOCn1);
    ScriptedResponder responder(Ok);
    InputWindow window(*module);
    window.setChapter(QStringLiteral("010203"), QStringLiteral("章节"));
    window.show();
    fill(window, QStringLiteral("题干"), QStringLiteral("A"));
    click(&window, "save");
    ASSERT_EQ(responder.asked().size(), 1) << c.name;
    EXPECT_EQ(responder.asked()[0].kind, QString::fromLatin1(c.kind)) << c.name;
    if (*c.text) { EXPECT_EQ(responder.asked()[0].text, QString::fromUtf8(c.text)) << c.name; }
    EXPECT_EQ(CounterDump(module->ADOCn1), before) << c.name;
    EXPECT_EQ(window.stemEditor()->plainText(), QStringLiteral("题干")) << c.name;
    EXPECT_EQ(window.attributes()->answer()->text(), QStringLiteral("A")) << c.name;
    EXPECT_EQ(window.savedCount(), 0) << c.name;
  }
}

// The instructions button opens the picker on its instructions page, which the responder checks,
// and the settings button opens 系统设置; both are rejected. Close then hides the window and leaves
// the answer field enabled again, after 计算 had locked it.
TEST_F(InputWindowTest, CloseAndTheHelperWindows) {
  ScriptedResponder responder([](const ModalResponder::Question& q) -> QVariant {
    if (auto* picker = qobject_cast<PointPicker*>(q.window)) {
      EXPECT_TRUE(picker->findChild<QWidget*>(QStringLiteral("instructionsPage"))->isVisible()); }
    return QDialog::Rejected;
  });
  auto window = open();
  click(window.get(), "instructions");
  click(window.get(), "settings");
  ASSERT_EQ(responder.asked().size(), 2);
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("欢迎"));
  EXPECT_EQ(responder.asked()[1].caption, QStringLiteral("系统设置"));
  chooseType(*window, QStringLiteral("计算"));
  click(window.get(), "close");
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(window->attributes()->answer()->isEnabled());
}

}  // namespace
