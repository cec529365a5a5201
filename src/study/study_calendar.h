#pragma once

#include <QDate>
#include <QFontMetricsF>
#include <QLabel>
#include <QMap>
#include <QVector>
#include <QWidget>

class Bank;

// Answers per day over the last weeks, a column a week (Monday on top), and the streaks.
struct StudyCalendar {
  static constexpr int kWeeks = 26;
  QDate firstDay;             // the Monday of the first column
  QDate today;
  QVector<int> answers;       // kWeeks × 7, column by column; days after today are 0
  int currentStreak = 0;      // days in a row up to today (or yesterday, when today has none yet)
  int longestStreak = 0;      // the longest run in the whole log

  QDate dayAt(int week, int weekday) const { return firstDay.addDays(week * 7 + weekday); }
  int answersAt(int week, int weekday) const { return answers.value(week * 7 + weekday); }
};

// Day → answers (tab_rz A2 by A1); days without answers may be absent.
QMap<QDate, int> LoadAnswersByDay(Bank& dm);
StudyCalendar BuildStudyCalendar(const QMap<QDate, int>& answersByDay, const QDate& today);
// 0 for none, then 1 … 4 as the day's answers reach 1, 20, 50 and 100.
int ShadeLevel(int answers);
QString CurrentStreakText(int days);
QString LongestStreakText(int days);

// The calendar as a heatmap with the two streaks beside it.
class StudyCalendarView : public QWidget {
  Q_OBJECT

 public:
  explicit StudyCalendarView(QWidget* parent = nullptr);
  void setCalendar(const StudyCalendar& calendar);
  const StudyCalendar& calendar() const { return calendar_; }

  // A month's name over the week it starts in, with the left edge it is drawn at.
  struct MonthLabel {
    int week;
    QString text;
  };
  // The names drawn at the view's present size, none overlapping the next.
  QVector<MonthLabel> monthLabels() const;
  qreal weekLeft(int week) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Grid {
    QPointF origin;  // top left of the first cell
    qreal step = 0;
    qreal cell = 0;
  };
  Grid grid() const;
  QVector<MonthLabel> monthLabels(const Grid& g, const QFontMetricsF& metrics) const;
  void placeLabels();

  StudyCalendar calendar_;
  QLabel* current_;
  QLabel* longest_;
};
