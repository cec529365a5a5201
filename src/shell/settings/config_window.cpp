#include "shell/settings/config_window.h"
#include "toolkit/modal_responder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "shell/settings/answer_steps.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/background_music.h"
#include "shell/services/message_dialog.h"
#include "shell/settings/music_player.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/switch_button.h"

namespace {

QLabel* MakeLabel(const QString& text, QWidget* parent, const QPoint& at) {
  auto* label = new QLabel(text, parent);
  label->move(at);
  label->adjustSize();
  return label;
}

}  // namespace

ConfigWindow::ConfigWindow(Bank& dm, Mode mode, QWidget* parent) : ScreenDialog(parent), dm_(dm), mode_(mode) {
  setObjectName(QStringLiteral("ConfigWindow"));
  setWindowTitle(QStringLiteral("系统设置"));
  setFont(InterfaceFont(14));
  setFixedSize(364, 312);
  setStyleSheet(QStringLiteral("ConfigWindow { background: rgb(193,209,227); }"));

  musicLabel_ = MakeLabel(QStringLiteral("背景音乐"), this, {16, 24});
  switch_ = new SwitchButton(this);
  switch_->setObjectName(QStringLiteral("musicSwitch"));
  switch_->setAccessibleName(QStringLiteral("背景音乐"));
  switch_->setGeometry(96, 18, 60, 33);
  switch_->setChecked(true);
  connect(switch_, &SwitchButton::toggled, this, [this](bool on) { on ? switchMusicOn() : switchMusicOff(); });

  listLabel_ = MakeLabel(QStringLiteral("声音列表"), this, {16, 60});
  pieces_ = new QComboBox(this);
  pieces_->setObjectName(QStringLiteral("pieces"));
  pieces_->setAccessibleName(QStringLiteral("声音列表"));
  pieces_->setGeometry(93, 58, 248, 22);
  pieces_->addItems(MusicPieceNames());
  pieces_->setCurrentIndex(-1);
  connect(pieces_, &QComboBox::currentIndexChanged, this, [this] { playChosenPiece(); });

  closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  closeButton_->setGeometry(270, 23, 71, 26);
  closeButton_->setCursor(Qt::PointingHandCursor);
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);

  timesLabel_ = MakeLabel(QStringLiteral("答题时间设置"), this, {8, 112});
  timesBox_ = new QScrollArea(this);
  timesBox_->setObjectName(QStringLiteral("answerTimes"));
  timesBox_->setGeometry(9, 136, 345, 168);
  timesBox_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
  timesPanel_ = new QWidget;
  timesBox_->setWidget(timesPanel_);

  if (mode_ == Mode::AnswerTime) applyAnswerTimeLayout();
}

void ConfigWindow::applyAnswerTimeLayout() {
  for (QWidget* w : std::initializer_list<QWidget*>{musicLabel_, listLabel_, switch_, pieces_}) w->hide();
  timesLabel_->move(8, 4);
  timesBox_->setGeometry(9, 22, 345, 110);
  closeButton_->move(280, 137);
}

void ConfigWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (!event->spontaneous())
    opened_ = GuardOpeningStep(this, QStringLiteral("无法打开设置："), [this] { loadFromBank(); });
}

void ConfigWindow::loadFromBank() {
  QSignalBlocker quiet(switch_);  // the designed state is on; showing plays nothing
  switch_->setChecked(true);
  if (AppState::currentPaperNo == 0) AppState::currentPaperNo = 1;
  setFixedHeight(mode_ == Mode::Music ? 100 : 170);
  if (mode_ == Mode::AnswerTime) fillAnswerTimes();
}

void ConfigWindow::fillAnswerTimes() {
  dm_.OpenTypeTable(AppState::currentPaperNo);
  Dataset& types = dm_.Cn1Table_tx;
  typeRowCount_ = types.recordCount();
  int b = 0;
  for (types.first(); !types.eof(); types.next(), ++b) {
    auto* box = new QDoubleSpinBox(timesPanel_);
    box->setObjectName(QStringLiteral("time_%1").arg(types.integer(QStringLiteral("A1"))));
    box->setDecimals(1);
    box->setRange(0.1, 30);
    box->setSingleStep(0.1);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setGeometry(100, 5 + 20 * b, 40, 20);
    box->setValue(types.field(QStringLiteral("time")).toDouble());
    box->setProperty("typeCode", types.integer(QStringLiteral("A1")));
    const QString name = types.text(QStringLiteral("B1")).trimmed();
    box->setAccessibleName(name);
    MakeLabel(name, timesPanel_, {16, 8 + 20 * b})->setFixedHeight(25);
    MakeLabel(QStringLiteral("分钟"), timesPanel_, {150, 8 + 20 * b});
    timeBoxes_.append(box);
  }
  timesPanel_->setFixedSize(320, 10 + 20 * b);
  // Made while the window is already on screen, so they must be shown by hand.
  for (QWidget* row : timesPanel_->findChildren<QWidget*>()) row->show();
}

// The times are stored before the window goes, all of them or none; a bank that
// refuses them keeps the window open with them, and closing again tries again.
bool ConfigWindow::mayClose() { return storeBeforeClosing(); }

bool ConfigWindow::storeBeforeClosing() {
  if (mode_ != Mode::AnswerTime || !opened_) return true;
  return GuardBankStep(BankLead::kSettingsNotSaved, [this] { storeAnswerTimes(); });
}

void ConfigWindow::storeAnswerTimes() {
  Dataset& types = dm_.Cn1Table_tx;
  types.close();
  types.setTableName(QStringLiteral("tab_tx") + QString::number(AppState::currentPaperNo));
  types.open();
  QVector<QPair<int, int>> steps = AppState::answerSteps;
  steps.resize(std::max<qsizetype>(typeRowCount_, 0));
  DatasetTransaction write(dm_.ADOCn1, {&types});
  for (int i = 0; i < timeBoxes_.size(); ++i) {
    const int code = timeBoxes_[i]->property("typeCode").toInt();
    if (!types.locate(QStringLiteral("A1"), code)) continue;
    const double minutes = timeBoxes_[i]->value();
    // A time as stored is not written again.
    const QVariant stored = types.field(QStringLiteral("time"));
    if (stored.isNull() || stored.toDouble() != minutes) {
      types.setField(QStringLiteral("time"), minutes);
      types.post();
    }
    if (i < steps.size()) steps[i] = {code, AnswerStepMs(minutes)};
  }
  write.commit();
  AppState::answerSteps = steps;
}

void ConfigWindow::switchMusicOn() {
  AppState::musicOn = true;
  if (pieces_->currentIndex() < 0) AppState::musicFile = AppState::programDir + QStringLiteral("sound/乐曲01.mid");
  PlayBackgroundMusic(AppState::musicFile, true);
}

void ConfigWindow::switchMusicOff() {
  AppState::musicOn = false;
  PlayBackgroundMusic(AppState::musicFile, false);
}

void ConfigWindow::playChosenPiece() {
  if (pieces_->currentIndex() < 0) return;
  AppState::musicFile = AppState::programDir + QStringLiteral("sound/") + pieces_->currentText().trimmed() +
                        QStringLiteral(".mid");
  PlayBackgroundMusic(AppState::musicFile, switch_->isChecked());
}

void ShowMusicSettings(Bank& dm, QWidget* owner) {
  ConfigWindow config(dm, ConfigWindow::Mode::Music, owner);
  ModalResponder::exec(&config, {QStringLiteral("screen"), config.windowTitle(), QStringLiteral("music"), {}});
}
