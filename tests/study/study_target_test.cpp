#include <gtest/gtest.h>

#include <climits>

#include "fixture_bank.h"
#include "qstring_printer.h"
#include "store/codes.h"
#include "study/study_target.h"
#include "toolkit/clock.h"

namespace {

const QDate kToday(2026, 12, 12);

StudyFigures Figures(int daysToExam, int newLeft, int newToday = 0, int reviewsDue = 0, int wrongUnscheduled = 0) {
  StudyFigures f;
  if (daysToExam != INT_MIN) f.examDate = kToday.addDays(daysToExam);
  f.newLeft = newLeft;
  f.newToday = newToday;
  f.reviewsDue = reviewsDue;
  f.wrongUnscheduled = wrongUnscheduled;
  f.answersToday = newToday;
  return f;
}

}  // namespace

TEST(StudyTargetTest, TheDaysLeftShareTheWorkLeft) {
  const struct {
    const char* name;
    StudyFigures figures;
    int newQuestions, reviews;
    const char* line;
  } cases[] = {
      // 30 days keep 3 for mock exams: 270 new questions are 10 a day.
      {"a month ahead", Figures(30, 270, 0, 4), 10, 4, "今日目标：新题 10 道 · 复习 4 道 · 已完成 0 道"},
      // The morning's count holds all day: 6 done of 10, the target stays 10.
      {"part done", Figures(30, 264, 6, 4), 10, 4, "今日目标：新题 10 道 · 复习 4 道 · 已完成 6 道"},
      {"exam tomorrow", Figures(1, 37, 0, 2), 37, 2, "今日目标：新题 37 道 · 复习 2 道 · 已完成 0 道"},
      // The unscheduled wrong set of an older bank is spread like the new questions.
      {"older bank's wrong set", Figures(10, 0, 0, 0, 19), 0, 3, "今日目标：新题 0 道 · 复习 3 道 · 已完成 0 道"},
      {"nothing left", Figures(20, 0), 0, 0, "题目都已做过，今天多做几套模拟试卷巩固一下吧！"},
      {"met", Figures(30, 260, 10), 10, 0, "今日目标已完成，共答题 10 道，继续保持！"},
      {"exam passed", Figures(-3, 50, 0, 5), 0, 0, "请选择一项，开始今天的学习"},
      {"exam today", Figures(0, 50, 0, 5), 0, 0, "请选择一项，开始今天的学习"},
      {"no plan", Figures(INT_MIN, 50, 0, 5), 0, 0, "请选择一项，开始今天的学习"},
  };
  for (const auto& c : cases) {
    const DailyTarget target = TodaysTarget(c.figures, kToday);
    EXPECT_EQ(target.newQuestions, c.newQuestions) << c.name;
    EXPECT_EQ(target.reviews, c.reviews) << c.name;
    EXPECT_EQ(TargetLine(target), QString::fromUtf8(c.line)) << c.name;
  }
  EXPECT_EQ(TargetLine(TodaysTarget(Figures(30, 270, 0, 4), kToday), true),
            QStringLiteral("今日目标：新题 10 道 · 复习 4 道\n已完成 0 道"));
}

TEST(StudyTargetTest, TheLearnersOwnDailyCountOverrides) {
  StudyFigures figures = Figures(30, 270, 0, 8);
  figures.fixedDaily = 50;
  EXPECT_EQ(TodaysTarget(figures, kToday).newQuestions, 42);  // reviews take 8 of the 50
  figures.examDate = {};
  const DailyTarget withoutDate = TodaysTarget(figures, kToday);
  EXPECT_TRUE(withoutDate.shown);
  EXPECT_EQ(withoutDate.newQuestions, 42);
}

TEST(StudyTargetTest, FiguresAreReadFromTheBank) {
  AppClock::setFixed(QDateTime(kToday, QTime(9, 30)));
  FixtureBank bank;
  auto dm = bank.open();
  Database& db = dm->ADOCn1;
  db.exec(QStringLiteral("update tab_plan set ExamDate=?, PlanMark=1"), {BankDateValue(kToday.addDays(30))});
  const QueryResult ids = db.select(QStringLiteral("select A1 from tab_answ order by A1"));
  ASSERT_GE(ids.rows.size(), 3);
  // One new today, one answered wrong days ago, one never answered.
  db.exec(QStringLiteral("update tab_answ set E2='A', E1=?, E3=1, E4=0 where A1=?"),
          {BankDateValue(kToday), ids.rows[0][0]});
  db.exec(QStringLiteral("update tab_answ set E2='Z', E1=?, E3=2, E4=-3 where A1=?"),
          {BankDateValue(kToday.addDays(-4)), ids.rows[1][0]});
  db.exec(QStringLiteral("insert into tab_rz (A1, A2, A3, B1, B2) values (?, 1, 0, 1, 0)"), {BankDateValue(kToday)});
  const StudyFigures figures = ReadStudyFigures(*dm, kToday);
  EXPECT_EQ(figures.examDate, kToday.addDays(30));
  EXPECT_EQ(figures.newLeft, ids.rows.size() - 2);
  EXPECT_EQ(figures.newToday, 1);
  EXPECT_EQ(figures.answersToday, 1);
  EXPECT_EQ(figures.reviewsDue + figures.wrongUnscheduled, 1);
  EXPECT_FALSE(figures.fixedDaily.has_value());  // a plan by minutes sets no count
  AppClock::useSystem();
}
