#pragma once

class QCoreApplication;

// The program speaks Chinese whatever the system's locale: dates, numbers and the
// standard dialogs' buttons (确定/取消, 查找范围, 文件名) included. Installs Qt's own
// Chinese translations when the system has them; without them the texts stay as Qt
// ships them and the program goes on.
void InstallChineseLocale(QCoreApplication& app);

// Before the application object: what Qt reads as the system's way of writing
// dates (file dialogs list file times by it) becomes the Chinese one.
void PreferChineseDates();
