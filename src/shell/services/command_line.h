#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Options other than these are left to Qt
// (-platform, -style, …).
struct CommandLine {
  bool help = false;
  bool version = false;
  QString bank;   // --bank PATH: open this bank instead of the usual one
  QString error;  // a malformed option of ours, said on standard error
};

CommandLine ParseCommandLine(const QStringList& arguments);
QString CommandLineHelp();
QString VersionText();
