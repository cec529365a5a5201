/*
 * Exercises the chapter browser over a practice fixture bank with a pinned clock. It covers the
 * chapter list, its totals counters and score label, and the refusals on headings and empty sets.
 * It also covers the question-entry and guidance buttons, the counters after a scripted practice
 * session, and the start menu's practice commands. A chapter is chosen by locating its code in
 * Cn1Table_kmmc, which the grid follows. Dialogs and screens the browser opens are handled by
 * ScriptedResponder scripts that inspect or close them.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "demo_program.h"
#include "practice/analysis_viewer.h"
#include "practice/answer_area.h"
#include "practice/chapter_browser.h"
#include "practice_fixture.h"
#include "shell/services/app_state.h"
#include "shell/start_window.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"
#include "toolkit/rtf_codec.h"

namespace {

class ChapterBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    dm = bank.open();
  }
  void TearDown() override { AppClock::useSystem(); }
  // Locating moves the kmmc table; a valid grid index confirms the browser followed it, so an
  // unknown code or an unlisted row returns false.
  bool selectChapter(ChapterBrowser& browser, const QString& code) {
    return dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), code) && browser.grid()->currentIndex().isValid();
  }
  int counter(ChapterBrowser& browser, int i) {
    // Counters are found by object name counter1, counter2, …; findChild must find one, as the
    // result is used at once.
    return browser.findChild<QLCDNumber*>(QStringLiteral("counter%1").arg(i))->intValue();
  }
  // What a screen reader says for the counter.
  QString spoken(ChapterBrowser& browser, int i) {
    // The accessible name is the text a screen reader announces; an empty string is returned when
    // the counter has no accessible interface.
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(browser.findChild<QLCDNumber*>(QStringLiteral("counter%1").arg(i)));
    return face ? face->text(QAccessible::Name) : QString();
  }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(ChapterBrowserTest, ListsChaptersWithoutTheHiddenRowAndShowsTotals) {
  // Chapter 010203 gets 40 answers with 7 wrong; the C3 change on 010204 does not move the first
  // counter, which stays 10000.
  dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set D1=40, D2=7 where C1='010203'"));
  dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C3=12000 where C1='010204'"));
  ChapterBrowser browser(*dm);
  browser.show();
  // Four rows are listed from the fixture's chapters; the hidden row is left out.
  EXPECT_EQ(browser.grid()->model()->rowCount(), 4);  // "xx" is not listed
  EXPECT_EQ(browser.grid()->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("综合成绩"));
  EXPECT_EQ(counter(browser, 1), 10000);
  EXPECT_EQ(counter(browser, 2), 40);
  EXPECT_EQ(spoken(browser, 1), QStringLiteral("总习题数：10000"));
  EXPECT_EQ(spoken(browser, 2), QStringLiteral("已做题道次：40"));
  // 82.50 matches (40 − 7) / 40 as a percentage with two decimals.
  EXPECT_EQ(browser.findChild<QLabel*>(QStringLiteral("score"))->text(), QStringLiteral("82.50"));
}

TEST_F(ChapterBrowserTest, KeepsTheScoreLabelWithoutAnswers) {
  ChapterBrowser browser(*dm);
  browser.show();
  // With no answers the label keeps its placeholder text instead of showing a number.
  EXPECT_EQ(browser.findChild<QLabel*>(QStringLiteral("score"))->text(), QStringLiteral("分数"));
}

TEST_F(ChapterBrowserTest, RefusesHeadingsAndReportsEmptySets) {
  // Every question of 010204 is answered, and E4=0 is set on each, so that chapter has neither new
  // nor wrong questions.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2='A', E4=0 where A10='010204'"));
  // Every message box is answered Ok, and the responder keeps each question for the checks below.
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
  ChapterBrowser browser(*dm);
  browser.show();
  // "01" has chapters under it, so starting practice there is refused.
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("01")));
  QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("newQuestions")), Qt::LeftButton);
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("010204")));
  browser.startPractice(ChapterBrowser::NewQuestions);
  browser.startPractice(ChapterBrowser::WrongQuestions);
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("010203")));
  // Chapter 010203 has never been answered, so a review has nothing to take.
  browser.startPractice(ChapterBrowser::Review);
  QStringList texts;
  for (const auto& q : responder.asked()) texts << q.text;
  // One message per refused action, in the order the actions ran.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("请选择具体章节目录！"), QStringLiteral("恭喜，习题已做完！"),
                                QStringLiteral("本章节下没有错题！"), QStringLiteral("本章节习题还未曾做过！")}));
  EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("messagebox"));
}

TEST_F(ChapterBrowserTest, QuestionEntryTakesOnlyChaptersWithNoneUnderThem) {
  const struct {
    const char* chapter;
    const char* asked;
  } cases[] = {{"01", "messagebox"}, {"0102", "messagebox"}, {"010203", "screen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chapter);
    ScriptedResponder responder([](const ModalResponder::Question& q) -> QVariant {
      // Closing the screen at once lets the modal call return and the loop go on.
      if (q.kind == QLatin1String("screen")) q.window->close();
      return QMessageBox::Ok;
    });
    ChapterBrowser browser(*dm);
    browser.show();
    ASSERT_TRUE(selectChapter(browser, QString::fromLatin1(c.chapter)));
    QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("entry")), Qt::LeftButton);
    // Each click must raise exactly one question, either the refusal or the screen.
    ASSERT_EQ(responder.asked().size(), 1);
    EXPECT_EQ(responder.asked()[0].kind, QString::fromLatin1(c.asked));
    if (responder.asked()[0].kind == QLatin1String("messagebox")) {
      EXPECT_EQ(responder.asked()[0].text, QStringLiteral("请选择具体章节目录！")); }
  }
}

TEST_F(ChapterBrowserTest, APracticeSessionRefreshesTheCountersAndKeepsTheChapter) {
  // The script plays the whole session: it answers A, moves on, answers C and closes; other
  // questions get 3.
  ScriptedResponder responder([](const ModalResponder::Question& q) -> QVariant {
    if (q.kind != QLatin1String("screen")) return 3;
    auto* practice = q.window;
    QTest::mouseClick(practice->findChild<QAbstractButton*>(QStringLiteral("singleA")), Qt::LeftButton);
    QTest::mouseClick(practice->findChild<QAbstractButton*>(QStringLiteral("next")), Qt::LeftButton);
    QTest::mouseClick(practice->findChild<QAbstractButton*>(QStringLiteral("singleC")), Qt::LeftButton);
    practice->close();
    return {};
  });
  ChapterBrowser browser(*dm);
  browser.show();
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("010203")));
  browser.startPractice(ChapterBrowser::NewQuestions);
  // After the session the browser and the kmmc table both stay on the chapter that was practised.
  EXPECT_EQ(browser.lastChapter(), QStringLiteral("010203"));
  EXPECT_EQ(dm->Cn1Table_kmmc.text(QStringLiteral("C1")), QStringLiteral("010203"));
  // Two answers counted and one of them wrong; the score 50.00 matches (2 − 1) / 2 and is also
  // written to the chapter's C6.
  EXPECT_EQ(counter(browser, 2), 2);
  EXPECT_EQ(counter(browser, 3), 1);
  EXPECT_EQ(spoken(browser, 2), QStringLiteral("已做题道次：2"));
  EXPECT_EQ(spoken(browser, 3), QStringLiteral("做错题道次：1"));
  EXPECT_EQ(browser.findChild<QLabel*>(QStringLiteral("score"))->text(), QStringLiteral("50.00"));
  EXPECT_EQ(dm->Cn1Table_kmmc.text(QStringLiteral("C6")), QStringLiteral("50.00"));
}

TEST_F(ChapterBrowserTest, GuidanceIsOfferedForChaptersThatHaveItAndShownInTheViewer) {
  // The guidance text is stored as RTF, as the viewer expects.
  dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set jx=? where C1='010203'"),
                  {PlainTextToRtf(QStringLiteral("先读条文，再做习题。"))});
  QString shown;
  QString title;
  QString heading;
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    // Only an AnalysisViewer window is read; any other question is ignored and answered with an
    // empty value.
    if (auto* viewer = qobject_cast<AnalysisViewer*>(q.window)) {
      shown = viewer->view()->toPlainText().trimmed();
      title = viewer->windowTitle();
      heading = viewer->findChild<QLabel*>(QStringLiteral("heading"))->text();
    }
    return {};
  });
  ChapterBrowser browser(*dm);
  browser.show();
  QPushButton* guidance = browser.findChild<QPushButton*>(QStringLiteral("guidance"));
  // 0102 has no guidance, so the button is disabled; it follows the selection on each move.
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("0102")));
  EXPECT_FALSE(guidance->isEnabled());
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("010203")));
  EXPECT_TRUE(guidance->isEnabled());
  QTest::mouseClick(guidance, Qt::LeftButton);
  EXPECT_EQ(shown, QStringLiteral("先读条文，再做习题。"));
  // The title is the guidance prefix followed by the chapter's name.
  EXPECT_EQ(title, QStringLiteral("解析指导 - 从业人员的权利和义务"));
  EXPECT_EQ(heading, title) << "the window says what it is inside it too";
  ASSERT_TRUE(selectChapter(browser, QStringLiteral("010204")));
  EXPECT_FALSE(guidance->isEnabled());
}

// Checks each practice command of the start window over the demo program's bank. Each one must
// open the browser with its subject's code current in kmmc, and with the current grid row at the
// top of the view.
TEST(ChapterBrowserSubjects, EachPracticeButtonOfTheMenuOpensOnItsSubjectsFirstChapter) {
  DemoProgram demo;
  auto dm = demo.open();
  const struct {
    const char* word;
    const char* subject;
  } cases[] = {{"lx", "01"}, {"lx2", "04"}, {"lx3", "05"}, {"lx4", "04"}, {"lx5", "05"}};
  StartWindow menu(*dm);
  menu.show();
  for (const auto& c : cases) {
    QString current;
    // topRow and currentRow start at different values, so a browser that never opens fails the
    // equality check.
    int topRow = -1;
    int currentRow = -2;
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (auto* browser = qobject_cast<ChapterBrowser*>(q.window)) {
        current = dm->Cn1Table_kmmc.text(QStringLiteral("C1"));
        currentRow = browser->grid()->currentIndex().row();
        topRow = browser->grid()->rowAt(0);
      }
      return {};
    });
    // The command is run with no arguments; the responder sees the browser while it is modal.
    menu.runMenuCommand(QString::fromLatin1(c.word), {});
    EXPECT_EQ(current, QString::fromLatin1(c.subject)) << c.word;
    EXPECT_EQ(topRow, currentRow) << c.word << ": the subject's first chapter heads the list";
  }
}
