/*
 * Drives PracticeScreen with mouse clicks, key presses and accessibility actions over a practice
 * fixture bank. It checks the question board's groups, type filtering, when answers are judged and
 * written, and key navigation on each answer page. It also covers composite stems, voiding, notes
 * and the answer timer, how each question's page is set up, and failures of the bank or of
 * resource files. Each screen opens after a chapter's selection statement is placed in
 * AppState::practiceSql. Message dialogs and note windows are answered by ScriptedResponder
 * scripts, and results are read back from tab_answ, tab_rz and tab_kmmc.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "accessible_press.h"
#include "answer_controls.h"
#include "practice/answer_area.h"
#include "practice/chapter_browser.h"
#include "practice/practice_screen.h"
#include "practice/rule_practice_screen.h"
#include "practice_fixture.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "store/codes.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

namespace {

class PracticeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = bank.openForScreens();
  }
  void TearDown() override { AppClock::useSystem(); }

  // EXPECT rather than ASSERT lets the helper return the screen even when its set fails to open,
  // so the test reports it and goes on.
  std::unique_ptr<PracticeScreen> open(const QString& chapter, ChapterBrowser::Mode mode = ChapterBrowser::NewQuestions) {
    AppState::practiceSql = ChapterBrowser::SelectionStatement(mode, chapter);
    // Built without a parent, so the unique_ptr alone owns the screen.
    auto screen = std::make_unique<PracticeScreen>(*dm, nullptr);
    EXPECT_TRUE(screen->OpenPracticeSet());
    screen->show();
    return screen;
  }
  static QPushButton* button(QWidget* screen, const char* name) {
    return screen->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static QString label(QWidget* screen, const char* name) {
    // The label must exist; the result of findChild is used without a check.
    return screen->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  static void click(QWidget* screen, const char* name) { QTest::mouseClick(button(screen, name), Qt::LeftButton); }
  // Works on any QAbstractButton, so board, type and option buttons can be pressed as well as push
  // buttons.
  static void press(QWidget* screen, const QString& name) {
    QTest::mouseClick(screen->findChild<QAbstractButton*>(name), Qt::LeftButton);
  }
  QVariant bankValue(const QString& column, const QString& id) {
    return dm->ADOCn1.scalar(QStringLiteral("select %1 from tab_answ where A1=?").arg(column), {id});
  }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(PracticeScreenTest, BoardPagesTheSetAndMovesAcrossGroups) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto screen = open(QStringLiteral("010203"));
  // The set of 48 questions makes three groups: 20, 20 and 8.
  EXPECT_EQ(label(screen.get(), "totals"), QStringLiteral("共 3 组 48 道题"));
  EXPECT_EQ(screen->currentPosition(), 1);
  EXPECT_FALSE(button(screen.get(), "previous")->isEnabled());
  EXPECT_FALSE(button(screen.get(), "previousGroup")->isEnabled());
  press(screen.get(), QStringLiteral("board20"));
  click(screen.get(), "next");
  // Board button 20 opens position 20, and next crosses into group 2 at position 21.
  EXPECT_EQ(screen->currentPosition(), 21);
  EXPECT_EQ(label(screen.get(), "groupLabel"), QStringLiteral("第 2 组"));
  EXPECT_TRUE(label(screen.get(), "questionLine").startsWith(QStringLiteral("第1题")));
  click(screen.get(), "previous");
  EXPECT_EQ(screen->currentPosition(), 1);  // the first of the group before
  click(screen.get(), "nextGroup");
  click(screen.get(), "nextGroup");
  // The last group holds 48 − 40 = 8, so board button 9 is disabled and there is no further group.
  EXPECT_EQ(screen->board().groupSize(), 8);
  EXPECT_FALSE(screen->findChild<QAbstractButton*>(QStringLiteral("board9"))->isEnabled());
  EXPECT_FALSE(button(screen.get(), "nextGroup")->isEnabled());
  // Only the single-choice type: the board is refilled with its 45 questions.
  press(screen.get(), QStringLiteral("type11"));
  EXPECT_EQ(label(screen.get(), "totals"), QStringLiteral("共 3 组 45 道题"));
  // Once the set is filtered to single choice, the type-61 button is disabled.
  EXPECT_FALSE(screen->findChild<QAbstractButton*>(QStringLiteral("type61"))->isEnabled());
  screen->close();
}

TEST_F(PracticeScreenTest, BoardAndTypeButtonsPressThroughAccessibilityAsByMouse) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto screen = open(QStringLiteral("010203"));
  const auto control = [&](const char* name) {
    return screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
  };
  // PressThroughAccessibility reports whether the press action was carried out; it returns false
  // on the disabled type button.
  ASSERT_TRUE(PressThroughAccessibility(control("board5")));
  EXPECT_EQ(screen->currentPosition(), 5);
  EXPECT_TRUE(control("board5")->isChecked());
  // Only the single-choice type: the board is refilled with its 45 questions.
  ASSERT_TRUE(PressThroughAccessibility(control("type11")));
  EXPECT_EQ(label(screen.get(), "totals"), QStringLiteral("共 3 组 45 道题"));
  EXPECT_TRUE(control("type11")->isChecked());
  EXPECT_FALSE(PressThroughAccessibility(control("type61")));  // no such question in the set
  screen->close();
}

TEST_F(PracticeScreenTest, AnswersAreJudgedWhenLeftOrFinished) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto screen = open(QStringLiteral("010203"));
  click(screen.get(), "finish");
  // Finishing with nothing pressed only gives a reminder, and the answer button stays disabled.
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("请先做出答案！"));
  EXPECT_FALSE(button(screen.get(), "answer")->isEnabled());

  press(screen.get(), QStringLiteral("singleB"));
  click(screen.get(), "finish");
  EXPECT_TRUE(button(screen.get(), "answer")->isEnabled());
  EXPECT_TRUE(button(screen.get(), "analysis")->isEnabled());  // question 1 has an analysis
  // A second finish with the answer unchanged does not count it again, so E3 stays 1.
  click(screen.get(), "finish");                                 // unchanged: counted once
  EXPECT_EQ(bankValue(QStringLiteral("E3"), PracticeFixture::SingleId(1)).toInt(), 1);

  click(screen.get(), "answer");
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("verdict"))->text(), QStringLiteral("很遗憾，做错了，请继续努力！"));
  // The key of question 1 is A, so the B given is judged wrong.
  EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("correctAnswer"))->text(), QStringLiteral("A"));
  EXPECT_GT(screen->findChild<QWidget*>(QStringLiteral("answerPanel"))->width(), 600);
  // While the answer panel is shown, its button reads 返回; after leaving the question it reads 答案
  // again.
  EXPECT_EQ(button(screen.get(), "answer")->text(), QStringLiteral("返回"));

  click(screen.get(), "next");  // leaves question 1: its face shows the verdict
  EXPECT_EQ(screen->faceOfButton(0), PracticeEngine::Face::Wrong);
  EXPECT_EQ(button(screen.get(), "answer")->text(), QStringLiteral("答案"));
  // Key A answers question 2 by keyboard.
  QTest::keyClick(screen.get(), Qt::Key_A);
  QTest::keyClick(screen.get(), Qt::Key_Return);  // next, judging question 2 right
  EXPECT_EQ(screen->faceOfButton(1), PracticeEngine::Face::Right);
  QTest::keyClick(screen.get(), Qt::Key_E);  // a hidden option: nothing visible pressed
  EXPECT_EQ(screen->answerArea()->answerText(), QString());
  // Backspace goes back from question 3, which is left unanswered, to question 2.
  QTest::keyClick(screen.get(), Qt::Key_Backspace);
  EXPECT_EQ(screen->faceOfButton(2), PracticeEngine::Face::NotAnswered);
  EXPECT_EQ(screen->answerArea()->answerText(), QStringLiteral("A"));  // question 2's answer is back

  screen->close();
  screen->close();  // closing twice records once
  EXPECT_EQ(bankValue(QStringLiteral("E3"), PracticeFixture::SingleId(2)).toInt(), 1);
  // The day log counts the two questions answered in this session, and the chapter score is 1
  // right of 2.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(), 2);
  EXPECT_FALSE(dm->ADOCn1.scalar(QStringLiteral("select D1 from tab_rz")).isNull());  // study time recorded
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select C6 from tab_kmmc where C1='010203'")).toString(),
            QStringLiteral("50.00"));
}

// Backspace and Enter move on every answer page, so a run of letter-and-Enter keys
// goes on past a 判断 or 会/不会 page; A and B answer 判断.
TEST_F(PracticeScreenTest, BackspaceAndEnterMoveOnEveryPage) {
  // Questions 44 and 45 become type 61 with key "1", so the chapter set has a self-assessed page
  // to visit.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set A13=61, A2='1' where A1 in (?, ?)"),
                  {PracticeFixture::SingleId(44), PracticeFixture::SingleId(45)});
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  const struct {
    const char* chapter;
    int type;
    int page;
  } pages[] = {{"010203", 11, kPageSingle},
               {"010203", 41, kPageTrueFalse},
               {"010204", 21, kPageMultiple},
               {"010203", 61, kPageSubjective}};
  for (const auto& c : pages) {
    SCOPED_TRACE(c.type);
    auto screen = open(QString::fromLatin1(c.chapter));
    // chooseType filters the set to one type, so the current question is of that type's page.
    screen->chooseType(c.type);
    ASSERT_EQ(screen->answerArea()->page(), c.page);
    const int first = screen->currentPosition();
    // Both Return and Enter move one question on, and each time Backspace moves back.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      QTest::keyClick(screen.get(), key);
      EXPECT_EQ(screen->currentPosition(), first + 1);
      QTest::keyClick(screen.get(), Qt::Key_Backspace);
      EXPECT_EQ(screen->currentPosition(), first);
    }
    if (c.page == kPageTrueFalse) {
      // B and then A each replace the true/false answer rather than adding to it.
      QTest::keyClick(screen.get(), Qt::Key_B);
      EXPECT_EQ(screen->answerArea()->answerText(), QStringLiteral("B"));
      QTest::keyClick(screen.get(), Qt::Key_A);
      EXPECT_EQ(screen->answerArea()->answerText(), QStringLiteral("A"));
    }
    screen->close();
  }
}

TEST_F(PracticeScreenTest, CompositeQuestionsShowTheSharedStemAbove) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto screen = open(QStringLiteral("010203"));
  // Filtering to type 41 and taking its second question shows a composite item, whose shared stem
  // sits above its own stem.
  press(screen.get(), QStringLiteral("type41"));
  press(screen.get(), QStringLiteral("board2"));
  EXPECT_TRUE(screen->findChild<RichTextView*>(QStringLiteral("upperStem"))->toPlainText().contains(QStringLiteral("共用题干")));
  EXPECT_TRUE(screen->findChild<RichTextView*>(QStringLiteral("lowerStem"))->toPlainText().contains(QStringLiteral("小题1")));
  EXPECT_GT(screen->findChild<RichTextView*>(QStringLiteral("lowerStem"))->height(), 100);
  // The 错 answer is judged right, so this question's key is false.
  press(screen.get(), QStringLiteral("false"));
  click(screen.get(), "finish");
  click(screen.get(), "answer");
  EXPECT_EQ(screen->findChild<QLineEdit*>(QStringLiteral("yourAnswer"))->text(), QStringLiteral("错"));
  EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("verdict"))->text(), QStringLiteral("恭喜你，做对了！"));
  screen->close();
}

TEST_F(PracticeScreenTest, VoidingNotesAndTheAnswerTimer) {
  QStringList said;
  // The three note clicks below use these texts in order: blanks, a real note, and blank lines.
  QStringList notes = {QStringLiteral("  "), QStringLiteral("记住五十五条"), QStringLiteral(" \n ")};
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    said << q.text;
    // A window holding a "note" editor gets the next text and is closed; every other question gets
    // 3.
    if (auto* note = q.window ? q.window->findChild<QPlainTextEdit*>(QStringLiteral("note")) : nullptr) {
      note->setPlainText(notes.takeFirst());
      q.window->close();
      return {};
    }
    return 3;
  });
  auto screen = open(QStringLiteral("010203"));
  // Voiding and restoring give back the last answer: none (still a new question) or "B".
  const auto newQuestions = [&] {
    return dm->ADOCn1.select(ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203"))).rows.size();
  };
  const qsizetype before = newQuestions();
  // Voiding writes "zero" to E2 and removes the question from the new set; voiding again restores
  // it.
  click(screen.get(), "void");
  EXPECT_EQ(label(screen.get(), "statusLabel"), QStringLiteral("本题已被您作废！"));
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("zero"));
  EXPECT_EQ(newQuestions(), before - 1);
  click(screen.get(), "void");
  EXPECT_EQ(button(screen.get(), "void")->text(), QStringLiteral("题目作废"));
  EXPECT_EQ(bankValue(QStringLiteral("F1"), PracticeFixture::SingleId(1)).toInt(), 0);
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QString());
  EXPECT_EQ(newQuestions(), before);
  press(screen.get(), QStringLiteral("singleB"));
  click(screen.get(), "finish");
  // With B answered, voiding and restoring bring back B rather than leaving no answer.
  for (int i = 0; i < 2; ++i) click(screen.get(), "void");
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("B"));

  // A note of blanks is not stored, and the button keeps its plain label.
  click(screen.get(), "note");  // blanks only
  EXPECT_EQ(button(screen.get(), "note")->text(), QStringLiteral("笔记"));
  EXPECT_EQ(bankValue(QStringLiteral("A14"), PracticeFixture::SingleId(1)).toString(), QString());
  click(screen.get(), "note");
  EXPECT_EQ(button(screen.get(), "note")->text(), QStringLiteral("有内容"));
  EXPECT_EQ(bankValue(QStringLiteral("A14"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("记住五十五条"));
  click(screen.get(), "note");  // emptied: the note goes
  EXPECT_EQ(button(screen.get(), "note")->text(), QStringLiteral("笔记"));
  EXPECT_EQ(bankValue(QStringLiteral("A14"), PracticeFixture::SingleId(1)).toString(), QString());

  said.clear();
  // The first 99 ticks stay silent; the 100th reports the time is up and marks csbs "Y".
  for (int step = 0; step < 99; ++step) screen->countDownAnswerTime();
  EXPECT_TRUE(said.isEmpty());
  screen->countDownAnswerTime();
  EXPECT_EQ(said, QStringList{QStringLiteral("到时间了")});
  EXPECT_EQ(bankValue(QStringLiteral("csbs"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("Y"));

  // The answer time is over: only the clock moves now, once a second, and nothing
  // else wakes the program (the emblem beside the clock turns with its ticks).
  for (const QTimer* timer : screen->findChildren<QTimer*>())
    if (timer->isActive()) { EXPECT_GE(timer->interval(), 1000) << timer->objectName().toStdString(); }

  // The clock shows the time since the session began, here 8 seconds after advancing it.
  AppClock::advance(8);
  screen->showElapsedTime();
  EXPECT_EQ(screen->clockText(), QStringLiteral("0:00:08"));
  screen->close();
}

TEST_F(PracticeScreenTest, EveryQuestionIsAnsweredOnItsOwnPageWithNothingCarriedOver) {
  // The second multiple-choice question becomes a calculation (self-assessed); the
  // first true/false one a type no table names, keyed with option letters.
  dm->ADOCn1.exec(QStringLiteral("insert into tab_tx1 (A1,B1,B2,B3,time) values (64,'计算题',0,15,15)"));
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set A13=64, A2='1' where A1='0102042100000002'"));
  // The key "bd" is lower case, and with A2_1=4 the indefinite page hides option E.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set A13=99, A2='bd', A2_1=4 where A1='0102034100000001'"));
  dm->OpenTypeTable(1);
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });

  auto screen = open(QStringLiteral("010204"));
  AnswerArea* area = screen->answerArea();
  ASSERT_EQ(area->page(), kPageMultiple);
  press(screen.get(), QStringLiteral("multipleA"));
  press(screen.get(), QStringLiteral("multipleC"));
  click(screen.get(), "next");
  // The next question gets its own self-assessed page, labelled from type 64's name, with no
  // answer carried over.
  EXPECT_EQ(area->page(), kPageSubjective);
  EXPECT_EQ(area->subjectiveLabel(), QStringLiteral("计算"));
  EXPECT_EQ(area->answerText(), QString());
  SelfAssess(screen.get(), true);
  click(screen.get(), "finish");
  // Self-assessing "can answer" stores "1" with E4 set to 0.
  EXPECT_EQ(bankValue(QStringLiteral("E2"), QStringLiteral("0102042100000002")).toString(), QStringLiteral("1"));
  EXPECT_EQ(bankValue(QStringLiteral("E4"), QStringLiteral("0102042100000002")).toInt(), 0);
  click(screen.get(), "previous");
  EXPECT_EQ(area->page(), kPageMultiple);
  // Going back shows the multiple page again with its AC answer.
  EXPECT_EQ(area->answerText(), QStringLiteral("AC"));
  EXPECT_EQ(screen->faceOfButton(1), PracticeEngine::Face::Right);
  screen->close();

  // A lower-case key is met by the buttons' capitals, on the board as in the counters.
  screen = open(QStringLiteral("010203"), ChapterBrowser::NewQuestions);
  press(screen.get(), QStringLiteral("singleC"));
  click(screen.get(), "nextGroup");
  click(screen.get(), "nextGroup");
  // Position 48 is the type-99 question, since types come in code order and 99 is last.
  press(screen.get(), QStringLiteral("board8"));  // position 48: types in code order, 99 last
  ASSERT_EQ(screen->answerArea()->page(), kPageIndefinite);
  EXPECT_EQ(screen->answerArea()->answerText(), QString());
  EXPECT_FALSE(screen->findChild<QAbstractButton*>(QStringLiteral("indefiniteE"))->isVisibleTo(screen.get()));
  press(screen.get(), QStringLiteral("indefiniteB"));
  press(screen.get(), QStringLiteral("indefiniteD"));
  // Leaving position 48 for board button 7 judges it: BD meets the key "bd", is stored in capitals
  // and shows as right.
  press(screen.get(), QStringLiteral("board7"));
  EXPECT_EQ(bankValue(QStringLiteral("E2"), QStringLiteral("0102034100000001")).toString(), QStringLiteral("BD"));
  EXPECT_EQ(bankValue(QStringLiteral("E4"), QStringLiteral("0102034100000001")).toInt(), 0);
  EXPECT_EQ(screen->faceOfButton(7), PracticeEngine::Face::Right);
  screen->close();

  // Practice on one article names the page 主观 whatever the type.
  AppState::practiceSql = QStringLiteral("select * from tab_answ where A1='0102042100000002'");
  RulePracticeScreen rulePractice(*dm);
  ASSERT_TRUE(rulePractice.OpenPracticeSet());
  rulePractice.show();
  EXPECT_EQ(rulePractice.answerArea()->page(), kPageSubjective);
  EXPECT_EQ(rulePractice.answerArea()->subjectiveLabel(), QStringLiteral("主观"));
  rulePractice.close();
}

TEST_F(PracticeScreenTest, PressingTheButtonOfTheQuestionOnShowChangesNothing) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  auto screen = open(QStringLiteral("010203"));
  press(screen.get(), QStringLiteral("singleB"));
  for (int step = 0; step < 5; ++step) screen->countDownAnswerTime();
  // Pressing the button of the question already shown neither judges it nor resets the five timer
  // ticks.
  press(screen.get(), QStringLiteral("board1"));
  EXPECT_EQ(bankValue(QStringLiteral("E3"), PracticeFixture::SingleId(1)).toInt(), 0);
  EXPECT_EQ(screen->findChild<QProgressBar*>(QStringLiteral("answerTimer"))->value(), 5);
  EXPECT_EQ(screen->answerArea()->answerText(), QStringLiteral("B"));
  screen->close();
  // The answer is judged only when the screen closes.
  EXPECT_EQ(bankValue(QStringLiteral("E3"), PracticeFixture::SingleId(1)).toInt(), 1);
}

TEST_F(PracticeScreenTest, ABankHeldByAnotherProgramKeepsTheAnswerOnThePage) {
  QStringList said;
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    said << q.text;
    return QVariant(3);
  });
  // A short busy timeout makes writes against the other connection's lock fail quickly.
  dm->ADOCn1.setBusyTimeout(50);
  auto screen = open(QStringLiteral("010203"));
  Database other;
  ASSERT_TRUE(other.open(bank.bankPath(), BankKey()));
  // begin immediate takes the write lock, and it stays held until commit.
  other.exec(QStringLiteral("begin immediate"));  // another program writing

  const QString refused = QStringLiteral("答案未能保存：题库正被其他程序使用，请稍后再试！");
  press(screen.get(), QStringLiteral("singleB"));
  click(screen.get(), "next");
  EXPECT_EQ(said, QStringList{refused});
  // The refused save keeps question 1 with B pressed.
  EXPECT_EQ(screen->currentPosition(), 1);
  EXPECT_EQ(screen->answerArea()->answerText(), QStringLiteral("B"));
  said.clear();
  click(screen.get(), "close");
  EXPECT_EQ(said, QStringList{refused});
  // Closing also has to save, so the refusal keeps the screen open.
  EXPECT_TRUE(screen->isVisible());

  other.exec(QStringLiteral("commit"));
  click(screen.get(), "close");
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("B"));
  // After the commit, closing writes the answer and one day-log entry.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select A2 from tab_rz")).toInt(), 1);
}

TEST_F(PracticeScreenTest, MissingBoardPicturesEndTheProgram) {
  // Without one board picture the screen cannot load its resources.
  QFile::remove(bank.programDir() + QStringLiteral("pic/orvono.bmp"));
  // Ending the program throws instead, so the test can catch it from the constructor; it is reset
  // afterwards so later tests end normally.
  SetProgramEnding([] { throw std::runtime_error("ended"); });
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  EXPECT_THROW(PracticeScreen screen(*dm), std::runtime_error);
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("无法提取资源文件！"));
  SetProgramEnding(nullptr);
}
