#include "shell/services/guarded_application.h"

#include "shell/services/bank_failure.h"
#include "toolkit/logging.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool DeliverGuarded(const std::function<bool()>& delivery) {
  // A failure while the message of another one is up is logged only: the message
  // dialog is one, and a handler failing on every event would stack messages.
  static bool reporting = false;
  try {
    return delivery();
  } catch (const std::exception& failure) {
    qCCritical(lcShell).noquote() << "a handler let an exception through:" << failure.what();
    if (reporting) return false;
    reporting = true;
    try {
      ReportBankFailure(BankLead::kStepNotDone, failure);
    } catch (...) {
      qCCritical(lcShell) << "the message of a failed step could not be shown";
    }
    reporting = false;
    return false;
  }
}
