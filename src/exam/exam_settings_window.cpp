/*
 * Edits two plan settings in a small fixed window: the least score a kept paper needs and the
 * length of a mock exam. Opening reads the first plan row into two number boxes, with minutes
 * derived from the stored seconds. While the learner types, the pass-mark box is held between 0
 * and the total points of the type table. Closing checks the time range, parses both boxes and
 * posts them back to the plan in one edit, and closingStep closes the plan dataset last. The
 * checkboxes only choose which boxes the 默认 button resets.
 */
#include "exam/exam_settings_window.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <stdexcept>

#include "exam/paper_assembly.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"

namespace {

const QSize kWindowSize(360, 159);

// Parses the whole box text as a decimal int and throws rather than returning 0, so mayClose can
// tell text it cannot read apart from a real zero.
int WholeNumber(const QLineEdit* box) {
  bool read = false;
  const int value = box->text().toInt(&read);
  // An empty box is no setting, not a 0.
  if (!read) throw std::invalid_argument("not a whole number");
  return value;
}

}  // namespace

ExamSettingsWindow::ExamSettingsWindow(Bank& dm, QWidget* parent) : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("ExamSettingsWindow"));
  setWindowTitle(QStringLiteral("考试设置"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(14));
  setFixedSize(kWindowSize);
  // The picture is loaded relative to the program directory; if the file is missing the pixmap is
  // null and paintEvent shows only the plain fill.
  background_ = QPixmap(AppState::programDir + QStringLiteral("pic/eset_back.png"));

  keepCheck_ = addCheck(QStringLiteral("保留试卷最低分数"), QStringLiteral("keepCheck"), {22, 50, 184, 24});
  passMark_ = addNumberBox(QStringLiteral("保留试卷最低分数"), QStringLiteral("passMark"),
                           QStringLiteral("与试卷总分数相关"), {214, 50, 60, 24});
  timeCheck_ = addCheck(QStringLiteral("模拟考试答题时间"), QStringLiteral("timeCheck"), {22, 86, 184, 24});
  minutes_ = addNumberBox(QStringLiteral("模拟考试答题时间"), QStringLiteral("examMinutes"),
                          QStringLiteral("（单位：分钟）"), {214, 86, 60, 24});
  defaults_ = addButton(QStringLiteral("默认"), QStringLiteral("defaultsButton"),
                        QStringLiteral("先选择要恢复默认值的项"), {176, 122, 80, 26});
  close_ = addButton(QStringLiteral("关闭"), QStringLiteral("closeButton"), QStringLiteral("保存后退出本界面"),
                     {264, 122, 80, 26});
  // Stays disabled until a checkbox is ticked; checkedChanged keeps it in step with both boxes.
  defaults_->setEnabled(false);

  connect(keepCheck_, &QCheckBox::toggled, this, &ExamSettingsWindow::checkedChanged);
  connect(timeCheck_, &QCheckBox::toggled, this, &ExamSettingsWindow::checkedChanged);
  connect(passMark_, &QLineEdit::textChanged, this, &ExamSettingsWindow::passMarkChanged);
  connect(defaults_, &QPushButton::clicked, this, &ExamSettingsWindow::restoreDefaults);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

ExamSettingsWindow::~ExamSettingsWindow() = default;

QCheckBox* ExamSettingsWindow::addCheck(const QString& caption, const QString& name, const QRect& at) {
  auto* box = new QCheckBox(caption, this);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setGeometry(at);
  // A palette, not a style sheet: a style sheet would drop the native indicator.
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, QColor(29, 61, 102));
  box->setPalette(palette);
  return box;
}

QLineEdit* ExamSettingsWindow::addNumberBox(const QString& caption, const QString& name, const QString& tip, const QRect& at) {
  auto* box = new QLineEdit(this);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setToolTip(tip);
  box->setGeometry(at);
  // Three characters and a 0–999 validator mean every accepted entry is a non-negative whole
  // number that fits the kMaxMinutes bound.
  box->setMaxLength(3);
  box->setValidator(new QIntValidator(0, 999, box));
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return box;
}

QPushButton* ExamSettingsWindow::addButton(const QString& caption, const QString& name, const QString& tip, const QRect& at) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  button->setToolTip(tip);
  button->setGeometry(at);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void ExamSettingsWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(232, 240, 250));
  if (!background_.isNull()) p.drawPixmap(rect(), background_);
}

void ExamSettingsWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Only a show the program asks for reloads the plan; a spontaneous one, such as the system
  // restoring the window, keeps the boxes as edited.
  if (event->spontaneous()) return;
  // opened_ stays false when loading fails, and mayClose then stores nothing.
  opened_ = GuardOpeningStep(this, QStringLiteral("无法打开考试设置："), [this] { loadFromBank(); });
  // The hourglass of the opening ends once the window is up.
  SetBusyCursor(false);
}

