#include "shell/app_lifecycle.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
bool stopRequested = false;
}

void RequestStop() {
  stopRequested = true;
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool StopRequested() { return stopRequested; }
void ResetStopRequest() { stopRequested = false; }
