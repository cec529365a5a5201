#include "demo_program.h"

#include <QDir>

#include "bank_source.h"
#include "source_tree.h"

DemoProgram::DemoProgram() {
  QDir().mkpath(programDir() + QStringLiteral("data"));
  BuildBankFromSource(SourceTreeDir() + QStringLiteral("/data/bank"), programDir() + BankRelativePath(), BankKey());
  InstallPictures(programDir());
}
