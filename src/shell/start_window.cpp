#include "shell/start_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "exam/archive_window.h"
#include "exam/exam_screen.h"
#include "exam/exam_settings_window.h"
#include "exam/paper_assembly.h"
#include "exam/paper_catalog.h"
#include "practice/chapter_browser.h"
#include "regulations/regulation_browser.h"
#include "study/chart_window.h"
#include "study/log_window.h"
#include "study/plan_window.h"
#include "study/study_target.h"
#include "upgrade/upgrade_window.h"
#include "shell/about_window.h"
#include "shell/backup_window.h"
#include "shell/settings/answer_steps.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/background_music.h"
#include "shell/settings/config_window.h"
#include "shell/daily_plan_check.h"
#include "shell/menu_movie.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/bank_backup.h"
#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"

bool IsNormalFontSize(int logicalDpiX) { return logicalDpiX == 96; }

// Any screen smaller than 1024×768 (a scaled display's included) takes the compact
// layouts: they need the least shrinking to fit.
QString ScreenModeFor(const QSize& screen) {
  return screen.width() < 1024 || screen.height() < 768 ? QStringLiteral("800") : QStringLiteral("1024");
}

StartWindow::StartWindow(Bank& dm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("StartWindow"));
  setWindowTitle(QStringLiteral("Quorvane"));
  setFont(InterfaceFont(14));
  setStyleSheet(QStringLiteral("StartWindow { background: white; }"));
  movie_ = new MenuMovie(PaperTitles(), this);
  movie_->setObjectName(QStringLiteral("ShockwaveFlash1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(movie_);
  // A press (also one through the accessibility interface) returns at once; its
  // screen opens after it, not inside it.
  connect(movie_, &MenuMovie::command, this, &StartWindow::runMenuCommand, Qt::QueuedConnection);
  registerCommands();
  FormCreate();
}

void StartWindow::FormCreate() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The scale the desktop really uses: Qt reports 96 dpi at every scale and puts the
  // rest in the pixel ratio. The windows fit any scale, so this only advises.
  if (!IsNormalFontSize(qRound(screen->logicalDotsPerInchX() * screen->devicePixelRatio())))
    ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("提示"),
                               QStringLiteral("推荐您在小字体（100% 缩放）下使用本软件；在当前设置下各窗口也能完整显示，可以直接使用。"), QMessageBox::Ok);
  AppState::screenMode = ScreenModeFor(screen->size());
  resize(AppState::screenMode == QLatin1String("800") ? QSize(800, 600) : QSize(1024, 768));
}

void StartWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  loadFromBank();
}

void StartWindow::loadFromBank() {
  try {
    TidyPapers(dm_);
  } catch (const std::exception&) {
    // Left for the next start; nothing of today's study depends on it.
  }
  if (StudiedADayToday()) {
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                               QStringLiteral("今天已经学习了24小时，请注意休息，明天再来学习吧！"), QMessageBox::Ok);
    RequestStop();
  }
  setGeometry(QGuiApplication::primaryScreen()->geometry());
  AppState::musicOn = true;
  SetWaveVolume(10);
  if (AppState::currentPaperNo == 0) AppState::currentPaperNo = 1;
  LoadAnswerSteps(dm_);
  showTodaysTarget();
  if (!movie_->load(AppState::programDir + QStringLiteral("pic/main.qml"))) {
    ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("错误"),
                               QStringLiteral("找不到主菜单文件 pic/main.qml，请重新安装本软件！"), QMessageBox::Ok);
    RequestStop();
  }
}

bool StartWindow::StudiedADayToday() {
  try {
    dm_.Cn1Table_rz.open();
    return dm_.Cn1Table_rz.locate(QStringLiteral("A1"), BankDateValue(AppClock::today())) &&
           ParseStudyTime(dm_.Cn1Table_rz.text(QStringLiteral("D1"))) >= 86400;
  } catch (const std::exception&) {
    return false;  // an unreadable log row is no reason to refuse today's study
  }
}

void StartWindow::closeEvent(QCloseEvent* event) {
  backUpAndCloseBank();
  event->accept();
}

void StartWindow::backUpAndCloseBank() {
  BackUpOnQuit(dm_);
  try {
    dm_.CloseBank();
  } catch (...) {
    // Closing is always allowed.
  }
}

void StartWindow::comeForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

