#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <optional>

#include "fixture_bank.h"
#include "shell/settings/answer_steps.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/daily_plan_check.h"
#include "shell/single_instance.h"
#include "shell/menu_movie.h"
#include "shell/start_window.h"
#include "shell_support.h"
#include "program_files.h"
#include "store/codes.h"
#include "toolkit/clock.h"

namespace {

class StartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPictures(bank.programDir());
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(20, 0)));
    ResetStopRequest();
    AppState::currentPaperNo = 0;
    AppState::answerSteps.clear();
    dm = bank.open();
    ASSERT_TRUE(dm->connected());
  }
  void TearDown() override {
    AppClock::useSystem();
    ResetStopRequest();
  }

  void setPlan(const QVariant& mark, int amount, int minutes) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set PlanMark=?, PlanAmount=?, PlanTime=?"), {mark, amount, minutes});
  }
  void setToday(int answers, const QString& studyTime) {
    dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1,A2,A3,B1,B2,D1) values (?,?,0,?,0,?)"),
                    {BankDateValue(AppClock::today()), answers, answers, studyTime});
  }

  FixtureBank bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST(DailyPlan, ComparesAnswersOrMinutesByPlanKind) {
  const struct {
    int mark, amount, time;
    qint64 done, minutes;
    PlanVerdict verdict;
  } cases[] = {
      {0, 30, 60, 29, 999, PlanVerdict::Below},   {0, 30, 60, 30, 0, PlanVerdict::Met},
      {0, 30, 60, 31, 0, PlanVerdict::Exceeded},  {1, 30, 60, 999, 59, PlanVerdict::Below},
      {1, 30, 60, 0, 60, PlanVerdict::Met},       {1, 30, 60, 0, 61, PlanVerdict::Exceeded},
      {2, 30, 60, 0, 0, PlanVerdict::NotChecked}, {-1, 30, 60, 0, 0, PlanVerdict::NotChecked},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareWithPlan(c.mark, c.amount, c.time, c.done, c.minutes), c.verdict) << c.mark << " " << c.done;
}

TEST_F(StartWindowTest, QuitAsksOrCongratulatesThenCloses) {
  const struct {
    const char* name;
    QVariant mark;
    int answers;  // -1: no log row today
    const char* studyTime;
    int answer;
    const char* message;  // nullptr: nothing asked
    bool closes;
  } cases[] = {
      {"29 of 30 answers, cancel", 0, 29, "00:10:00", QMessageBox::Cancel, "还未完成今日学习计划，要退出么？", false},
      {"29 of 30 answers, ok", 0, 29, "00:10:00", QMessageBox::Ok, "还未完成今日学习计划，要退出么？", true},
      {"no log row today", 0, -1, "", QMessageBox::Cancel, "还未完成今日学习计划，要退出么？", false},
      {"60 minutes and 59 seconds", 1, 5, "01:00:59", QMessageBox::Ok, "恭喜完成今日学习计划！", true},
      {"61 minutes", 1, 5, "01:01:00", QMessageBox::Ok, "超额完成学习计划，要注意休息呦！", true},
      // A plan that cannot be compared never keeps the learner in.
      {"plan kind 2", 2, 5, "01:01:00", QMessageBox::Ok, nullptr, true},
      {"unreadable plan row", QStringLiteral("abc"), 5, "01:01:00", QMessageBox::Ok, nullptr, true},
      {"unreadable study time", 1, 5, "1:xx:00", QMessageBox::Ok, nullptr, true},
  };
  for (const auto& c : cases) {
    dm->ADOCn1.exec(QStringLiteral("delete from tab_rz"));
    dm->Cn1Table_rz.close();
    dm->Cn1Table_plan.close();
    setPlan(c.mark, 30, 60);
    if (c.answers >= 0) setToday(c.answers, QString::fromLatin1(c.studyTime));
    StartWindow window(*dm);
    window.show();
    ScriptedResponder responder([&](const ModalResponder::Question&) { return QVariant(c.answer); });
    window.runMenuCommand(QStringLiteral("quit"), {});
    const auto asked = responder.asked();
    if (c.message) {
      ASSERT_EQ(asked.size(), 1) << c.name;
      EXPECT_EQ(asked[0].text, QString::fromUtf8(c.message)) << c.name;
      EXPECT_EQ(asked[0].caption, QStringLiteral("提示")) << c.name;
      const QStringList buttons = c.mark == 0 ? QStringList{QStringLiteral("确定"), QStringLiteral("取消")}
                                              : QStringList{QStringLiteral("确定")};
      EXPECT_EQ(asked[0].buttons, buttons) << c.name;
    } else {
      EXPECT_TRUE(asked.isEmpty()) << c.name;
    }
    EXPECT_EQ(!window.isVisible(), c.closes) << c.name;
    dm = bank.open();  // closing the window closes the bank
  }
}

TEST_F(StartWindowTest, CommandWordsAreExactAndOpenPagesInTheProgram) {
  StartWindow window(*dm);
  window.show();
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  for (const char* word : {"LX", "Quit", "help ", "nosuch", ""}) window.runMenuCommand(QString::fromLatin1(word), {});
  EXPECT_TRUE(responder.asked().isEmpty());
  EXPECT_TRUE(window.isVisible());
  window.runMenuCommand(QStringLiteral("help"), {});
  window.runMenuCommand(QStringLiteral("fg"), QStringLiteral("ignored"));
  const auto asked = responder.asked();
  ASSERT_EQ(asked.size(), 2);
  // The fixture's program folder holds neither page.
  EXPECT_EQ(asked[0].text, QStringLiteral("找不到文件 mxhelp.htm，请重新安装本软件！"));
  EXPECT_EQ(asked[1].text, QStringLiteral("找不到文件 htm/fg.htm，请重新安装本软件！"));
}

