#include "shell/app_lifecycle.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstdlib>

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
