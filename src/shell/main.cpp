#include <QApplication>
#include <QQuickWindow>
#include <memory>

#include "shell/services/app_lifecycle.h"
#include "shell/services/localization.h"
#include "shell/menu_movie.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "shell/single_instance.h"
#include "shell/start_window.h"
#include "store/data_module.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

int main(int argc, char** argv) {
  BankKey();  // out of the environment before anything can be started from here
  PreferChineseDates();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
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
                               QStringLiteral("请安装光盘目录下Flash6插件.exe文件！"), QMessageBox::Ok);
    return 0;
  }

  const std::unique_ptr<TDM1> dm = ConnectBank();
  if (!dm) return 0;

  TFrmStart mainWindow(*dm);
  TFrmProgress progress;
  InstallProgressWindow(&progress);
  TFrmDlg dialog(&mainWindow);
  InstallMessageDialog(&dialog);
  QObject::connect(&instance, &SingleInstance::raiseRequested, &mainWindow, &TFrmStart::comeForward);

  mainWindow.showMaximized();
  if (StopRequested()) return 0;
  return QApplication::exec();
}