namespace {

// Opens a modal screen; "H" screens are made under the hourglass, which stays until
// the screen closes (or only until it is made, for the log; a screen may also end it
// once it is shown).
enum class Hourglass { None, UntilClosed, UntilCreated };

template <typename Screen>
void OpenScreen(Hourglass hourglass, const std::function<Screen*()>& create) {
  if (hourglass != Hourglass::None) SetBusyCursor(true);
  std::unique_ptr<Screen> screen;
  try {
    screen.reset(create());
    if (hourglass == Hourglass::UntilCreated) SetBusyCursor(false);
    ModalResponder::exec(screen.get(), {QStringLiteral("screen"), screen->windowTitle(), screen->objectName(), {}});
  } catch (...) {
    if (hourglass == Hourglass::UntilClosed) SetBusyCursor(false);
    throw;
  }
  if (hourglass == Hourglass::UntilClosed) SetBusyCursor(false);
}

}  // namespace

void StartWindow::mnks(int paperNo) {
  ShowProgress(QStringLiteral("正在初始化数据..."));
  AppState::currentPaperNo = paperNo;
  QString unopened;  // a paper drawn but not yet on the screen
  try {
    ExamScreen exam(dm_, this);
    const PaperNumbering paper = StartNewPaper(dm_, paperNo, AppClock::today(), ShowProgress);
    unopened = paper.tableName;
    exam.PreparePaper(paper.tableName, paper.paperName, paperNo, QStringLiteral("new"), 0, QStringLiteral("0:00:00"));
    if (exam.OpenPaper()) {
      unopened.clear();
      HideProgress();
      ModalResponder::exec(&exam, {QStringLiteral("screen"), exam.windowTitle(), paper.tableName, {}});
    }
  } catch (const PaperError& error) {
    HideProgress();
    ShowMessageDialog(QStringLiteral("错误"), error.message(), 1, 2);
    EndProgramNow();
  } catch (const std::exception& failure) {
    // The bank refused a step: a paper drawn for nothing goes again (or at the next
    // start), and the menu stays.
    if (!unopened.isEmpty()) DropPaper(dm_, unopened);
    ReportBankFailure(QStringLiteral("无法开始模拟考试："), failure);
  }
  HideProgress();
}

void StartWindow::registerCommands() {
  for (int paperNo = 1; paperNo <= 5; ++paperNo) {
    const QString word = paperNo == 1 ? QStringLiteral("mnks") : QStringLiteral("mnks%1").arg(paperNo);
    commands_.insert(word, [this, paperNo] {
      // The paper number stays whatever the outcome of the paper.
      struct KeepPaperNumber {
        int paperNo;
        ~KeepPaperNumber() { AppState::currentPaperNo = paperNo; }
      } keep{paperNo};
      mnks(paperNo);
    });
  }
  for (const char* word : {"ksdg", "zsd"}) {
    commands_.insert(QString::fromLatin1(word), [this] {
      OpenScreen<RegulationBrowser>(Hourglass::UntilClosed, [this] { return new RegulationBrowser(dm_, this); });
    });
  }
  commands_.insert(QStringLiteral("szjh"), [this] {
    OpenScreen<PlanWindow>(Hourglass::UntilClosed, [this] { return new PlanWindow(dm_, this); });
  });
  commands_.insert(QStringLiteral("rz"), [this] {
    OpenScreen<LogWindow>(Hourglass::UntilCreated, [this] { return new LogWindow(dm_, this); });
  });
  commands_.insert(QStringLiteral("tj"), [this] {
    OpenScreen<ChartWindow>(Hourglass::UntilClosed, [this] { return new ChartWindow(dm_, this); });
  });
  commands_.insert(QStringLiteral("sj"), [this] {
    OpenScreen<UpgradeWindow>(Hourglass::None, [this] { return new UpgradeWindow(dm_, this); });
  });
  commands_.insert(QStringLiteral("cj"), [this] {
    OpenScreen<ArchiveWindow>(Hourglass::UntilClosed, [this] { return new ArchiveWindow(dm_, this); });
  });
  commands_.insert(QStringLiteral("szks"), [this] {
    OpenScreen<ExamSettingsWindow>(Hourglass::UntilClosed, [this] { return new ExamSettingsWindow(dm_, this); });
  });
  // Each opens the whole list on the first chapter of its paper's subjects.
  const char* const practiceWords[] = {"lx", "lx2", "lx3", "lx4", "lx5"};
  for (int paperNo = 1; paperNo <= 5; ++paperNo) {
    commands_.insert(QString::fromLatin1(practiceWords[paperNo - 1]), [this, paperNo] {
      OpenScreen<ChapterBrowser>(Hourglass::UntilClosed, [this, paperNo] {
        auto* browser = new ChapterBrowser(dm_, this);
        browser->startAtSubject(SubjectPrefixes(paperNo));
        return browser;
      });
    });
  }
  commands_.insert(QStringLiteral("review"), [this] { ChapterBrowser::PracticeDueReview(dm_, this); });
  commands_.insert(QStringLiteral("music"), [this] {
    ShowMusicSettings(dm_, this);
  });
  commands_.insert(QStringLiteral("sztime"), [this] {
    ConfigWindow config(dm_, ConfigWindow::Mode::AnswerTime, this);
    ModalResponder::exec(&config, {QStringLiteral("screen"), config.windowTitle(), QStringLiteral("sztime"), {}});
  });
  commands_.insert(QStringLiteral("fg"), [this] { OpenRegulationCollection(this); });
  commands_.insert(QStringLiteral("help"), [this] { OpenHelp(this); });
  commands_.insert(QStringLiteral("about"), [this] { ShowAbout(this); });
  commands_.insert(QStringLiteral("backup"), [this] {
    ShowBackupWindow(dm_, this);
    LoadAnswerSteps(dm_);  // a restored bank may carry other answer times
  });
  commands_.insert(QStringLiteral("quit"), [this] { quitWithPlanCheck(); });
}

