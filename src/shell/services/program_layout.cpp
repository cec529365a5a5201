/*
 * Works out the asset folder and the bank path at start-up. The asset folder is the executable's
 * own folder when it holds pic/main.qml, otherwise the installed share folder when that does, and
 * otherwise the executable's folder anyway. For the bank, a requested path wins. Otherwise a bank
 * beside the executable is used, and after that the learner's copy in the data folder, which is
 * copied from the demo bank among the assets when it is missing.
 */
#include "shell/services/program_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "toolkit/logging.h"
#include "store/bank.h"

namespace {

QString WithSlash(const QString& dir) {
  // For example, "C:\app\" becomes "C:/app" and then "C:/app/". A root "/" already ends with a
  // slash and gets no second one.
  const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(dir));
  return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

bool HoldsAssets(const QString& dir) { return QFileInfo::exists(dir + QStringLiteral("pic/main.qml")); }

QString AssetDirFor(const QString& executableDir) {
  const QString beside = WithSlash(executableDir);
  if (HoldsAssets(beside)) return beside;
  const QString installed = InstalledAssetDir(executableDir);
  return HoldsAssets(installed) ? installed : beside;
}

// The copy lands whole or not at all, writable by the learner whatever the
// installed file's mode.
bool CopyDemoBank(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(to).path())) return false;
  QSaveFile target(to);
  if (!target.open(QIODevice::WriteOnly)) return false;
  while (!source.atEnd()) {
    // Reads in 1 MiB chunks. An empty read before the end counts as a failure, and the partial
    // copy is discarded.
    const QByteArray chunk = source.read(1 << 20);
    if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
      target.cancelWriting();
      return false;
    }
  }
  // The permissions are set only after the commit, so the mode applies to the finished file.
  return target.commit() && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace

QString InstalledAssetDir(const QString& executableDir) {
  // Cleaning folds the "..", so "/usr/bin" gives "/usr/share/quorvane/".
  return WithSlash(executableDir + QStringLiteral("/../share/quorvane"));
}

ProgramLayout ResolveProgramLayout(const QString& executableDir, const QString& userDataDir,
                                   const QString& requestedBank) {
  ProgramLayout layout;
  layout.assetDir = AssetDirFor(executableDir);
  if (!requestedBank.isEmpty()) {
    layout.bankPath = QFileInfo(requestedBank).absoluteFilePath();
    // A requested bank that is not a regular file is an error, with no fallback to the other
    // places.
    if (!QFileInfo(layout.bankPath).isFile()) layout.error = QStringLiteral("找不到题库文件：") + requestedBank;
    return layout;
  }
  const QString portable = WithSlash(executableDir) + BankRelativePath();
  if (QFileInfo::exists(portable)) {
    layout.bankPath = portable;
    return layout;
  }
  layout.bankPath = WithSlash(userDataDir) + BankRelativePath();
  if (QFileInfo::exists(layout.bankPath)) return layout;
  const QString demo = layout.assetDir + BankRelativePath();
  // The copy is made only when the learner's bank is missing, so an existing copy is never
  // overwritten.
  if (!CopyDemoBank(demo, layout.bankPath)) {
    layout.error = QStringLiteral("无法建立题库文件：") + QDir::toNativeSeparators(layout.bankPath);
    return layout;
  }
  qCInfo(lcShell) << "copied the demo bank to" << layout.bankPath;
  return layout;
}

QIcon ProgramWindowIcon(const QString& assetDir) {
  return QIcon::fromTheme(QStringLiteral("quorvane"), QIcon(assetDir + QStringLiteral("pic/about_logo.png")));
}
