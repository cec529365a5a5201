#pragma once

#include <QIcon>
#include <QString>

// Where the program finds its pictures, sounds and pages, and which bank it opens.
struct ProgramLayout {
  QString assetDir;  // ends with "/"
  QString bankPath;
  QString error;     // the learner's message when no bank can be opened
  bool ok() const { return error.isEmpty(); }
};

// A folder holding the program's assets beside the executable (the build folder, a
// copied folder) is used as it is; otherwise an installed program's assets sit in
// <prefix>/share/quorvane. The bank: one named on the command line; else a bank beside
// the executable (so existing portable banks keep working); else the learner's own
// copy in userDataDir, made from the bundled demo bank on first start.
ProgramLayout ResolveProgramLayout(const QString& executableDir, const QString& userDataDir,
                                   const QString& requestedBank = {});

// The installed assets folder for an executable folder: <exe>/../share/quorvane/.
QString InstalledAssetDir(const QString& executableDir);

// The program's window icon, for taskbars that read it from the window itself: the
// installed theme icon, else the logo among the assets.
QIcon ProgramWindowIcon(const QString& assetDir);
