#include <QApplication>
#include <QQuickWindow>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <optional>

#include "shell/bank_lock.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/command_line.h"
#include "shell/services/guarded_application.h"
#include "shell/services/program_layout.h"
#include "shell/services/localization.h"
#include "shell/menu_movie.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "shell/single_instance.h"
#include "shell/start_window.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Help and version are answered before any window system is needed.
std::optional<int> AnswerOnTheTerminal(const CommandLine& command) {
  if (!command.error.isEmpty()) {
    std::fputs(qPrintable(command.error + QLatin1Char('\n')), stderr);
    return 2;
  }
  if (!command.help && !command.version) return std::nullopt;
  std::fputs(qPrintable(command.help ? CommandLineHelp() : VersionText()), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  BankKey();  // out of the environment before anything can be started from here
  const CommandLine command = ParseCommandLine(ArgumentsOf(argc, argv));
  if (const std::optional<int> answered = AnswerOnTheTerminal(command)) return *answered;
  const std::optional<QByteArray> learnersDates = PreferChineseDates();
  GuardedApplication app(argc, argv);
  GiveBackLearnersDates(learnersDates);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  // Lets the desktop match the windows to the installed entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
  InstallChineseLocale(app);
  InstallProgramFonts(app);

  // The menu, the only Qt Quick scene, stands still once open. Drawn in software it
  // looks the same and the program holds 81 MiB instead of 179 MiB (OpenGL on llvmpipe
  // under Xvfb), and its opening takes 41 % of a core instead of 95 %.
  // QT_QUICK_BACKEND still picks another backend, e.g. to compare.
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

  SingleInstance instance;
  if (instance.IsAnotherInstanceRunning()) return 0;

  if (!IsMenuPlayerInstalled()) {
    ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("提示"),
                               QStringLiteral("主菜单需要的 Qt Quick 组件没有安装。请安装软件包 %1（例如 sudo apt install %1），"
                                              "然后重新启动本软件。")
                                   .arg(MenuPlayerPackages()), QMessageBox::Ok);
    return 0;
  }

  const ProgramLayout layout = ResolveProgramLayout(
      QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
      command.bank);
  if (!layout.ok()) {
    ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("错误"), layout.error, QMessageBox::Ok);
    return 1;
  }
  QApplication::setWindowIcon(ProgramWindowIcon(layout.assetDir));
  // One writer per bank: held from before the bank opens until after it closes.
  const BankLock bankLock(layout.bankPath);
  if (bankLock.heldElsewhere()) {
    TellBankInUse(layout.bankPath);
    return 1;
  }
  const std::unique_ptr<Bank> dm = ConnectBank(layout.assetDir, layout.bankPath);
  if (!dm) return 0;

  StartWindow mainWindow(*dm);
  ProgressWindow progress;
  InstallProgressWindow(&progress);
  MessageDialog dialog(&mainWindow);
  InstallMessageDialog(&dialog);
  QObject::connect(&instance, &SingleInstance::raiseRequested, &mainWindow, &StartWindow::comeForward);

  mainWindow.showMaximized();
  if (StopRequested()) return 0;
  return QApplication::exec();
}
