/*
 * Drives the study log window against a fixture bank whose log rows are inserted straight into
 * tab_rz, then checks what the window shows: the rows newest first, the three totals and their
 * spoken names, the study calendar with its streaks, the settings button and the sizes the layout
 * takes. Each test opens a fresh bank in SetUp, so rows added in one test never reach another.
 * Where the calendar depends on today, the clock is fixed while the window is built and set back
 * right after. The large-screen layout is checked by rerunning this same test program as a child
 * on an offscreen screen described in a temporary JSON file.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "shell/settings/config_window.h"
#include "study/log_window.h"
#include "study/study_calendar.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

class LogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { dm = bank.open(); }
  // Writes answers to both A2 and B1 and wrong to both A3 and B2, with an empty A4 and studyTime
  // in D1, so both count pairs of a day agree.
  void addDay(const QString& day, int answers, int wrong, const QString& studyTime) {
    dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1, A2, A3, A4, B1, B2, D1) values (?, ?, ?, '', ?, ?, ?)"),
                    {day, answers, wrong, answers, wrong, studyTime});
  }
  // i runs from 1 to 3, matching the labels totalValue1 to totalValue3 that hold the three totals.
  QString total(LogWindow& log, int i) {
    return log.findChild<QLabel*>(QStringLiteral("totalValue%1").arg(i))->text();
  }
  // What a screen reader says for each total.
  QStringList spokenTotals(LogWindow& log) {
    // An empty string takes the place of a label Qt gives no accessible interface for, so the list
    // always keeps three entries and the comparison fails instead of crashing.
    QStringList names;
    for (int i = 1; i <= 3; ++i) {
      QAccessibleInterface* face =
          QAccessible::queryAccessibleInterface(log.findChild<QLabel*>(QStringLiteral("totalValue%1").arg(i)));
      names.append(face ? face->text(QAccessible::Name) : QString());
    }
    return names;
  }
  // Collects column c of every model row as text, in model order, so comparisons see the order the
  // window sorted the rows into.
  QStringList column(LogWindow& log, int c) {
    QStringList values;
    const auto* model = log.grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) values.append(model->index(r, c).data().toString());
    return values;
  }

  // dm is declared after bank, so it is destroyed first and the opened handle never outlives the
  // fixture bank it came from.
  FixtureBank bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

// With no log rows the grid stays empty and all three totals, the score included, read 0.
TEST_F(LogWindowTest, AnEmptyLogShowsZeroTotals) {
  LogWindow log(*dm);
  log.show();
  EXPECT_EQ(log.grid()->model()->rowCount(), 0);
  EXPECT_EQ((QStringList{total(log, 1), total(log, 2), total(log, 3)}),
            (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
  EXPECT_EQ(spokenTotals(log), (QStringList{QStringLiteral("已做习题：0"), QStringLiteral("做错习题：0"),
                                            QStringLiteral("综合成绩：0")}));
}

// Rows go in out of date order, so the newest-first column shows the window sorts them rather than
// keeping insertion order.
TEST_F(LogWindowTest, ListsDaysNewestFirstUnderTheTotals) {
  addDay(QStringLiteral("2026-12-01"), 3, 1, QStringLiteral("00:20:00"));
  addDay(QStringLiteral("2026-12-10"), 2, 0, QStringLiteral("00:05:10"));
  addDay(QStringLiteral("2026-11-30"), 2, 1, QStringLiteral("01:00:00"));
  LogWindow log(*dm);
  log.show();
  EXPECT_EQ(column(log, 0), (QStringList{QStringLiteral("2026-12-10"), QStringLiteral("2026-12-01"),
                                         QStringLiteral("2026-11-30")}));
  // Column 5 holds D1, the day's study time; the first row belongs to the newest day.
  EXPECT_EQ(column(log, 5).first(), QStringLiteral("00:05:10"));
  QStringList titles;
  for (int c = 0; c < 7; ++c) titles.append(log.grid()->model()->headerData(c, Qt::Horizontal).toString());
  EXPECT_EQ(titles, (QStringList{QStringLiteral("日期"), QStringLiteral("做过题数"), QStringLiteral("做错题数"),
                                 QStringLiteral("做过道次"), QStringLiteral("做错道次"), QStringLiteral("总用时"),
                                 QStringLiteral("平均成绩")}));
  // The int comparison needs both alignment flags combined, since the time and score columns are
  // right aligned and vertically centred.
  const int right = Qt::AlignRight | Qt::AlignVCenter;
  EXPECT_EQ(log.grid()->model()->index(0, 5).data(Qt::TextAlignmentRole).toInt(), right);
  EXPECT_EQ(log.grid()->model()->index(0, 6).data(Qt::TextAlignmentRole).toInt(), right);
  // 7 answers, 2 wrong.
  EXPECT_EQ((QStringList{total(log, 1), total(log, 2), total(log, 3)}),
            (QStringList{QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("71.43")}));
  // The third total is (7 − 2) / 7 × 100 = 71.428…, shown with two decimals, and each spoken name
  // carries the same value after its label.
  EXPECT_EQ(spokenTotals(log), (QStringList{QStringLiteral("已做习题：7"), QStringLiteral("做错习题：2"),
                                            QStringLiteral("综合成绩：71.43")}));
}

TEST_F(LogWindowTest, ClosingLetsGoOfTheLogHandleAndItsOrder) {
  addDay(QStringLiteral("2026-12-01"), 1, 0, QStringLiteral("00:01:00"));
  addDay(QStringLiteral("2026-12-02"), 1, 0, QStringLiteral("00:01:00"));
  LogWindow log(*dm);
  log.show();
  // Clicking close must leave Cn1Table_rz inactive; reopening it and moving to its first row then
  // gives the earliest day, so the newest-first order the window showed is not left set on the
  // handle.
  QTest::mouseClick(log.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
  EXPECT_FALSE(dm->Cn1Table_rz.active());
  dm->Cn1Table_rz.open();
  dm->Cn1Table_rz.first();
  EXPECT_EQ(dm->Cn1Table_rz.text(QStringLiteral("A1")), QStringLiteral("2026-12-01"));
}

TEST_F(LogWindowTest, SettingsOpenOneMusicWindowOwnedByTheLog) {
  QList<QDialog*> shown;
  // Every modal question is answered with 0 and the window it came from is recorded, so the test
  // never blocks on a dialog.
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    shown.append(q.window);
    return QVariant(0);
  });
  LogWindow log(*dm);
  log.show();
  auto* settings = log.findChild<QPushButton*>(QStringLiteral("settings"));
  QTest::mouseClick(settings, Qt::LeftButton);
  QTest::mouseClick(settings, Qt::LeftButton);
  // Two clicks give two questions about the very same dialog, so the music window is made once and
  // reused, and its parent is the log window.
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(shown[0]->parent(), &log);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("music"));
  EXPECT_FALSE(log.findChild<QPushButton*>(QStringLiteral("emblem"))->isEnabled());
}

TEST_F(LogWindowTest, TheCalendarShowsTheStreaksUpToToday) {
  // The clock is fixed before the window is built, since the calendar takes today from it, and set
  // back right after show so no later test sees the fixed time; today itself has no log row.
  AppClock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
  addDay(QStringLiteral("2026-12-01"), 3, 1, QStringLiteral("00:20:00"));
  addDay(QStringLiteral("2026-12-02"), 4, 0, QStringLiteral("00:20:00"));
  addDay(QStringLiteral("2026-12-03"), 5, 0, QStringLiteral("00:20:00"));
  addDay(QStringLiteral("2026-12-09"), 2, 0, QStringLiteral("00:05:10"));
  LogWindow log(*dm);
  log.show();
  AppClock::useSystem();
  EXPECT_EQ(log.calendar()->calendar().today, QDate(2026, 12, 10));
  // Column 25 is the current week and row 2 its Wednesday, the day before today, which logged 2
  // answers.
  EXPECT_EQ(log.calendar()->calendar().answersAt(25, 2), 2);
  // Today has no answers, so the current run is the one ending yesterday, one day long; the three
  // consecutive days earlier give the longest run of 3.
  EXPECT_EQ(log.findChild<QLabel*>(QStringLiteral("currentStreak"))->text(), QStringLiteral("当前连续学习 1 天"));
  EXPECT_EQ(log.findChild<QLabel*>(QStringLiteral("longestStreak"))->text(), QStringLiteral("最长连续 3 天"));
  // The grid must sit wholly above the calendar, with no overlap.
  EXPECT_TRUE(log.grid()->geometry().bottom() < log.calendar()->geometry().top());
}

// Runs on the 800 × 600 screen of the screen-fit runs.
TEST_F(LogWindowTest, TheDesignedLayoutBelongsToAScreen800Wide) {
  // Skipped on any other screen, since the expected pixel sizes hold only for an 800 × 600 one.
  if (QGuiApplication::primaryScreen()->size() != QSize(800, 600)) GTEST_SKIP() << "runs on an 800 × 600 screen";
  LogWindow log(*dm);
  log.show();
  EXPECT_EQ(log.size(), QSize(758, 572));
  EXPECT_EQ(log.grid()->columnWidth(0), 198);
}

// Runs in a child program whose screen is 1024 × 600 (see the test below).
TEST_F(LogWindowTest, WideScreenChild) {
  // Only the child started by the test below sets QV_WIDE_SCREEN_CHILD, so in a normal run this
  // test skips.
  if (qEnvironmentVariableIsEmpty("QV_WIDE_SCREEN_CHILD")) GTEST_SKIP() << "runs only inside the wide-screen test";
  ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1024, 600));
  LogWindow log(*dm);
  log.show();
  // The large layout (934 × 720), shrunk just enough to stand on a screen 600 high.
  EXPECT_EQ(log.grid()->columnWidth(0), 252);
  EXPECT_EQ(log.grid()->columnWidth(1), 80);
  // The whole frame, title bar included, has to fit in the screen's 600 pixels, while the
  // width-to-height ratio stays within 0.01 of the large layout's.
  EXPECT_LE(log.frameGeometry().height(), 600);
  EXPECT_NEAR(double(log.width()) / log.height(), 934.0 / 720, 0.01);
}

TEST(LogWindowLayout, AScreen1024WideGetsTheLargeLayoutThoughOnly600High) {
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The offscreen platform reads this JSON and reports a single 1024 × 600 screen at 96 DPI as the
  // primary screen.
  file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96}]})");
  file.close();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QV_WIDE_SCREEN_CHILD"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  // Reruns this same test program with only the child test selected, on the offscreen platform
  // using that screen file.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config,
               QStringLiteral("--gtest_filter=LogWindowTest.WideScreenChild")});
  // Waits up to 60 seconds, so a child that never finishes fails here instead of hanging the run.
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A child that skipped or matched no test still exits with 0, so the output must also report one
  // passed test.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
