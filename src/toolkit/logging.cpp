#include "toolkit/logging.h"

Q_LOGGING_CATEGORY(lcShell, "quorvane.shell", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "quorvane.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcExam, "quorvane.exam", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpgrade, "quorvane.upgrade", QtWarningMsg)

QString LoggableUrl(const QUrl& url) { return url.toDisplayString(QUrl::RemoveUserInfo); }
