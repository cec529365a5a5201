#include "shell/services/app_lifecycle.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>

#include "shell/services/app_state.h"
#include "shell/services/message_dialog.h"
#include "store/data_module.h"
#include "toolkit/modal_responder.h"

namespace {
bool stopRequested = false;
void (*programEnding)() = nullptr;
}

void RequestStop() {
  stopRequested = true;
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool StopRequested() { return stopRequested; }
void ResetStopRequest() { stopRequested = false; }

void SetProgramEnding(void (*ending)()) { programEnding = ending; }

void EndProgramNow() {
  if (programEnding) programEnding();
  std::exit(1);
}

QPixmap ProgramPicture(const QString& name) { return QPixmap(AppState::programDir + QStringLiteral("pic/") + name); }

void RequirePictures(std::initializer_list<const QPixmap*> pictures) {
  for (const QPixmap* picture : pictures) {
    if (!picture->isNull()) continue;
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法提取资源文件！"), 1, 2);
    EndProgramNow();
  }
}

std::unique_ptr<TDM1> ConnectBank(const QString& programDir, const QString& bankPath) {
  auto dm = std::make_unique<TDM1>(programDir, nullptr, bankPath);
  if (dm->connected()) return dm;
  dm.reset();
  ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("无法连接数据库！"),
                             QMessageBox::Ok);
  return nullptr;
}
