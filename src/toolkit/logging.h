#pragma once

#include <QLoggingCategory>
#include <QUrl>

// One category per subsystem, quiet below warnings; turn one on with, for example,
// QT_LOGGING_RULES="quorvane.store.debug=true". Nothing logged carries the bank key
// or a password.
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcExam)
Q_DECLARE_LOGGING_CATEGORY(lcUpgrade)

// An address as it may be logged: without user name and password.
QString LoggableUrl(const QUrl& url);
