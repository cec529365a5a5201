#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "shell/services/localization.h"
#include "store/bank_backup.h"
#include "toolkit/fonts.h"

namespace {

// QUORVANE_TEST_SCREEN="1024x768@1.5" runs the tests on an offscreen screen of that
// many device pixels at that scale; without it, on a screen large enough for every
// window of either layout.
QString ChooseTestScreen() {
  static const QRegularExpression form(QStringLiteral("^(\\d+)x(\\d+)(?:@([0-9.]+))?$"));
  const QString asked = qEnvironmentVariable("QUORVANE_TEST_SCREEN", QStringLiteral("1280x1024"));
  const auto m = form.match(asked);
  if (!m.hasMatch()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return {};
  }
  const double scale = m.captured(3).isEmpty() ? 1.0 : m.captured(3).toDouble();
  const QString config = QDir::temp().filePath(QStringLiteral("quorvane-test-screen-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(QStringLiteral(R"({"screens":[{"name":"test","x":0,"y":0,"width":%1,"height":%2,)"
                            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":%3}]})")
                 .arg(qRound(m.captured(1).toInt() / scale))
                 .arg(qRound(m.captured(2).toInt() / scale))
                 .arg(scale)
                 .toUtf8());
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
  return config;
}

// Documents a test writes (exported papers) go into a folder of the run, never the
// user's: Qt reads the documents folder from XDG_CONFIG_HOME's user-dirs.dirs.
void ChooseTestDocumentsFolder(const QTemporaryDir& home) {
  const QString config = home.filePath(QStringLiteral("config"));
  QDir().mkpath(config);
  QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
  if (!dirs.open(QIODevice::WriteOnly)) return;
  dirs.write("XDG_DOCUMENTS_DIR=\"" + home.filePath(QStringLiteral("documents")).toUtf8() + "\"\n");
  qputenv("XDG_CONFIG_HOME", config.toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
  const QTemporaryDir home;
  ChooseTestDocumentsFolder(home);
  const QString screenConfig = ChooseTestScreen();
  QApplication app(argc, argv);
  if (!screenConfig.isEmpty()) QFile::remove(screenConfig);  // read by now
  InstallChineseLocale(app);
  InstallProgramFonts(app);
  // A main window closed by a test backs its bank up here, not in the user's folder.
  const QTemporaryDir autoBackups;
  SetAutoBackupFolder(autoBackups.path());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
