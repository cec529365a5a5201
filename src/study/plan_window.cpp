/*
 * Shows the days left to the exam and today's target from the single stored plan row, and lets the
 * learner change the exam date, the plan kind and the daily count. The constructor places every
 * widget at fixed coordinates, with the date controls and the kind panel disabled. A show started
 * by the application reads the plan row in loadFromBank, which ends in showCountdown. The set
 * button's caption is the only edit-mode state: "设定" opens editing, and "保存" runs savePlan, which
 * on success locks the controls again and redraws the countdown.
 */
#include "study/plan_window.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/services/bank_failure.h"
#include "shell/services/message_dialog.h"
#include "store/codes.h"
#include "store/bank.h"
#include "study/countdown.h"
#include "study/study_target.h"
#include "toolkit/screen_style.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/spoken_text.h"

namespace {

const QString kSetCaption = QStringLiteral("设定");
const QString kSaveCaption = QStringLiteral("保存");
const QString kDaysCaption = QStringLiteral("剩余天数");

// The parent owns the label; adjustSize fits it to its text, since only a position is given.
QLabel* PlainLabel(const QString& text, QWidget* parent, const QPoint& at, int pixelSize = 14) {
  auto* label = new QLabel(text, parent);
  label->setFont(InterfaceFont(pixelSize));
  label->move(at);
  label->adjustSize();
  return label;
}

QPushButton* WindowButton(const QString& caption, const QString& name, const QRect& place, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setGeometry(place);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

// Positions are absolute in the fixed 460 × 250 frame and no layout is used, so moving a widget
// means checking its neighbours.
PlanWindow::PlanWindow(Bank& dm, QWidget* parent) : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("PlanWindow"));
  setWindowTitle(QStringLiteral("学习计划"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(14));
  setFixedSize(460, 250);

  headline_ = PlainLabel(QStringLiteral("距离考试还有"), this, {40, 34}, 19);
  headline_->setObjectName(QStringLiteral("headline"));
  headline_->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  days_ = new QLabel(this);
  days_->setObjectName(QStringLiteral("dayCount"));
  days_->setAccessibleName(kDaysCaption);
  days_->setGeometry(162, 16, 100, 61);
  days_->setAlignment(Qt::AlignCenter);
  QFont digits = InterfaceFont(47, true);
  digits.setItalic(true);
  days_->setFont(digits);
  dayUnit_ = PlainLabel(QStringLiteral("天"), this, {266, 34}, 19);
  dayUnit_->setObjectName(QStringLiteral("dayUnit"));
  dayUnit_->setStyleSheet(headline_->styleSheet());

  PlainLabel(QStringLiteral("考试日："), this, {293, 71});
  examDate_ = new QLineEdit(this);
  examDate_->setObjectName(QStringLiteral("examDate"));
  examDate_->setAccessibleName(QStringLiteral("考试日"));
  examDate_->setToolTip(QStringLiteral("点击右侧按钮-->"));
  examDate_->setGeometry(345, 67, 86, 22);
  calendarButton_ = new QToolButton(this);
  calendarButton_->setObjectName(QStringLiteral("calendarButton"));
  calendarButton_->setAccessibleName(QStringLiteral("点击设置日期"));
  calendarButton_->setToolTip(QStringLiteral("点击设置日期"));
  calendarButton_->setArrowType(Qt::DownArrow);
  calendarButton_->setGeometry(431, 67, 22, 22);
  connect(calendarButton_, &QToolButton::clicked, this, &PlanWindow::popUpCalendar);
  setDateControlsEnabled(false);

  buildPlanKinds();

  todaysTarget_ = new QLabel(this);
  todaysTarget_->setObjectName(QStringLiteral("todaysTarget"));
  todaysTarget_->setFont(InterfaceFont(13));
  todaysTarget_->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  todaysTarget_->setWordWrap(true);
  todaysTarget_->setGeometry(30, 190, 252, 50);

  // setOrSavePlan compares this caption with kSetCaption to tell view mode from edit mode.
  setButton_ = WindowButton(kSetCaption, QStringLiteral("setButton"), {290, 205, 72, 31}, this);
  closeButton_ = WindowButton(QStringLiteral("关闭"), QStringLiteral("closeButton"), {367, 205, 72, 31}, this);
  connect(setButton_, &QPushButton::clicked, this, &PlanWindow::setOrSavePlan);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
}

// Button ids 0 (by answers) and 1 (by minutes) index the captions and units below, and they are
// the values savePlan stores in PlanMark and loadFromBank looks up.
void PlanWindow::buildPlanKinds() {
  planKinds_ = new QGroupBox(QStringLiteral("学习计划"), this);
  planKinds_->setObjectName(QStringLiteral("planKinds"));
  planKinds_->setAccessibleName(planKinds_->title());
  planKinds_->setGeometry(30, 94, 410, 90);
  planKinds_->setEnabled(false);
  kindButtons_ = new QButtonGroup(this);
  const QString captions[] = {QStringLiteral("按作题数量制定学习计划"), QStringLiteral("按作题时间制定学习计划")};
  const QString units[] = {QStringLiteral("道题"), QStringLiteral("分钟")};
  for (int kind = 0; kind < 2; ++kind) {
    auto* item = new QRadioButton(captions[kind], planKinds_);
    item->setObjectName(QStringLiteral("planKind%1").arg(kind));
    item->setAccessibleName(captions[kind]);
    item->move(14, 24 + 32 * kind);
    item->adjustSize();
    kindButtons_->addButton(item, kind);
    PlainLabel(QStringLiteral("每天"), planKinds_, {232, 27 + 32 * kind});
    PlainLabel(units[kind], planKinds_, {330, 27 + 32 * kind});
  }
  // The boxes sit over the plan-kind panel, not in it, so they stay editable while it is disabled.
  answersBox_ = addCountBox(QStringLiteral("answersBox"), QStringLiteral("每天作题数量"), 94 + 23);
  // 94 is the panel's top, so the boxes sit at window y 117 and 149, level with the two radio rows
  // 32 pixels apart.
  minutesBox_ = addCountBox(QStringLiteral("minutesBox"), QStringLiteral("每天作题时间（分钟）"), 94 + 55);
  connect(kindButtons_, &QButtonGroup::idClicked, this, &PlanWindow::chooseDailyMeasure);
  // Assistive tools change the kind without a click.
  connect(kindButtons_, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
    // After a click this can run a second time for the same kind; chooseDailyMeasure only sets
    // enabled state and focus, so the repeat changes nothing.
    if (checked) chooseDailyMeasure(kind);
  });
}

