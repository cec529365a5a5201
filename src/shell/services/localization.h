#pragma once

#include <QByteArray>
#include <optional>

class QCoreApplication;

// The program speaks Chinese whatever the system's locale: dates, numbers and the
// standard dialogs' buttons (确定/取消, 查找范围, 文件名) included. Installs Qt's own
// Chinese translations when the system has them; without them the texts stay as Qt
// ships them and the program goes on.
void InstallChineseLocale(QCoreApplication& app);

// Before the application object: what Qt reads as the system's way of writing
// dates (file dialogs list file times by it) becomes the Chinese one. Returns the
// learner's own setting (none when unset), for GiveBackLearnersDates.
std::optional<QByteArray> PreferChineseDates();
// Once the application object stands: Qt keeps the Chinese dates it has read, and
// programs started from here (the browser, the file manager) get the learner's own.
void GiveBackLearnersDates(const std::optional<QByteArray>& learners);
