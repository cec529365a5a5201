/*
 * Exercises the whole authoring path on one PracticeFixture bank. A question is entered through
 * InputWindow and found again by a PracticeScreen opened on the new-questions selection of chapter
 * 010204. It is then changed through an EditWindow laid over that screen and checked once more in
 * a second practice session. SetUp sets the AppState globals and a fixed AppClock before opening
 * the bank, because the screens read them when built; TearDown returns the clock to system time.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include "authoring/edit_window.h"
#include "authoring/input_window.h"
#include "authoring_support.h"
#include "practice/chapter_browser.h"
#include "practice/practice_screen.h"
#include "practice_fixture.h"
#include "shell/services/app_state.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

namespace {

class AuthoringRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pinning the clock keeps any time the saved question records the same from run to run.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    AppState::screenMode = QStringLiteral("1024");
    AppState::currentPaperNo = 1;
    AppState::answerSteps = {{11, 600}};
    dm = bank.open();
  }
  void TearDown() override { AppClock::useSystem(); }

  std::unique_ptr<PracticeScreen> practiseNewQuestions() {
    // Both sessions use the same selection, so the question entered in 010204 is the one practised
    // first and re-read later.
    AppState::practiceSql = ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010204"));
    auto practice = std::make_unique<PracticeScreen>(*dm);
    EXPECT_TRUE(practice->OpenPracticeSet());
    practice->show();
    return practice;
  }
  static void click(QWidget* window, const char* name) {
    QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  static RichTextView* stemView(QWidget* practice) {
    return practice->findChild<RichTextView*>(QStringLiteral("upperStem"));
  }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

// A question of one's own is added with a formatted stem, met in 练习新题, corrected
// there, and shown corrected in the next session.
TEST_F(AuthoringRoundTripTest, AnOwnQuestionIsPractisedAndCorrected) {
  {
    // Every modal question raised while entering is answered OK, so a confirmation shown after
    // saving does not block the test.
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
    InputWindow entry(*dm);
    entry.setChapter(QStringLiteral("010204"), QStringLiteral("法律责任"));
    entry.show();
    QTextEdit* stem = entry.stemEditor()->edit();
    TypeText(stem, QStringLiteral("拒不执行整改指令的，"));
    click(&entry, "stemBold");
    TypeText(stem, QStringLiteral("责令停产停业整顿"));
    QTest::keyClicks(entry.attributes()->answer(), QStringLiteral("a"));
    click(&entry, "save");
    // Leaving this scope destroys the entry window and the responder before practice starts.
    ASSERT_EQ(entry.savedCount(), 1);
  }

  auto practice = practiseNewQuestions();
  const QString id = QStringLiteral("US01020411500001");
  EXPECT_EQ(dm->Cn1Query_tm.text(QStringLiteral("a1")), id);  // its type comes first
  EXPECT_EQ(practice->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(),
            QStringLiteral("本题是您加入的题目！"));
  EXPECT_EQ(stemView(practice.get())->toPlainText().trimmed(), QStringLiteral("拒不执行整改指令的，责令停产停业整顿"));
  // Bold is checked in RTF made from the displayed document, which shows that the stemBold
  // formatting survived both storage and display.
  EXPECT_TRUE(HasBoldText(DocumentToRtf(*stemView(practice.get())->document()), QStringLiteral("责令停产停业整顿")));

  {
    // Built on the practice screen, so it edits the question that screen is showing.
    EditWindow editor(*dm, practice.get());
    editor.show();
    QTextEdit* stem = editor.stemEditor()->edit();
    stem->moveCursor(QTextCursor::End);
    TypeText(stem, QStringLiteral("（可并处罚款）"));
    editor.attributes()->answer()->setText(QStringLiteral("B"));
    click(&editor, "save");
  }
  practice->close();

  // Reassigning destroys the first screen, and the new session re-reads the bank, so the checks
  // below see stored values rather than widget state.
  practice = practiseNewQuestions();
  EXPECT_EQ(dm->Cn1Query_tm.text(QStringLiteral("a1")), id);
  EXPECT_EQ(dm->Cn1Query_tm.text(QStringLiteral("a2")), QStringLiteral("B"));
  EXPECT_EQ(practice->findChild<QLabel*>(QStringLiteral("editedLabel"))->text(), QStringLiteral("本题被您修改过"));
  EXPECT_EQ(stemView(practice.get())->toPlainText().trimmed(),
            QStringLiteral("拒不执行整改指令的，责令停产停业整顿（可并处罚款）"));
  EXPECT_TRUE(HasBoldText(DocumentToRtf(*stemView(practice.get())->document()), QStringLiteral("责令停产停业整顿")));
}

}  // namespace
