/*
 * Exercises the exam settings window, which shows the plan's pass mark and exam time from
 * tab_plan, checks what is typed, and writes both back when it closes. Each test opens a fixture
 * bank whose only paper 1 type carries a total of 37 and whose plan holds 30 and 5430 seconds. It
 * builds the window on that bank, drives its boxes and buttons by object name, and then compares
 * tab_plan and the questions a scripted responder recorded. Every responder answers Ok, so no
 * message box waits for a user.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "exam/exam_settings_window.h"
#include "fixture_bank.h"
#include "program_files.h"
#include "toolkit/modal_responder.h"

namespace {

// Paper 1 is worth 37 points (a full mark with no clean half); the plan keeps
// papers from 30 and gives an exam 5430 seconds.
void SettingsContent(BankWriter& w) {
  FixtureBank::DefaultContent(w);
  // Emptying tab_tx1 before adding one type leaves that type as the only source of the total that
  // marks are checked against.
  w.database().exec(QStringLiteral("delete from tab_tx1"));
  w.addType(1, {11, QStringLiteral("单选题"), 37, 1, 1.0});
  w.setPlan({0, 30, 60, QDate(2027, 6, 20), 30, 5430});
}

class ExamSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPictures(bank.programDir());
    dm = bank.open();
  }
  // value(0) gives an empty list when tab_plan has no rows, so a missing plan shows up as a failed
  // comparison rather than an out-of-range access.
  QVariantList storedPlan() {
    return dm->ADOCn1.select(QStringLiteral("select LeastMark, ExamTime from tab_plan")).rows.value(0);
  }
  static QLineEdit* Box(const ExamSettingsWindow& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  static void Click(const ExamSettingsWindow& window, const char* name) {
    QTest::mouseClick(window.findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  // Joins caption and text with '/', the form kOverTotal uses, so recorded questions compare as
  // plain strings.
  static QStringList Texts(const QList<ModalResponder::Question>& asked) {
    QStringList texts;
    for (const auto& q : asked) texts << q.caption + QLatin1Char('/') + q.text;
    return texts;
  }

  FixtureBank bank{SettingsContent};
  std::unique_ptr<Bank> dm;
};

const QString kOverTotal = QStringLiteral("提示/最低分数不能超过总分数！");

}  // namespace

// The stored 5430 seconds is 90.5 minutes and shows as 90. Closing with it untouched therefore
// stores 90 × 60 = 5400, so the half minute does not survive a round trip.
TEST_F(ExamSettingsTest, ShowsSecondsAsMinutesAndClosingStoresMinutesAsSeconds) {
  const struct {
    const char* name;
    const char* mark;     // nullptr: left as shown
    const char* minutes;  // nullptr: left as shown
    QVariantList stored;  // LeastMark, ExamTime
  } cases[] = {
      {"as shown", nullptr, nullptr, {30, 5400}},
      {"new values", "25", "45", {25, 2700}},
      {"an emptied mark counts as 0", "", "120", {0, 7200}},
      {"the full mark itself", "37", "1", {37, 60}},
  };
  for (const auto& c : cases) {
    // Closing writes to tab_plan, so each case restores 30 and 5430 before the window reads them.
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=30, ExamTime=5430"));
    // A fresh responder per case keeps asked() to this case's questions.
    ScriptedResponder responder([](const ModalResponder::Question&) { return int(QMessageBox::Ok); });
    ExamSettingsWindow window(*dm);
    window.show();
    EXPECT_EQ(Box(window, "passMark")->text(), QStringLiteral("30")) << c.name;
    EXPECT_EQ(Box(window, "examMinutes")->text(), QStringLiteral("90")) << c.name;
    if (c.mark) Box(window, "passMark")->setText(QString::fromUtf8(c.mark));
    if (c.minutes) Box(window, "examMinutes")->setText(QString::fromUtf8(c.minutes));
    Click(window, "closeButton");
    // No case here is refused, so closing asks nothing; an emptied mark is taken as 0 rather than
    // rejected.
    EXPECT_TRUE(responder.asked().isEmpty()) << c.name;
    EXPECT_FALSE(window.isVisible()) << c.name;
    // The window leaves the plan table closed once it has saved.
    EXPECT_FALSE(dm->Cn1Table_plan.active()) << c.name;
    EXPECT_EQ(storedPlan(), c.stored) << c.name;
  }
}

// An empty duration is refused with one warning, yet the window still closes and neither value is
// written, so the typed mark of 20 is lost along with the time.
TEST_F(ExamSettingsTest, AnEmptyDurationIsRefusedAndNothingIsSaved) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return int(QMessageBox::Ok); });
  ExamSettingsWindow window(*dm);
  window.show();
  Box(window, "passMark")->setText(QStringLiteral("20"));
  Box(window, "examMinutes")->clear();
  Click(window, "closeButton");
  EXPECT_EQ(Texts(responder.asked()), QStringList{QStringLiteral("警告/保存设置失败！")});
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(dm->Cn1Table_plan.active());
  EXPECT_EQ(storedPlan(), (QVariantList{30, 5430}));
}

// Zero minutes falls outside the 1 to 999 range. Unlike an empty box, this keeps the window open
// and stores nothing until the value is mended, after which one close stores mark 20 and 1 × 60 =
// 60 seconds.
TEST_F(ExamSettingsTest, ADurationOfNoMinutesIsRefusedAndTheWindowStaysToMendIt) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return int(QMessageBox::Ok); });
  ExamSettingsWindow window(*dm);
  window.show();
  Box(window, "passMark")->setText(QStringLiteral("20"));
  Box(window, "examMinutes")->setText(QStringLiteral("0"));
  Click(window, "closeButton");
  EXPECT_EQ(Texts(responder.asked()), QStringList{QStringLiteral("提示/模拟考试答题时间应为1～999分钟！")});
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(storedPlan(), (QVariantList{30, 5430}));
  Box(window, "examMinutes")->setText(QStringLiteral("1"));
  Click(window, "closeButton");
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(storedPlan(), (QVariantList{20, 60}));
}

// The mark is checked as it is typed, without closing. A value over 37 brings one prompt, the box
// is reset to 37 and focus goes back to it. An emptied box shows 0, and a stored 50 is caught as
// soon as the window is shown.
TEST_F(ExamSettingsTest, AMarkAboveTheTotalIsRefusedAndSetToTheTotal) {
  const struct {
    const char* name;
    int storedMark;    // in the plan when the window opens
    const char* typed; // nullptr: nothing typed
    QStringList asked;
    const char* shown;
  } cases[] = {
      {"one over", 30, "38", {kOverTotal}, "37"},
      {"far over", 30, "999", {kOverTotal}, "37"},
      {"the total itself", 30, "37", {}, "37"},
      {"emptied", 30, "", {}, "0"},
      {"over when shown", 50, nullptr, {kOverTotal}, "37"},
  };
  for (const auto& c : cases) {
    // Only LeastMark is reset here; each window.close() below stores whatever the boxes held.
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=?"), {c.storedMark});
    ScriptedResponder responder([](const ModalResponder::Question&) { return int(QMessageBox::Ok); });
    ExamSettingsWindow window(*dm);
    window.show();
    QLineEdit* mark = Box(window, "passMark");
    if (c.typed) mark->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(Texts(responder.asked()), c.asked) << c.name;
    EXPECT_EQ(mark->text(), QString::fromUtf8(c.shown)) << c.name;
    // Focus is only checked where a prompt was raised.
    if (!c.asked.isEmpty()) { EXPECT_EQ(window.focusWidget(), mark) << c.name; }
    window.close();
  }
}

// The defaults button is enabled only while at least one box is ticked, and it resets only the
// ticked items. The mark becomes half of 37 with the remainder dropped (18) and the time 120
// minutes, while an unticked item keeps what was shown.
TEST_F(ExamSettingsTest, DefaultsApplyToTheCheckedItemsOnly) {
  const struct {
    bool keepChecked, timeChecked;
    const char* mark;
    const char* minutes;
  } cases[] = {
      {false, false, "30", "90"},  // 默认 stays disabled
      {true, false, "18", "90"},   // half of 37
      {false, true, "30", "120"},
      {true, true, "18", "120"},
  };
  for (const auto& c : cases) {
    const QString name = QStringLiteral("keep %1, time %2").arg(c.keepChecked).arg(c.timeChecked);
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=30, ExamTime=5430"));  // closing stores
    ScriptedResponder responder([](const ModalResponder::Question&) { return int(QMessageBox::Ok); });
    ExamSettingsWindow window(*dm);
    window.show();
    auto* defaults = window.findChild<QPushButton*>(QStringLiteral("defaultsButton"));
    if (c.keepChecked) Click(window, "keepCheck");
    if (c.timeChecked) Click(window, "timeCheck");
    EXPECT_EQ(defaults->isEnabled(), c.keepChecked || c.timeChecked) << qPrintable(name);
    Click(window, "defaultsButton");
    EXPECT_EQ(Box(window, "passMark")->text(), QString::fromUtf8(c.mark)) << qPrintable(name);
    EXPECT_EQ(Box(window, "examMinutes")->text(), QString::fromUtf8(c.minutes)) << qPrintable(name);
    // Clearing the boxes again disables it.
    for (const char* check : {"keepCheck", "timeCheck"})
      if (window.findChild<QCheckBox*>(QString::fromLatin1(check))->isChecked()) Click(window, check);
    EXPECT_FALSE(defaults->isEnabled()) << qPrintable(name);
    // Neither ticking, applying defaults nor unticking raises any prompt.
    EXPECT_TRUE(responder.asked().isEmpty()) << qPrintable(name);
    window.close();
  }
}
