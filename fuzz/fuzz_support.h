#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString FuzzText(const uint8_t* data, size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Qt's warnings about odd input would bury the fuzzer's own report.
inline void QuietQtMessages() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
  });
}

// Text documents lay out with fonts, and fonts need a GUI application; offscreen
// needs no display. The application is never destroyed: nothing runs after the fuzzer.
inline void StartGuiApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QuietQtMessages();
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

// A broken promise of the code under test: reported like a crash, so libFuzzer keeps the input.
[[noreturn]] inline void FuzzFail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// A folder for targets that read files: under TMPDIR, which tools/sanitize.sh points at
// a folder of its own.
inline QTemporaryDir& FuzzWorkDir() {
  static QTemporaryDir dir;
  return dir;
}

// The start of a target that reads files from the work folder.
inline void StartWithWorkDir() {
  StartGuiApplication();
  if (!FuzzWorkDir().isValid()) FuzzFail("no temporary folder");
}