TEST_F(StartWindowTest, ShowLoadsStateAndStopsAfterADayOfStudy) {
  const struct {
    const char* studyTime;  // nullptr: no row today
    bool stops;
  } cases[] = {{nullptr, false}, {"23:59:59", false}, {"24:00:00", true}, {"100:00:00", true}};
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
  for (const auto& c : cases) {
    ModalResponder::clearAsked();
    ResetStopRequest();
    AppState::currentPaperNo = 0;
    dm->ADOCn1.exec(QStringLiteral("delete from tab_rz"));
    dm->Cn1Table_rz.close();
    if (c.studyTime) setToday(1, QString::fromLatin1(c.studyTime));
    StartWindow window(*dm);
    window.show();
    EXPECT_EQ(StopRequested(), c.stops) << (c.studyTime ? c.studyTime : "no row");
    // Ending is never silent: the learner is told why.
    EXPECT_EQ(responder.asked().size(), c.stops ? 1 : 0);
    if (c.stops) { EXPECT_EQ(responder.asked()[0].text, QStringLiteral("今天已经学习了24小时，请注意休息，明天再来学习吧！")); }
    EXPECT_EQ(AppState::currentPaperNo, 1);
    EXPECT_TRUE(AppState::musicOn);
    const QVector<QPair<int, int>> steps = {{11, 600}, {21, 900}};
    EXPECT_EQ(AppState::answerSteps, steps);
    window.hide();
  }
}

TEST_F(StartWindowTest, AMenuPressReturnsBeforeItsCommandRuns) {
  setPlan(2, 30, 60);  // quitting asks nothing
  StartWindow window(*dm);
  window.show();
  auto* movie = window.findChild<MenuMovie*>();
  ASSERT_NE(movie, nullptr);
  movie->host()->fscommand(QStringLiteral("quit"), {});
  EXPECT_TRUE(window.isVisible());
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
}

TEST_F(StartWindowTest, AMissingMenuSaysWhatIsMissingAndEnds) {
  QFile::remove(bank.programDir() + QStringLiteral("pic/main.qml"));
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
  StartWindow window(*dm);
  window.show();
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("找不到主菜单文件 pic/main.qml，请重新安装本软件！"));
  EXPECT_TRUE(StopRequested());
}

// The menu opens these screens under the hourglass; the learner works them with the usual cursor.
TEST_F(StartWindowTest, PlanAndExamSettingsEndTheHourglassOnceShown) {
  StartWindow window(*dm);
  window.show();
  for (const char* word : {"szjh", "szks"}) {
    std::optional<bool> busy;  // while the screen was up
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (q.kind != QLatin1String("screen")) return QMessageBox::Ok;
      busy = QApplication::overrideCursor() != nullptr;
      return QDialog::Rejected;
    });
    window.runMenuCommand(QString::fromLatin1(word), {});
    ASSERT_TRUE(busy.has_value()) << word;
    EXPECT_FALSE(*busy) << word;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << word;
  }
}

TEST(StartWindow, ScreenModeAndFontSizeFollowTheScreen) {
  const QPair<QSize, const char*> modes[] = {{{800, 600}, "800"},   {{1024, 600}, "800"}, {{800, 1024}, "800"},
                                             {{1024, 768}, "1024"}, {{1280, 1024}, "1024"}, {{640, 480}, "800"},
                                             {{819, 614}, "800"}};
  for (const auto& [size, mode] : modes) EXPECT_EQ(ScreenModeFor(size), QLatin1String(mode)) << size.width();
  EXPECT_TRUE(IsNormalFontSize(96));
  EXPECT_FALSE(IsNormalFontSize(144));
  EXPECT_FALSE(IsNormalFontSize(120));
}

TEST(AnswerSteps, AreTheWholeMillisecondsOfTheAnswerTime) {
  const QPair<double, int> cases[] = {{1.5, 900}, {0.5, 300}, {0.7, 420}, {0.1, 60}, {30, 18000}, {0.55, 330}};
  for (const auto& [minutes, ms] : cases) EXPECT_EQ(AnswerStepMs(minutes), ms) << minutes;
}

TEST(AnswerSteps, AnEmptyTypeTableKeepsTheListBefore) {
  FixtureBank bank;
  auto dm = bank.open();
  AppState::answerSteps = {{41, 123}};
  AppState::currentPaperNo = 3;  // tab_tx3 is empty in the fixture
  LoadAnswerSteps(*dm);
  EXPECT_EQ(AppState::answerSteps, (QVector<QPair<int, int>>{{41, 123}}));
  AppState::currentPaperNo = 1;
  LoadAnswerSteps(*dm);
  EXPECT_EQ(AppState::answerSteps.size(), 2);
}

TEST(SingleInstance, ASecondStartRaisesTheFirstAndEnds) {
  const QString name = QStringLiteral("quorvane-test-%1").arg(QCoreApplication::applicationPid());
  SingleInstance first(name);
  ASSERT_FALSE(first.IsAnotherInstanceRunning());
  QSignalSpy raised(&first, &SingleInstance::raiseRequested);
  SingleInstance second(name);
  EXPECT_TRUE(second.IsAnotherInstanceRunning());
  EXPECT_TRUE(raised.wait(2000));
}