// The validator accepts zero to three digits (0 to 999), so an empty box can be left and is turned
// away only by savePlan, and only for the chosen kind; the other box is stored through toInt,
// which gives 0 when it is empty.
QLineEdit* PlanWindow::addCountBox(const QString& name, const QString& accessible, int top) {
  auto* box = new QLineEdit(this);
  box->setObjectName(name);
  box->setAccessibleName(accessible);
  box->setMaxLength(3);
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), box));
  box->setAlignment(Qt::AlignRight);
  box->setGeometry(30 + 270, top, 52, 22);
  return box;
}

void PlanWindow::setDateControlsEnabled(bool on) {
  examDate_->setEnabled(on);
  calendarButton_->setEnabled(on);
}

void PlanWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void PlanWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as a restore from minimised; only a show
  // from the application reloads the row, so text typed in the boxes is not overwritten.
  if (event->spontaneous()) return;
  GuardOpeningStep(this, QStringLiteral("无法打开学习计划："), [this] { loadFromBank(); });
  // The hourglass of the opening ends once the window is up.
  SetBusyCursor(false);
}

void PlanWindow::loadFromBank() {
  // Only the first row of the plan table is used. With no row, the boxes and the date keep their
  // present text and the countdown is drawn from it.
  Dataset& plan = dm_.Cn1Table_plan;
  plan.open();
  plan.first();
  if (plan.isEmpty()) {
    showCountdown();
    return;
  }
  answersBox_->setText(plan.text(QStringLiteral("PlanAmount")));
  minutesBox_->setText(plan.text(QStringLiteral("PlanTime")));
  const QVariant stored = plan.field(QStringLiteral("ExamDate"));
  const QDate date = BankDate(stored);
  examDate_->setText(date.isValid() ? FormatPlanDate(date) : stored.toString());
  // button() returns null for an id that has no button, so a PlanMark other than 0 or 1 leaves no
  // kind checked; the blocker keeps idToggled from reaching chooseDailyMeasure.
  if (QAbstractButton* kind = kindButtons_->button(int(plan.integer(QStringLiteral("PlanMark"))))) {
    // Showing the stored kind is no choice: both boxes stay editable until "设定".
    const QSignalBlocker quiet(kindButtons_);
    kind->setChecked(true);
  }
  showCountdown();
}

void PlanWindow::showCountdown() {
  // The target line is refreshed first, so it is current even when the date check below returns
  // early.
  showTodaysTarget();
  const std::optional<QDate> date = ParsePlanDate(examDate_->text());
  if (!date) {
    // A stored date that is no date: the window still opens, asking for one.
    headline_->setText(QStringLiteral("请设定考试日期"));
    headline_->adjustSize();
    days_->hide();
    dayUnit_->hide();
    return;
  }
  // daysTo counts from today to the exam day: 1 March to 11 March gives 10. CountdownFor turns
  // that into the headline, the digits, their colour and whether they show.
  const CountdownDisplay shown = CountdownFor(AppClock::today().daysTo(*date));
  headline_->setText(shown.headline);
  headline_->adjustSize();
  ShowSpokenText(days_, shown.dayText, kDaysCaption);
  QPalette digits = days_->palette();
  digits.setColor(QPalette::WindowText, shown.dayColor);
  days_->setPalette(digits);
  days_->setVisible(shown.showDays);
  dayUnit_->setVisible(shown.showDays);
}

