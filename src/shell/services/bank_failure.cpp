#include "shell/services/bank_failure.h"

#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/bank_trouble.h"
#include "toolkit/logging.h"
#include "toolkit/screen_cursor.h"

QString BankFailureText(const QString& lead, const std::exception& failure) {
  return lead + TroubleAdvice(TroubleOf(failure));
}

void ReportBankFailure(const QString& lead, const std::exception& failure) {
  // The engine's own words go to the log, never to the learner.
  qCWarning(lcStore).noquote() << lead << failure.what();
  SetBusyCursor(false);
  HideProgress();
  ShowMessageDialog(QStringLiteral("错误"), BankFailureText(lead, failure), 1, 2);
}

bool GuardOpeningStep(QDialog* screen, const QString& lead, const std::function<void()>& step) {
  if (GuardBankStep(lead, step)) return true;
  // Shown from inside exec(): the close must wait for exec's own loop to run.
  QMetaObject::invokeMethod(
      screen, [guard = QPointer<QDialog>(screen)] {
        if (guard && guard->isVisible()) guard->close();
      },
      Qt::QueuedConnection);
  return false;
}