void ExamSettingsWindow::loadFromBank() {
  Dataset& plan = dm_.Cn1Table_plan;
  plan.open();
  plan.first();
  // A recNo of 0 means the plan has no row, so the boxes stay blank.
  if (plan.recNo() == 0) return;
  passMark_->setText(plan.text(QStringLiteral("LeastMark")));
  // ExamTime is kept in seconds and shown in whole minutes, truncated: 7200 and 7230 both show
  // 120.
  minutes_->setText(QString::number(plan.integer(QStringLiteral("ExamTime")) / 60));
}

void ExamSettingsWindow::checkedChanged() { defaults_->setEnabled(keepCheck_->isChecked() || timeCheck_->isChecked()); }

void ExamSettingsWindow::restoreDefaults() {
  // The default pass mark is half the total points, rounded down: a total of 151 gives 75.
  if (keepCheck_->isChecked()) passMark_->setText(QString::number(TotalPoints(dm_) / 2));
  if (timeCheck_->isChecked()) minutes_->setText(QString::number(kDefaultMinutes));
}

void ExamSettingsWindow::passMarkChanged() {
  // Setting the text runs this again with the corrected value.
  if (passMark_->text().isEmpty()) {
    passMark_->setText(QStringLiteral("0"));
    return;
  }
  // A mark above the total is pulled back to the total, so 150 with a total of 100 becomes 100.
  // Setting the text runs this check again, and the second run passes.
  const int total = TotalPoints(dm_);
  if (passMark_->text().toInt() <= total) return;
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("最低分数不能超过总分数！"),
                             QMessageBox::Ok, this);
  passMark_->setText(QString::number(total));
  passMark_->setFocus();
}

void ExamSettingsWindow::store(int mark, int minutes) {
  Dataset& plan = dm_.Cn1Table_plan;
  plan.open();
  plan.first();
  // Without a plan row there is nothing to store into; as stored, nothing to write.
  if (plan.recNo() == 0) return;
  // Nothing is posted when both values already match. The null check makes sure a mark of 0 is
  // still written into a LeastMark that holds no value.
  if (plan.integer(QStringLiteral("LeastMark")) == mark && plan.integer(QStringLiteral("ExamTime")) == minutes * 60 &&
      !plan.field(QStringLiteral("LeastMark")).isNull())
    return;
  try {
    plan.setField(QStringLiteral("LeastMark"), mark);
    plan.setField(QStringLiteral("ExamTime"), minutes * 60);
    plan.post();
  } catch (...) {
    // cancel discards the values that were not posted, so the dataset is not left mid-edit, and
    // then the failure goes on to GuardBankStep.
    plan.cancel();
    throw;
  }
}

// A duration of no minutes would end every exam at its first tick.
bool ExamSettingsWindow::durationAccepted() {
  bool read = false;
  const int minutes = minutes_->text().toInt(&read);
  // Text that cannot be read passes here and is left to WholeNumber in mayClose; a readable value
  // outside 1–999, such as 0, is refused.
  if (!read || (minutes >= kMinMinutes && minutes <= kMaxMinutes)) return true;
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                             QStringLiteral("模拟考试答题时间应为%1～%2分钟！").arg(kMinMinutes).arg(kMaxMinutes),
                             QMessageBox::Ok, this);
  minutes_->setFocus();
  minutes_->selectAll();
  return false;
}

// However the window goes, what the boxes say is stored first ("保存后退出本界面"); a
// bank that refuses it keeps the window open with the boxes as they are, and closing
// again tries again.
bool ExamSettingsWindow::mayClose() {
  if (!opened_) return true;  // the boxes never showed the plan: nothing to store
  // The range check runs first, so a bad time keeps the window open before anything is parsed or
  // written.
  if (!durationAccepted()) return false;
  int mark = 0;
  int minutes = 0;
  try {
    mark = WholeNumber(passMark_);
    minutes = WholeNumber(minutes_);
  } catch (const std::invalid_argument&) {
    // An empty box is no setting: nothing is stored, and the window goes.
    ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("警告"), QStringLiteral("保存设置失败！"),
                               QMessageBox::Ok, this);
    return true;
  }
  return GuardBankStep(BankLead::kSettingsNotSaved, [&] { store(mark, minutes); });
}

// The plan dataset that loading and storing opened is closed only here, once closing has been
// allowed.
void ExamSettingsWindow::closingStep() { dm_.Cn1Table_plan.close(); }