// The same figures as the menu's footer, from the plan as stored.
void PlanWindow::showTodaysTarget() {
  // Any std::exception while reading the study figures hides the line instead of failing the
  // window.
  try {
    const QDate today = AppClock::today();
    const DailyTarget target = TodaysTarget(ReadStudyFigures(dm_, today), today);
    todaysTarget_->setText(TargetLine(target, true));
    todaysTarget_->setVisible(target.shown);
  } catch (const std::exception&) {
    todaysTarget_->hide();
  }
  todaysTarget_->setAccessibleName(todaysTarget_->text());
}

void PlanWindow::setOrSavePlan() {
  // The caption is the mode. In view mode a click only opens editing; in edit mode a failed save
  // returns with the window still editable.
  if (setButton_->text() == kSetCaption) {
    enterEditMode();
    return;
  }
  if (!savePlan()) return;
  setButton_->setText(kSetCaption);
  setButton_->setAccessibleName(kSetCaption);
  setDateControlsEnabled(false);
  planKinds_->setEnabled(false);
  showCountdown();
}

void PlanWindow::enterEditMode() {
  setButton_->setText(kSaveCaption);
  setButton_->setAccessibleName(kSaveCaption);
  setDateControlsEnabled(true);
  planKinds_->setEnabled(true);
  // Only the box of the checked kind is enabled here; with no kind checked, chosenCountBox yields
  // the minutes box.
  chosenCountBox()->setEnabled(true);
}

// Stores the plan row; a date that is no date or an empty count of the chosen kind
// stores nothing and keeps the window in edit mode.
bool PlanWindow::savePlan() {
  // The date is checked before the count, so when both are wrong only the date message shows and
  // the date box gets focus.
  const std::optional<QDate> date = ParsePlanDate(examDate_->text());
  if (!date) {
    ShowMessageDialog(QStringLiteral("提示"),
                      QStringLiteral("考试日期无效，请按“%1”的格式输入，或点击右侧按钮选择日期！")
                          .arg(FormatPlanDate(AppClock::today())),
                      1, 1);
    examDate_->setFocus();
    return false;
  }
  QLineEdit* count = chosenCountBox();
  if (count->text().isEmpty()) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请填写%1！").arg(count->accessibleName()), 1, 1);
    count->setFocus();
    return false;
  }
  Dataset& plan = dm_.Cn1Table_plan;
  try {
    // A table with no row gets its first one; otherwise the current row is edited. Both counts are
    // written whatever the kind.
    plan.open();
    if (plan.isEmpty())
      plan.append();
    else
      plan.edit();
    plan.setField(QStringLiteral("PlanAmount"), answersBox_->text().toInt());
    plan.setField(QStringLiteral("PlanTime"), minutesBox_->text().toInt());
    plan.setField(QStringLiteral("ExamDate"), BankDateValue(*date));
    // A stored kind the window does not offer stays as it is until one is chosen.
    if (kindButtons_->checkedId() >= 0) plan.setField(QStringLiteral("PlanMark"), kindButtons_->checkedId());
    plan.post();
  } catch (const std::exception& failure) {
    // cancel drops the unposted append or edit; active() covers the case where open itself threw.
    if (plan.active()) plan.cancel();
    // The boxes keep what was typed, to be stored again.
    ReportBankFailure(QStringLiteral("学习计划未能保存："), failure);
    return false;
  }
  examDate_->setText(FormatPlanDate(*date));
  return true;
}

QLineEdit* PlanWindow::chosenCountBox() const {
  // No checked kind (id -1) falls through to the minutes box, as id 1 does.
  return kindButtons_->checkedId() == 0 ? answersBox_ : minutesBox_;
}

void PlanWindow::chooseDailyMeasure(int kind) {
  QLineEdit* chosen = kind == 0 ? answersBox_ : minutesBox_;
  QLineEdit* other = kind == 0 ? minutesBox_ : answersBox_;
  chosen->setEnabled(true);
  chosen->setFocus();
  other->setEnabled(false);
}

void PlanWindow::popUpCalendar() {
  // A new frame is made for each click; WA_DeleteOnClose deletes it once it closes, whether a date
  // was picked or a click landed outside the popup.
  auto* popup = new QFrame(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setObjectName(QStringLiteral("calendarPopup"));
  popup->setFrameShape(QFrame::Box);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setObjectName(QStringLiteral("calendar"));
  calendar->setAccessibleName(QStringLiteral("日历"));
  if (const auto current = ParsePlanDate(examDate_->text())) calendar->setSelectedDate(*current);
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(calendar);
  connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& date) {
    examDate_->setText(FormatPlanDate(date));
    popup->close();
  });
  popup->adjustSize();
  // adjustSize runs first so that the width is known. The popup's right edge then lines up with
  // the button's, and its top sits just under the button: with a 22-pixel button and a 250-pixel
  // popup the offset is (-228, 22) in button coordinates.
  popup->move(calendarButton_->mapToGlobal(QPoint(calendarButton_->width() - popup->width(), calendarButton_->height())));
  popup->show();
}

// Closes the plan dataset that loading or saving opened; the next show opens it again.
void PlanWindow::closingStep() { releaseHandles(); }

void PlanWindow::releaseHandles() { dm_.Cn1Table_plan.close(); }
