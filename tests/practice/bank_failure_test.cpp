/*
 * Checks how the practice screens report two storage failures: another connection holding the
 * bank's write lock, and a bank that cannot grow by another page. The fixture opens the bank with
 * a short busy timeout. Heard records message texts and screen captions through the modal
 * responder, and helper methods lock the bank from a second Database or cap and fill it. Each test
 * triggers the action while the failure lasts and checks that one message appears and the rows
 * stay untouched. It then clears the failure and repeats the same action to see it succeed.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "practice/answer_area.h"
#include "practice/chapter_browser.h"
#include "practice/practice_screen.h"
#include "practice_fixture.h"
#include "shell/services/app_state.h"
#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

// Only the tails of the messages; each test prepends the prefix naming the action that failed.
const QString kBusy = QStringLiteral("题库正被其他程序使用，请稍后再试！");
const QString kDiskFull = QStringLiteral("磁盘空间已满，请删除不需要的文件、腾出磁盘空间后再试！");

// What the program said in its message dialogs, and which screens it showed; a
// screen is closed at once.
struct Heard {
  QStringList said;
  QStringList screens;
  // The script returns 0 for every screen and 3 for every other question, after noting the caption
  // or the text.
  ModalResponder::Script script() {
    return [this](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("screen")) {
        screens << q.caption;
        return 0;
      }
      said << q.text;
      return 3;
    };
  }
};

class PracticeBankFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = bank.openForScreens();
    // A 50 ms busy timeout makes a write against the held lock fail quickly instead of waiting.
    dm->ADOCn1.setBusyTimeout(50);
  }
  void TearDown() override { AppClock::useSystem(); }

  QVariant bankValue(const QString& column, const QString& id) {
    return dm->ADOCn1.scalar(QStringLiteral("select %1 from tab_answ where A1=?").arg(column), {id});
  }
  int dayRows() { return dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_rz")).toInt(); }
  // Another program writing: it holds the bank's write lock until commit.
  void holdTheBank() {
    // A second connection to the same bank file with the same key, independent of dm.
    ASSERT_TRUE(other.open(bank.bankPath(), BankKey()));
    // begin immediate takes the write lock at once, and it stays held until this connection
    // commits.
    other.exec(QStringLiteral("begin immediate"));
  }
  // Every page the bank may have is in use, and the day log's last page is full: the
  // next row of today's log needs a page the disk does not have.
  void fillTheDisk() {
    // The cap is set to the current page count, so the file may not gain a single new page.
    const qint64 pages = dm->ADOCn1.scalar(QStringLiteral("pragma page_count")).toLongLong();
    dm->ADOCn1.scalar(QStringLiteral("pragma max_page_count = %1").arg(pages));
    // One day-log row per day is inserted until an insert fails; returning at the first SqlError
    // leaves the log's last page full. If a whole century of rows fits, the cap did not work and
    // the test fails.
    for (QDate day(1900, 1, 1); day < QDate(2000, 1, 1); day = day.addDays(1)) {
      try {
        dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1) values (?)"), {BankDateValue(day)});
      } catch (const SqlError&) {
        return;
      }
    }
    FAIL() << "the bank never filled up";
  }
  // Raises the page cap far above the current count so the bank can grow again.
  void freeTheDisk() { dm->ADOCn1.scalar(QStringLiteral("pragma max_page_count = 1073741823")); }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
  Database other;
};

}  // namespace

TEST_F(PracticeBankFailureTest, NewQuestionsWhileAnotherProgramWritesSaysSoAndKeepsTheChapterList) {
  // The last run left an answer on its page; a new run clears it, or nothing.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2_1='C' where A1=?"), {PracticeFixture::SingleId(1)});
  Heard heard;
  ScriptedResponder responder(heard.script());
  ChapterBrowser browser(*dm);
  browser.show();
  ASSERT_TRUE(dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("010203")));
  auto* newQuestions = browser.findChild<QPushButton*>(QStringLiteral("newQuestions"));
  // The lock is taken only after the browser is shown and the chapter located, so only the click
  // meets it.
  holdTheBank();

  QTest::mouseClick(newQuestions, Qt::LeftButton);
  // Exactly one message, the start-practice prefix followed by the busy text.
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("无法开始练习：") + kBusy});
  EXPECT_TRUE(heard.screens.isEmpty());  // no practice screen
  // E2_1 still holds "C": the refused start cleared nothing.
  EXPECT_EQ(bankValue(QStringLiteral("E2_1"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("C"));
  EXPECT_TRUE(browser.isVisible());
  // The chapter list still has its four rows after the refusal.
  EXPECT_EQ(browser.grid()->model()->rowCount(), 4);

  // Committing releases the write lock; the same button is clicked again and must now open the
  // practice screen.
  other.exec(QStringLiteral("commit"));
  heard.said.clear();
  QTest::mouseClick(newQuestions, Qt::LeftButton);
  EXPECT_TRUE(heard.said.isEmpty());
  EXPECT_EQ(heard.screens, QStringList{QStringLiteral("练习")});
  // The successful start clears the answer left from the last run.
  EXPECT_EQ(bankValue(QStringLiteral("E2_1"), PracticeFixture::SingleId(1)).toString(), QString());
  EXPECT_TRUE(browser.isVisible());
  EXPECT_EQ(browser.lastChapter(), QStringLiteral("010203"));
}

TEST_F(PracticeBankFailureTest, AnAnswerOnAFullDiskSaysSoKeepsTheAnswerAndWritesNothing) {
  Heard heard;
  ScriptedResponder responder(heard.script());
  // The new-questions statement for chapter 010203 is placed in AppState::practiceSql before the
  // screen is built and its set opened.
  AppState::practiceSql = ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203"));
  PracticeScreen screen(*dm);
  ASSERT_TRUE(screen.OpenPracticeSet());
  screen.show();
  // The disk is filled only after the set is open, so opening is not the step that fails.
  fillTheDisk();
  // Counted after filling, so any row the failed answer might add would show up.
  const int days = dayRows();

  QTest::mouseClick(screen.findChild<QAbstractButton*>(QStringLiteral("singleB")), Qt::LeftButton);
  // Option B is pressed, then next tries to save the answer and move on.
  QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
  EXPECT_EQ(heard.said, QStringList{QStringLiteral("答案未能保存：") + kDiskFull});
  // The failed save keeps the screen on question 1 with B still pressed, E2 empty and no new
  // day-log row.
  EXPECT_EQ(screen.currentPosition(), 1);
  EXPECT_EQ(screen.answerArea()->answerText(), QStringLiteral("B"));
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QString());
  EXPECT_EQ(dayRows(), days);

  freeTheDisk();
  heard.said.clear();
  // With room again, the same next saves B and moves to question 2 without any message.
  QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("next")), Qt::LeftButton);
  EXPECT_TRUE(heard.said.isEmpty());
  EXPECT_EQ(screen.currentPosition(), 2);
  EXPECT_EQ(bankValue(QStringLiteral("E2"), PracticeFixture::SingleId(1)).toString(), QStringLiteral("B"));
  screen.close();
}
