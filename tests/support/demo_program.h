#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "store/bank.h"

// A program folder holding the demo bank built from the repository's source and the
// pictures, for screens that need a full bank (mock papers).
class DemoProgram {
 public:
  DemoProgram();
  QString programDir() const { return dir_.path() + QLatin1Char('/'); }
  std::unique_ptr<Bank> open() const { return std::make_unique<Bank>(programDir()); }

 private:
  QTemporaryDir dir_;
};

// The demo bank file as the setup builds it from the repository's source, built once
// for a suite of read-only cases.
class DemoBankSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static Database& db() { return *db_; }

 private:
  static QTemporaryDir* dir_;
  static Database* db_;
};