// What did not happen when a menu command's step on the bank failed.
QString CommandFailureLead(const QString& word) {
  static const QHash<QString, QString> leads = {
      {QStringLiteral("ksdg"), QStringLiteral("无法打开法规考点：")},
      {QStringLiteral("zsd"), QStringLiteral("无法打开法规考点：")},
      {QStringLiteral("szjh"), QStringLiteral("无法打开学习计划：")},
      {QStringLiteral("rz"), QStringLiteral("无法打开学习日志：")},
      {QStringLiteral("tj"), QStringLiteral("无法打开统计图表：")},
      {QStringLiteral("sj"), QStringLiteral("无法打开试题升级：")},
      {QStringLiteral("cj"), QStringLiteral("无法打开查阅试卷：")},
      {QStringLiteral("szks"), QStringLiteral("无法打开考试设置：")},
      {QStringLiteral("review"), BankLead::kPracticeNotStarted},
      {QStringLiteral("sztime"), QStringLiteral("无法打开答题时间设置：")},
      {QStringLiteral("backup"), QStringLiteral("无法完成数据备份：")},
  };
  if (word.startsWith(QLatin1String("mnks"))) return QStringLiteral("无法开始模拟考试：");
  if (word.startsWith(QLatin1String("lx"))) return QStringLiteral("无法打开章节练习：");
  return leads.value(word, BankLead::kStepNotDone);
}

void StartWindow::runMenuCommand(const QString& word, const QString& argument) {
  Q_UNUSED(argument);
  if (StopRequested()) return;
  const auto command = commands_.constFind(word);
  if (command == commands_.constEnd()) return;
  try {
    command.value()();
  } catch (const std::exception& failure) {
    // A screen that could not be made is not shown; the menu stays.
    ReportBankFailure(CommandFailureLead(word), failure);
  }
  // The screen has closed: what was done there counts toward today's target.
  showTodaysTarget();
}

void StartWindow::showTodaysTarget() {
  try {
    const QDate today = AppClock::today();
    movie_->setStatusLine(TargetLine(TodaysTarget(ReadStudyFigures(dm_, today), today)));
  } catch (const std::exception&) {
    // A bank that cannot be read now leaves the line as it was.
  }
}

// Quitting always ends the program; a plan that cannot be compared asks nothing.
void StartWindow::quitWithPlanCheck() {
  switch (CheckTodayAgainstPlan(dm_).value_or(PlanVerdict::NotChecked)) {
    case PlanVerdict::NotChecked:
      break;
    case PlanVerdict::Below:
      if (ModalResponder::messageBox(QMessageBox::Question, QStringLiteral("提示"),
                                     QStringLiteral("还未完成今日学习计划，要退出么？"),
                                     QMessageBox::Ok | QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
      break;
    case PlanVerdict::Met:
      ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                                 QStringLiteral("恭喜完成今日学习计划！"), QMessageBox::Ok, this);
      break;
    case PlanVerdict::Exceeded:
      ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                                 QStringLiteral("超额完成学习计划，要注意休息呦！"), QMessageBox::Ok, this);
      break;
  }
  close();
}
