#include "demo_program.h"

#include <QDir>

#include "bank_source.h"
#include "program_files.h"

DemoProgram::DemoProgram() {
  QDir().mkpath(programDir() + QStringLiteral("data"));
  BuildBankFromSource(TestDataDir() + QStringLiteral("/bank"), programDir() + BankRelativePath(), BankKey());
  InstallPictures(programDir());
}

QTemporaryDir* DemoBankSuite::dir_ = nullptr;
Database* DemoBankSuite::db_ = nullptr;

void DemoBankSuite::SetUpTestSuite() {
  dir_ = new QTemporaryDir;
  const QString path = dir_->filePath(QStringLiteral("demo.mdb"));
  BuildBankFromSource(TestDataDir() + QStringLiteral("/bank"), path, BankKey());
  db_ = new Database;
  ASSERT_TRUE(db_->open(path, BankKey()));
}

void DemoBankSuite::TearDownTestSuite() {
  delete db_;
  db_ = nullptr;
  delete dir_;
  dir_ = nullptr;
}
