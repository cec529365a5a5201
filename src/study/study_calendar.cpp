/*
 * Builds a 26-week heatmap of answers per day from the tab_rz log, together with the current and
 * the longest study streak, and draws it. LoadAnswersByDay sums the log by day, BuildStudyCalendar
 * fixes the window of days and the streaks, and StudyCalendarView::setCalendar stores the result.
 * The view derives its grid from its size on each call, and painting, label placement, month names
 * and the tooltip hit test all use that same grid.
 */
#include "study/study_calendar.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/fonts.h"

namespace {

const QColor kShades[] = {{226, 232, 240}, {190, 226, 196}, {120, 196, 132}, {52, 150, 72}, {18, 96, 40}};
// Rows run Monday to Sunday; the empty entries leave every other row unnamed.
const char* const kWeekdays[] = {"一", "", "三", "", "五", "", "日"};
constexpr qreal kDayColumn = 18;   // weekday names left of the cells
constexpr qreal kMonthRow = 16;    // month names above them
constexpr int kMonthFontSize = 10;
constexpr qreal kLegendRow = 18;   // 少 … 多 under them
constexpr qreal kTextColumn = 190; // the streaks right of the cells

// Counting starts today when today has answers and yesterday otherwise, so an unstudied morning
// does not break the streak. With answers on 3, 4 and 5 May and none yet on 6 May, the result is
// 3. A date absent from the map counts as 0.
int CurrentStreak(const QMap<QDate, int>& days, const QDate& today) {
  QDate day = days.value(today) > 0 ? today : today.addDays(-1);
  int streak = 0;
  for (; days.value(day) > 0; day = day.addDays(-1)) ++streak;
  return streak;
}

// QMap iterates in ascending date order. A positive day extends the run only when it directly
// follows the previous positive day and the run was not reset by a non-positive day in between.
// Keys 1, 2 and 4 of a month give runs of 1, 2 and 1, so the result is 2.
int LongestStreak(const QMap<QDate, int>& days) {
  int longest = 0, run = 0;
  QDate previous;
  for (auto it = days.cbegin(); it != days.cend(); ++it) {
    if (it.value() <= 0) {
      run = 0;
      continue;
    }
    run = previous.isValid() && previous.addDays(1) == it.key() && run > 0 ? run + 1 : 1;
    previous = it.key();
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace

QMap<QDate, int> LoadAnswersByDay(Bank& dm) {
  QMap<QDate, int> days;
  const QueryResult rows = dm.ADOCn1.select(QStringLiteral("select A1, A2 from tab_rz"));
  for (const QVariantList& row : rows.rows) {
    const QDate day = BankDate(row.at(0));
    // Several log rows on one day add up.
    if (day.isValid()) days[day] += row.at(1).toInt();
  }
  return days;
}

StudyCalendar BuildStudyCalendar(const QMap<QDate, int>& answersByDay, const QDate& today) {
  StudyCalendar c;
  c.today = today;
  // dayOfWeek runs 1 (Monday) to 7 (Sunday), so the first addDays reaches this week's Monday, and
  // 25 weeks back gives the first column. From Wednesday 10 January the result is Monday 8 January
  // less 175 days.
  c.firstDay = today.addDays(1 - today.dayOfWeek()).addDays(-7 * (StudyCalendar::kWeeks - 1));
  c.answers.resize(StudyCalendar::kWeeks * 7);
  for (int i = 0; i < c.answers.size(); ++i) {
    const QDate day = c.firstDay.addDays(i);
    // Negative totals show as 0, and days after today show as 0.
    c.answers[i] = day <= today ? std::max(0, answersByDay.value(day)) : 0;
  }
  c.currentStreak = CurrentStreak(answersByDay, today);
  // The longest streak covers the whole log, not only the 26 weeks shown.
  c.longestStreak = LongestStreak(answersByDay);
  return c;
}

int ShadeLevel(int answers) {
  if (answers <= 0) return 0;
  if (answers < 20) return 1;
  if (answers < 50) return 2;
  return answers < 100 ? 3 : 4;
}

QString CurrentStreakText(int days) { return QStringLiteral("当前连续学习 %1 天").arg(days); }
QString LongestStreakText(int days) { return QStringLiteral("最长连续 %1 天").arg(days); }

StudyCalendarView::StudyCalendarView(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("学习日历"));
  current_ = new QLabel(this);
  current_->setObjectName(QStringLiteral("currentStreak"));
  longest_ = new QLabel(this);
  longest_->setObjectName(QStringLiteral("longestStreak"));
  for (QLabel* label : {current_, longest_}) {
    label->setFont(InterfaceFont(13, true));
    label->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  }
}

void StudyCalendarView::setCalendar(const StudyCalendar& calendar) {
  calendar_ = calendar;
  current_->setText(CurrentStreakText(calendar.currentStreak));
  longest_->setText(LongestStreakText(calendar.longestStreak));
  placeLabels();
  update();
}

// Square cells as large as the height (or the width left of the streaks) allows.
StudyCalendarView::Grid StudyCalendarView::grid() const {
  // 2 pixels of slack under the 7 rows. With height 170 and width 700, byHeight is 19.1 and
  // byWidth is (700 − 18 − 190) / 26 = 18.9, so step is 18.9 and cell is 18.9 − 2.8 = 16.1. The
  // step never goes below 4.
  const qreal byHeight = (height() - kMonthRow - kLegendRow - 2) / 7;
  const qreal byWidth = (width() - kDayColumn - kTextColumn) / StudyCalendar::kWeeks;
  Grid g;
  g.step = std::max(4.0, std::min(byHeight, byWidth));
  g.cell = g.step - std::max(1.0, g.step * 0.15);
  g.origin = QPointF(kDayColumn, kMonthRow);
  return g;
}

void StudyCalendarView::placeLabels() {
  const Grid g = grid();
  // The labels sit 14 pixels right of the last column, centred on row 2 and on row 4.5.
  const int left = int(g.origin.x() + g.step * StudyCalendar::kWeeks + 14);
  const int lineHeight = std::max(22, current_->fontMetrics().height() + 4);
  current_->setGeometry(left, int(g.origin.y() + g.step * 2) - lineHeight / 2, width() - left, lineHeight);
  longest_->setGeometry(left, int(g.origin.y() + g.step * 4.5) - lineHeight / 2, width() - left, lineHeight);
}

void StudyCalendarView::resizeEvent(QResizeEvent*) { placeLabels(); }

// A month is named over the first week that holds its first day; the first week is
// named too when the next name leaves room for it (on a narrow screen it may not).
QVector<StudyCalendarView::MonthLabel> StudyCalendarView::monthLabels(const Grid& g, const QFontMetricsF& metrics) const {
  // A week is named when it is the first week, starts on the 1st, or crosses into a new month; the
  // name is Sunday's month, so the week of 29 January to 4 February reads 2月.
  QVector<MonthLabel> labels;
  for (int w = 0; w < StudyCalendar::kWeeks; ++w) {
    const QDate monday = calendar_.dayAt(w, 0);
    const QDate sunday = calendar_.dayAt(w, 6);
    if (w == 0 || monday.day() == 1 || sunday.month() != monday.month())
      labels.append({w, QStringLiteral("%1月").arg(sunday.month())});
  }
  constexpr qreal kGap = 4;
  // The first name is dropped when it would reach within 4 pixels of the second one's left edge.
  if (labels.size() > 1 && labels[0].week == 0 &&
      labels[1].week * g.step < metrics.horizontalAdvance(labels[0].text) + kGap)
    labels.removeFirst();
  return labels;
}

QVector<StudyCalendarView::MonthLabel> StudyCalendarView::monthLabels() const {
  // Uses the font that paintEvent sets, so the overlap test matches what is drawn.
  return monthLabels(grid(), QFontMetricsF(InterfaceFont(kMonthFontSize)));
}

qreal StudyCalendarView::weekLeft(int week) const {
  const Grid g = grid();
  return g.origin.x() + week * g.step;
}

void StudyCalendarView::paintEvent(QPaintEvent*) {
  // Nothing is drawn before setCalendar has been given a calendar.
  if (calendar_.answers.isEmpty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Grid g = grid();
  p.setFont(InterfaceFont(kMonthFontSize));
  p.setPen(QColor(60, 70, 90));
  for (int d = 0; d < 7; ++d)
    p.drawText(QRectF(0, g.origin.y() + d * g.step, kDayColumn - 3, g.cell), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(kWeekdays[d]));
  const QVector<MonthLabel> months = monthLabels(g, QFontMetricsF(p.font()));
  for (const MonthLabel& month : months)
    p.drawText(QRectF(g.origin.x() + month.week * g.step, 0, g.step * 4, kMonthRow - 2), Qt::AlignLeft | Qt::AlignBottom,
               month.text);
  for (int w = 0; w < StudyCalendar::kWeeks; ++w) {
    for (int d = 0; d < 7; ++d) {
      const QDate day = calendar_.dayAt(w, d);
      // Days after today get no cell at all.
      if (day > calendar_.today) continue;
      const QRectF cell(g.origin.x() + w * g.step, g.origin.y() + d * g.step, g.cell, g.cell);
      p.setPen(Qt::NoPen);
      p.setBrush(kShades[ShadeLevel(calendar_.answersAt(w, d))]);
      p.drawRoundedRect(cell, 2, 2);
      if (day != calendar_.today) continue;
      p.setPen(QPen(QColor(200, 30, 30), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(cell.adjusted(-1, -1, 1, 1), 2, 2);
    }
  }
  // The key: 少, the five shades, 多, and the today mark.
  const qreal y = g.origin.y() + 7 * g.step + 4;
  // The key row starts 4 pixels below the seventh row, in the space that kLegendRow reserves.
  qreal x = g.origin.x();
  p.setPen(QColor(60, 70, 90));
  p.drawText(QRectF(x, y, 16, g.cell), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("少"));
  x += 16;
  for (const QColor& shade : kShades) {
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(x, y, g.cell, g.cell), 2, 2);
    x += g.step;
  }
  p.setPen(QColor(60, 70, 90));
  p.drawText(QRectF(x + 2, y, 16, g.cell), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("多"));
  x += 40;
  p.setPen(QPen(QColor(200, 30, 30), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(x, y, g.cell, g.cell), 2, 2);
  p.setPen(QColor(60, 70, 90));
  p.drawText(QRectF(x + g.step + 2, y, 40, g.cell), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("今天"));
}

bool StudyCalendarView::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  const QPoint at = static_cast<QHelpEvent*>(e)->pos();
  const Grid g = grid();
  // int() truncates toward zero, so a point just left of or above the grid would map to cell 0;
  // the origin check below excludes it. The gaps between cells count as part of the cell before
  // them.
  const int w = int((at.x() - g.origin.x()) / g.step), d = int((at.y() - g.origin.y()) / g.step);
  if (at.x() >= g.origin.x() && at.y() >= g.origin.y() && w < StudyCalendar::kWeeks && d < 7 &&
      calendar_.dayAt(w, d) <= calendar_.today) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(),
                       QStringLiteral("%1：%2 道次").arg(calendar_.dayAt(w, d).toString(QStringLiteral("yyyy-MM-dd")))
                           .arg(calendar_.answersAt(w, d)),
                       this);
  } else {
    QToolTip::hideText();
  }
  // The tooltip event is consumed in both branches, so the base class adds no tooltip of its own.
  return true;
}
