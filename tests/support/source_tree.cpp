#include "source_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString SourceTreeDir() {
  QDir dir(QCoreApplication::applicationDirPath());
  while (!(dir.exists(QStringLiteral("data/bank/bank.json")) && dir.exists(QStringLiteral("CMakeLists.txt"))) &&
         dir.cdUp()) {
  }
  return dir.absolutePath();
}

void InstallPictures(const QString& programDir) {
  const QDir source(SourceTreeDir() + QStringLiteral("/pic"));
  QDir().mkpath(programDir + QStringLiteral("/pic"));
  for (const QString& name : source.entryList(QDir::Files))
    QFile::copy(source.filePath(name), programDir + QStringLiteral("/pic/") + name);
}
