#include "demo_program.h"

#include <QDir>

#include "bank_source.h"
#include "program_files.h"

DemoProgram::DemoProgram() {
  QDir().mkpath(programDir() + QStringLiteral("data"));
  BuildBankFromSource(TestDataDir() + QStringLiteral("/bank"), programDir() + BankRelativePath(), BankKey());
  InstallPictures(programDir());
}
