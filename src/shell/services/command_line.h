#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Qt's own options (-platform, -style, …) are left to
// Qt; any other option is an error that carries the usage.
struct CommandLine {
  bool help = false;
  bool version = false;
  QString bank;   // --bank PATH: open this bank instead of the usual one
  QString error;  // a malformed or unknown option, said on standard error (exit 2)
};

CommandLine ParseCommandLine(const QStringList& arguments);
QString CommandLineHelp();
QString VersionText();
