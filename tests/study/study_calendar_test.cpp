/*
 * Checks the study calendar: BuildStudyCalendar takes answers per day and a today and gives 26
 * Monday-to-Sunday weeks ending with today's week plus the current and longest streaks, ShadeLevel
 * grades a day's answers, LoadAnswersByDay reads the log, and StudyCalendarView places month names
 * over the weeks without letting them run together.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "study/study_calendar.h"
#include "toolkit/fonts.h"

namespace {

const QDate kToday(2026, 12, 10);  // a Thursday

// Keys each entry by days before kToday, so the cases read as offsets from today.
QMap<QDate, int> Days(std::initializer_list<std::pair<int, int>> daysAgoAndAnswers) {
  QMap<QDate, int> days;
  for (auto [ago, answers] : daysAgoAndAnswers) days.insert(kToday.addDays(-ago), answers);
  return days;
}

}  // namespace

TEST(StudyCalendar, Streaks) {
  struct Case {
    const char* name;
    QMap<QDate, int> days;
    int current;
    int longest;
  } cases[] = {
      {"no answers", {}, 0, 0},
      {"a day logged without answers", Days({{0, 0}}), 0, 0},
      {"a streak ending yesterday", Days({{1, 5}, {2, 3}, {3, 1}}), 3, 3},
      {"a streak ending today", Days({{0, 2}, {1, 5}}), 2, 2},
      {"a gap before today", Days({{0, 2}, {2, 5}, {3, 5}}), 1, 2},
      {"a gap before yesterday", Days({{2, 5}, {3, 5}}), 0, 2},
      {"the longest in the past", Days({{0, 1}, {1, 1}, {40, 9}, {41, 9}, {42, 9}, {43, 9}}), 2, 4},
      {"a zero day breaks a run", Days({{5, 1}, {4, 0}, {3, 1}, {2, 1}}), 0, 2},
      {"the longest before the weeks shown", Days({{400, 1}, {401, 1}, {402, 1}, {1, 1}}), 1, 3},
  };
  // Only days with answers count; the current streak may end today or yesterday, so an empty
  // yesterday and today end it, and the longest is taken over every day given, even those before
  // the weeks shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StudyCalendar calendar = BuildStudyCalendar(c.days, kToday);
    EXPECT_EQ(calendar.currentStreak, c.current);
    EXPECT_EQ(calendar.longestStreak, c.longest);
  }
}

TEST(StudyCalendar, TwentySixWeeksFromMondayToSundayEndingWithThisWeek) {
  const StudyCalendar calendar = BuildStudyCalendar(Days({{0, 7}, {3, 2}, {200, 50}}), kToday);
  // 26 × 7 = 182 days; today is Thursday, so this week's Monday is 3 days back and the first
  // column starts 25 × 7 + 3 = 178 days ago, which leaves 200 days ago outside.
  EXPECT_EQ(calendar.answers.size(), 26 * 7);
  EXPECT_EQ(calendar.firstDay.dayOfWeek(), Qt::Monday);
  EXPECT_EQ(calendar.dayAt(25, 3), kToday);  // Thursday of the last column
  EXPECT_EQ(calendar.answersAt(25, 3), 7);
  EXPECT_EQ(calendar.answersAt(25, 0), 2);  // Monday this week
  EXPECT_EQ(calendar.firstDay, QDate(2026, 6, 15));
  EXPECT_EQ(calendar.answersAt(0, 0), 0);  // 200 days ago lies before the first column
  // The last column runs on to Sunday, past today.
  EXPECT_EQ(calendar.dayAt(25, 6), QDate(2026, 12, 13));
}

TEST(StudyCalendar, ShadesRiseWithTheDaysAnswers) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {19, 1}, {20, 2}, {49, 2}, {50, 3}, {99, 3}, {100, 4}, {900, 4}};
  // Levels change at 1, 20, 50 and 100 answers.
  for (auto [answers, level] : cases) EXPECT_EQ(ShadeLevel(answers), level) << answers;
}

TEST(StudyCalendar, TheTextsNameTheStreaks) {
  EXPECT_EQ(CurrentStreakText(3), QStringLiteral("当前连续学习 3 天"));
  EXPECT_EQ(LongestStreakText(12), QStringLiteral("最长连续 12 天"));
}

TEST(StudyCalendar, ReadsTheLogsAnswersByDay) {
  FixtureBank bank;
  const std::unique_ptr<Bank> dm = bank.open();
  for (auto [day, answers] : {std::pair{"2026-12-01", 12}, {"2026-12-03", 0}})
    dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1, A2, A3, A4, B1, B2, D1) values (?, ?, 0, '', 0, 0, '')"),
                    {QString::fromLatin1(day), answers});
  const QMap<QDate, int> days = LoadAnswersByDay(*dm);
  EXPECT_EQ(days.value(QDate(2026, 12, 1)), 12);
  EXPECT_EQ(days.value(QDate(2026, 12, 3)), 0);
  // A logged day with zero answers still has its key in the map.
  EXPECT_EQ(days.size(), 2);
}

// Each month is named over the week it starts in; the first week's name gives way
// when the next one follows too closely (the narrow layout wrote "6月7月").
TEST(StudyCalendar, MonthNamesNeverRunTogether) {
  const QFontMetricsF metrics(InterfaceFont(10));
  for (const QSize size : {QSize(430, 130), QSize(560, 150), QSize(760, 170)}) {
    // Three widths and a today moved by 0 to 33 days in steps of three put month starts on
    // different weeks.
    for (int shift = 0; shift < 35; shift += 3) {
      StudyCalendarView view;
      view.resize(size);
      const StudyCalendar calendar = BuildStudyCalendar({}, kToday.addDays(shift));
      view.setCalendar(calendar);
      const QVector<StudyCalendarView::MonthLabel> labels = view.monthLabels();
      SCOPED_TRACE(QStringLiteral("%1 wide, today %2").arg(size.width()).arg(calendar.today.toString(Qt::ISODate)).toStdString());
      ASSERT_FALSE(labels.isEmpty());
      // Each label must end before the next begins, measured with the 10-point interface font.
      for (int i = 1; i < labels.size(); ++i)
        EXPECT_GE(view.weekLeft(labels[i].week) - view.weekLeft(labels[i - 1].week),
                  metrics.horizontalAdvance(labels[i - 1].text))
            << qPrintable(labels[i - 1].text) << " " << qPrintable(labels[i].text);
      // Every week that holds a month's first day keeps that month's name.
      for (int w = 1; w < StudyCalendar::kWeeks; ++w) {
        // A week starts a month when its Monday is the 1st or its Sunday falls in another month;
        // week 0 is not checked.
        const bool startsAMonth = calendar.dayAt(w, 0).day() == 1 || calendar.dayAt(w, 6).month() != calendar.dayAt(w, 0).month();
        const bool named = std::any_of(labels.cbegin(), labels.cend(), [&](const auto& l) { return l.week == w; });
        EXPECT_EQ(named, startsAMonth) << w;
      }
    }
  }
}
