/*
 * Tests the settings window in its answer-time and music modes against a fixture bank. The
 * settings live in AppState globals shared across tests, so a test that changes currentPaperNo
 * sets it back. The answer-time tests check both the stored steps and the bank's time column. The
 * music tests use a responder that answers every question with 3.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>

#include "fixture_bank.h"
#include "shell/services/app_state.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "../shell_support.h"
#include "toolkit/switch_button.h"

TEST(ConfigWindow, AnswerTimesAreListedAndStoredWithTheirSteps) {
  FixtureBank bank;
  auto dm = bank.open();
  AppState::currentPaperNo = 1;
  // Steps pair a type code with a number. After the edits each number is the box value times 600:
  // 1.5 gives 900 and 0.7 gives 420. Code 21 is new, so the window adds a step for every listed
  // type.
  AppState::answerSteps = {{11, 600}};
  {
    ConfigWindow config(*dm, ConfigWindow::Mode::AnswerTime);
    config.show();
    // The window is 170 high in this mode and 100 in music mode.
    EXPECT_EQ(config.height(), 170);
    ASSERT_EQ(config.timeBoxes().size(), 2);
    EXPECT_TRUE(config.timeBoxes()[1]->isVisible());
    EXPECT_TRUE(config.findChild<QComboBox*>(QStringLiteral("pieces"))->isHidden());
    config.timeBoxes()[0]->setValue(1.5);
    config.timeBoxes()[1]->setValue(0.7);
    config.close();
  }
  // Checked after the scope, once the window has been closed and destroyed; the bank's time column
  // keeps the minutes as typed.
  EXPECT_EQ(AppState::answerSteps, (QVector<QPair<int, int>>{{11, 900}, {21, 420}}));
  EXPECT_DOUBLE_EQ(dm->ADOCn1.scalar(QStringLiteral("select time from tab_tx1 where A1=11")).toDouble(), 1.5);
}

TEST(ConfigWindow, AnswerTimesFollowThePaperNumber) {
  FixtureBank bank([](BankWriter& w) {
    FixtureBank::DefaultContent(w);
    // Three subjective types for paper 2 give three boxes, and the type table switches to tab_tx2.
    for (int code : {61, 62, 65}) w.addType(2, {code, QStringLiteral("主观"), 10, 1, 2.0});
  });
  auto dm = bank.open();
  AppState::currentPaperNo = 2;
  ConfigWindow config(*dm, ConfigWindow::Mode::AnswerTime);
  config.show();
  EXPECT_EQ(config.timeBoxes().size(), 3);
  EXPECT_EQ(dm->Cn1Table_tx.tableName(), QStringLiteral("tab_tx2"));
  // Restores the global for the tests after this one.
  AppState::currentPaperNo = 1;
}

// Showing plays nothing, so no question is asked then. Choosing a piece and pressing the switch
// each report the missing sound card, two questions in all.
TEST(ConfigWindow, MusicWithoutASoundCardSaysSo) {
  FixtureBank bank;
  auto dm = bank.open();
  MessageDialog dialog;
  InstallMessageDialog(&dialog);
  ConfigWindow config(*dm, ConfigWindow::Mode::Music);
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  config.show();
  EXPECT_EQ(config.height(), 100);
  EXPECT_TRUE(responder.asked().isEmpty());  // showing plays nothing
  auto* pieces = config.findChild<QComboBox*>(QStringLiteral("pieces"));
  EXPECT_EQ(pieces->currentIndex(), -1);
  EXPECT_EQ(pieces->count(), 6);
  pieces->setCurrentIndex(2);
  // Index 2 is the third piece, 乐曲03.
  EXPECT_TRUE(AppState::musicFile.endsWith(QStringLiteral("sound/乐曲03.mid")));
  config.findChild<SwitchButton*>(QStringLiteral("musicSwitch"))->click();
  EXPECT_FALSE(AppState::musicOn);
  const auto asked = responder.asked();
  ASSERT_EQ(asked.size(), 2);
  for (const auto& q : asked) EXPECT_EQ(q.text, QStringLiteral("没发现声卡！"));
  InstallMessageDialog(nullptr);
}

// With no piece chosen, two presses of the switch turn music back on with the first piece, 乐曲01 in
// the program folder.
TEST(ConfigWindow, SwitchingOnBeforeChoosingPlaysTheFirstPiece) {
  FixtureBank bank;
  auto dm = bank.open();
  ConfigWindow config(*dm, ConfigWindow::Mode::Music);
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  config.show();
  auto* musicSwitch = config.findChild<SwitchButton*>(QStringLiteral("musicSwitch"));
  musicSwitch->click();
  musicSwitch->click();
  EXPECT_TRUE(AppState::musicOn);
  EXPECT_EQ(AppState::musicFile, AppState::programDir + QStringLiteral("sound/乐曲01.mid"));
}
