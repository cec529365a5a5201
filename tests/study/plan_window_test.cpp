/*
 * Drives the exam plan window against a fixture bank whose stored plan is kind 0, 30 answers and
 * 60 minutes, with the clock fixed to a known day so the countdown stays stable. Tests click, type
 * and toggle the window's named children and read tab_plan back with plain SQL to see what was
 * saved. The window opens in view mode, where only the two count boxes are editable; the set
 * button switches to edit mode and, clicked again, validates and saves, with any refusal shown as
 * a modal question a ScriptedResponder answers. The countdown colors and cap, the quit-time plan
 * check and the date helpers are checked too.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "shell/daily_plan_check.h"
#include "study/countdown.h"
#include "study/plan_window.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

const QDate kToday(2026, 12, 12);

// Defaulted equality lets EXPECT_EQ compare a whole saved row at once.
struct PlanRowValues {
  QVariant mark, amount, time, examDate;
  bool operator==(const PlanRowValues&) const = default;
};

class PlanWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is fixed before the bank opens and before any window is built, since the countdown
    // counts days from it.
    AppClock::setFixed(QDateTime(kToday, QTime(9, 30)));
    dm = bank.open();
  }
  // Puts the system clock back so no other test sees the fixed day.
  void TearDown() override { AppClock::useSystem(); }

  // Writes the exam date with SQL, so any value can be stored, even text that is no date.
  void storeExamDate(const QVariant& stored) {
    dm->ADOCn1.exec(QStringLiteral("update tab_plan set ExamDate=?"), {stored});
    dm->Cn1Table_plan.close();  // written behind the handle's back
  }
  // Reads the first tab_plan row with SQL, so it shows what reached the bank rather than what the
  // window holds.
  PlanRowValues storedRow() {
    const auto rows = dm->ADOCn1.select(QStringLiteral("select PlanMark, PlanAmount, PlanTime, ExamDate from tab_plan"));
    const QVariantList& r = rows.rows.first();
    return {r.value(0).toInt(), r.value(1).toInt(), r.value(2).toInt(), r.value(3).toString()};
  }
  template <typename T>
  T* child(PlanWindow& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    // EXPECT_NE records a failure naming the child but lets the test go on.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void click(PlanWindow& w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
  void type(PlanWindow& w, const char* name, const QString& text) {
    QLineEdit* box = child<QLineEdit>(w, name);
    // Selecting everything first makes typed text replace the contents; empty text types nothing
    // and leaves the old contents, so callers clear the box first.
    box->selectAll();
    // The key simulator knows only Latin keys; other text arrives as an input method would give it.
    bool latin = true;
    for (QChar ch : text) latin = latin && ch.unicode() < 128;
    if (latin)
      QTest::keyClicks(box, text);
    else
      box->insert(text);
  }

  FixtureBank bank;  // plan 0 / 30 answers / 60 minutes, exam 2027-06-20
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(PlanWindowTest, CountdownFollowsTheDaysLeft) {
  // Days left up to 7 show red and from 8 on green; counts above 999 show 999, and on the exam day
  // or later the count and its unit hide and only the headline changes.
  const QColor green(100, 203, 37), red(255, 0, 0);
  struct Case {
    int daysAhead;
    QString headline;
    bool daysShown;
    QString dayText;
    QColor color;
  } cases[] = {
      {3, QStringLiteral("距离考试还有"), true, QStringLiteral("3"), red},
      {7, QStringLiteral("距离考试还有"), true, QStringLiteral("7"), red},
      {8, QStringLiteral("距离考试还有"), true, QStringLiteral("8"), green},
      {999, QStringLiteral("距离考试还有"), true, QStringLiteral("999"), green},
      {1200, QStringLiteral("距离考试还有"), true, QStringLiteral("999"), green},
      {0, QStringLiteral("祝考试成功！"), false, {}, {}},
      {-1, QStringLiteral("考试已结束！"), false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.daysAhead);
    // Each case stores the exam date as an ISO string that many days after the fixed today.
    storeExamDate(kToday.addDays(c.daysAhead).toString(Qt::ISODate));
    PlanWindow plan(*dm);
    plan.show();
    EXPECT_EQ(child<QLabel>(plan, "headline")->text(), c.headline);
    QLabel* days = child<QLabel>(plan, "dayCount");
    EXPECT_EQ(days->isVisible(), c.daysShown);
    EXPECT_EQ(child<QLabel>(plan, "dayUnit")->isVisible(), c.daysShown);
    // Hidden cases have no count, name or color to check.
    if (!c.daysShown) continue;
    EXPECT_EQ(days->text(), c.dayText);
    EXPECT_EQ(days->accessibleName(), QStringLiteral("剩余天数：") + c.dayText);
    EXPECT_EQ(days->palette().color(QPalette::WindowText), c.color);
  }
}

TEST_F(PlanWindowTest, OpensInViewModeWithTheStoredPlan) {
  PlanWindow plan(*dm);
  plan.show();
  EXPECT_EQ(child<QLineEdit>(plan, "answersBox")->text(), QStringLiteral("30"));
  EXPECT_EQ(child<QLineEdit>(plan, "minutesBox")->text(), QStringLiteral("60"));
  // The date box shows the stored date through the window's own date format, not the bank's ISO
  // text.
  EXPECT_EQ(child<QLineEdit>(plan, "examDate")->text(), FormatPlanDate(QDate(2027, 6, 20)));
  EXPECT_TRUE(child<QRadioButton>(plan, "planKind0")->isChecked());
  EXPECT_EQ(child<QPushButton>(plan, "setButton")->text(), QStringLiteral("设定"));
  // Only the date and the plan kind wait for "设定"; both counts are editable at once.
  EXPECT_FALSE(child<QLineEdit>(plan, "examDate")->isEnabled());
  EXPECT_FALSE(child<QToolButton>(plan, "calendarButton")->isEnabled());
  EXPECT_FALSE(child<QGroupBox>(plan, "planKinds")->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(plan, "answersBox")->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(plan, "minutesBox")->isEnabled());
}

TEST_F(PlanWindowTest, SavingAPlanByMinutesIsWhatTheQuitCheckReads) {
  PlanWindow plan(*dm);
  plan.show();
  click(plan, "setButton");
  EXPECT_EQ(child<QPushButton>(plan, "setButton")->text(), QStringLiteral("保存"));
  EXPECT_TRUE(child<QLineEdit>(plan, "examDate")->isEnabled());
  EXPECT_TRUE(child<QGroupBox>(plan, "planKinds")->isEnabled());
  // In edit mode, choosing plan kind 1 moves the enabled count from the answers box to the minutes
  // box.
  click(plan, "planKind1");
  EXPECT_TRUE(child<QLineEdit>(plan, "minutesBox")->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(plan, "answersBox")->isEnabled());
  type(plan, "minutesBox", QStringLiteral("90"));
  type(plan, "examDate", FormatPlanDate(kToday.addDays(5)));
  // The second click validates, saves and leaves edit mode.
  click(plan, "setButton");

  // PlanMark becomes 1, PlanAmount keeps its 30 since the disabled box was left alone, PlanTime is
  // 90 and ExamDate is stored in ISO form five days on.
  EXPECT_EQ(storedRow(), (PlanRowValues{1, 30, 90, QStringLiteral("2026-12-17")}));
  EXPECT_EQ(child<QPushButton>(plan, "setButton")->text(), QStringLiteral("设定"));
  EXPECT_FALSE(child<QLineEdit>(plan, "examDate")->isEnabled());
  EXPECT_FALSE(child<QGroupBox>(plan, "planKinds")->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(plan, "minutesBox")->isEnabled());
  EXPECT_EQ(child<QLabel>(plan, "dayCount")->text(), QStringLiteral("5"));
  EXPECT_EQ(child<QLabel>(plan, "dayCount")->accessibleName(), QStringLiteral("剩余天数：5"));

  // Today's log row holds 01:30:20 of study, more than the 90 minutes just saved, so the quit
  // check must read the saved row to call the plan met.
  dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2, D1) values (?, 4, 1, 4, 1, '01:30:20')"),
                  {kToday.toString(Qt::ISODate)});
  EXPECT_EQ(CheckTodayAgainstPlan(*dm), PlanVerdict::Met);
}

TEST_F(PlanWindowTest, NothingIsStoredWithoutSaving) {
  const PlanRowValues before = storedRow();
  // Both view mode and edit mode with a changed kind and date are tried; neither writes anything
  // without the save click.
  for (bool enterEditMode : {false, true}) {
    SCOPED_TRACE(enterEditMode);
    PlanWindow plan(*dm);
    plan.show();
    if (enterEditMode) {
      click(plan, "setButton");
      click(plan, "planKind1");
      type(plan, "examDate", FormatPlanDate(kToday.addDays(40)));
    }
    type(plan, "answersBox", QStringLiteral("77"));
    click(plan, "closeButton");
    EXPECT_FALSE(plan.isVisible());
    // Closing hides the window and leaves Cn1Table_plan inactive.
    EXPECT_FALSE(dm->Cn1Table_plan.active());
    EXPECT_EQ(storedRow(), before);
  }
}

TEST_F(PlanWindowTest, RefusesToSaveWhatIsNoPlanAndKeepsTheRow) {
  struct Case {
    const char* box;
    QString typed;
    QString message;
  } cases[] = {
      {"examDate", QStringLiteral("明年六月"), QStringLiteral("考试日期无效")},
      {"examDate", QStringLiteral("2027-02-30"), QStringLiteral("考试日期无效")},
      {"examDate", QString(), QStringLiteral("考试日期无效")},
      {"answersBox", QString(), QStringLiteral("请填写每天作题数量！")},
  };
  const PlanRowValues before = storedRow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString() + c.box);
    // Every modal question is recorded and gets 3 as its reply, so the dialog never blocks.
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
    PlanWindow plan(*dm);
    plan.show();
    click(plan, "setButton");
    // Cleared first, since type() with empty text would otherwise leave the old value in place.
    child<QLineEdit>(plan, c.box)->clear();
    type(plan, c.box, c.typed);
    click(plan, "setButton");
    // A refused save asks exactly one question and stays in edit mode with the row unchanged; an
    // impossible day of the month is refused like free text.
    ASSERT_EQ(responder.asked().size(), 1);
    EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(responder.asked()[0].text.contains(c.message)) << responder.asked()[0].text.toStdString();
    EXPECT_EQ(child<QPushButton>(plan, "setButton")->text(), QStringLiteral("保存"));
    EXPECT_EQ(storedRow(), before);
  }
}

TEST_F(PlanWindowTest, OnlyTheChosenKindsCountMustBeFilled) {
  const struct {
    const char* kind;
    const char* chosen;
    const char* other;
    PlanRowValues stored;
  } cases[] = {
      {"planKind0", "answersBox", "minutesBox", {0, 45, 0, QStringLiteral("2027-06-20")}},
      {"planKind1", "minutesBox", "answersBox", {1, 0, 45, QStringLiteral("2027-06-20")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
    PlanWindow plan(*dm);
    plan.show();
    click(plan, "setButton");
    click(plan, c.kind);
    EXPECT_FALSE(child<QLineEdit>(plan, c.other)->isEnabled());
    // The disabled box is emptied, yet saving needs only the chosen kind's box to be filled.
    child<QLineEdit>(plan, c.other)->clear();
    type(plan, c.chosen, QStringLiteral("45"));
    click(plan, "setButton");
    EXPECT_TRUE(responder.asked().isEmpty());
    EXPECT_EQ(child<QPushButton>(plan, "setButton")->text(), QStringLiteral("设定"));
    // The emptied box is stored as 0, so the chosen count reads 45 and the other 0, while the exam
    // date stays as stored.
    EXPECT_EQ(storedRow(), c.stored);
  }
}

TEST_F(PlanWindowTest, APlanKindChangedWithoutAClickMovesTheEnabledBox) {
  PlanWindow plan(*dm);
  plan.show();
  click(plan, "setButton");
  const struct {
    const char* kind;
    const char* enabled;
    const char* disabled;
  } steps[] = {{"planKind1", "minutesBox", "answersBox"}, {"planKind0", "answersBox", "minutesBox"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.kind);
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(child<QRadioButton>(plan, step.kind));
    ASSERT_NE(item, nullptr);
    QAccessibleActionInterface* actions = item->actionInterface();
    ASSERT_NE(actions, nullptr);
    // What a screen reader offers for a radio item.
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        << actions->actionNames().join(QLatin1Char(',')).toStdString();
    // The accessibility toggle changes the checked state without a mouse click, so the enabled box
    // must follow the checked state itself.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(child<QRadioButton>(plan, step.kind)->isChecked());
    EXPECT_TRUE(child<QLineEdit>(plan, step.enabled)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(plan, step.disabled)->isEnabled());
  }
}

// A stored exam date that is no date is shown as stored, the headline asks for a date and no day
// count appears.
TEST_F(PlanWindowTest, AStoredDateThatIsNoDateStillOpensTheWindow) {
  storeExamDate(QStringLiteral("soon"));
  PlanWindow plan(*dm);
  plan.show();
  EXPECT_EQ(child<QLineEdit>(plan, "examDate")->text(), QStringLiteral("soon"));
  EXPECT_EQ(child<QLabel>(plan, "headline")->text(), QStringLiteral("请设定考试日期"));
  EXPECT_FALSE(child<QLabel>(plan, "dayCount")->isVisible());
}

TEST_F(PlanWindowTest, CountBoxesTakeAtMostThreeDigits) {
  PlanWindow plan(*dm);
  plan.show();
  child<QLineEdit>(plan, "answersBox")->clear();
  type(plan, "answersBox", QStringLiteral("12a345"));
  // The letter is dropped and only three digits fit, so 12a345 becomes 123.
  EXPECT_EQ(child<QLineEdit>(plan, "answersBox")->text(), QStringLiteral("123"));
}

TEST(PlanDate, ReadsWhatItShowsAndTheBankFormat) {
  const QDate date(2027, 6, 19);
  EXPECT_TRUE(PlanDateFormat().contains(QStringLiteral("yyyy")));
  EXPECT_EQ(ParsePlanDate(FormatPlanDate(date)), date);
  // Besides the window's own format, ParsePlanDate reads the bank's ISO form and ignores
  // surrounding spaces.
  EXPECT_EQ(ParsePlanDate(QStringLiteral(" 2027-06-19 ")), date);
  // Empty text, a thirteenth month and letters give no date.
  for (const QString& bad : {QString(), QStringLiteral("2027-13-01"), QStringLiteral("abc")})
    EXPECT_FALSE(ParsePlanDate(bad).has_value()) << bad.toStdString();
}
