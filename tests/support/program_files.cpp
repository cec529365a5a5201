#include "program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString ProgramFilesDir() { return QCoreApplication::applicationDirPath(); }

QString ProgramMenuFile() { return ProgramFilesDir() + QStringLiteral("/pic/main.qml"); }

QString TestDataDir() { return ProgramFilesDir() + QStringLiteral("/testdata"); }

void InstallPictures(const QString& programDir) {
  const QDir source(ProgramFilesDir() + QStringLiteral("/pic"));
  QDir().mkpath(programDir + QStringLiteral("/pic"));
  for (const QString& name : source.entryList(QDir::Files))
    QFile::copy(source.filePath(name), programDir + QStringLiteral("/pic/") + name);
}
