/*
 * Tests ResolveProgramLayout, which picks the asset folder and bank file from an executable
 * folder, the learner's data folder and an optional bank given on the command line. Each test
 * builds its tree in its own temporary directory. installAssets lays out an installed prefix: a
 * menu file and a read-only demo bank under usr/share/quorvane, and an empty usr/bin. As the cases
 * show, a named bank comes first, then a bank beside the executable, then the learner's copy of
 * the demo bank.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/services/program_layout.h"
#include "store/bank.h"
#include "program_files.h"
#include "test_files.h"

namespace {

// A failed ASSERT here ends only this helper; the calling test carries on.
void WriteFile(const QString& path, const QByteArray& content = "x") { ASSERT_TRUE(WriteTestFile(path, content)); }

// A temporary machine: an installed prefix, a portable folder and a learner's data
// folder, each filled as a case asks.
class ProgramLayoutTest : public ::testing::Test {
 protected:
  QString path(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }
  void installAssets() {
    WriteFile(path(QStringLiteral("usr/share/quorvane/pic/main.qml")));
    WriteFile(path(QStringLiteral("usr/share/quorvane/") + BankRelativePath()), "demo bank");
    // Making the demo bank read-only lets the first test check that the learner's copy is writable
    // anyway.
    QFile::setPermissions(path(QStringLiteral("usr/share/quorvane/") + BankRelativePath()), QFile::ReadOwner);
    QDir().mkpath(path(QStringLiteral("usr/bin")));
  }
  // Paths are relative to the temporary root, and the learner's folder is always home/data.
  ProgramLayout resolve(const QString& exe, const QString& bank = {}) const {
    return ResolveProgramLayout(path(exe), path(QStringLiteral("home/data")), bank);
  }

  QTemporaryDir root;
};

}  // namespace

TEST_F(ProgramLayoutTest, AnInstalledProgramCopiesTheDemoBankOnceIntoTheLearnersFolder) {
  installAssets();
  const ProgramLayout first = resolve(QStringLiteral("usr/bin"));
  ASSERT_TRUE(first.ok()) << qPrintable(first.error);
  // From usr/bin, the assets resolve to the cleaned sibling share folder, with a trailing slash.
  EXPECT_EQ(first.assetDir, QDir::cleanPath(path(QStringLiteral("usr/share/quorvane"))) + QLatin1Char('/'));
  EXPECT_EQ(first.bankPath, path(QStringLiteral("home/data/")) + BankRelativePath());
  EXPECT_EQ(ReadTestFile(first.bankPath), QByteArray("demo bank"));
  // The installed file is read-only; the learner's copy must take their progress.
  EXPECT_TRUE(QFileInfo(first.bankPath).permissions() & QFile::WriteOwner);

  // A second resolve must find the existing copy and leave the progress written into it.
  WriteFile(first.bankPath, "progress");
  const ProgramLayout again = resolve(QStringLiteral("usr/bin"));
  EXPECT_EQ(again.bankPath, first.bankPath);
  EXPECT_EQ(ReadTestFile(again.bankPath), QByteArray("progress"));
}

TEST_F(ProgramLayoutTest, APortableFolderKeepsItsAssetsAndItsBank) {
  installAssets();
  WriteFile(path(QStringLiteral("portable/pic/main.qml")));
  WriteFile(path(QStringLiteral("portable/") + BankRelativePath()), "portable bank");
  WriteFile(path(QStringLiteral("home/data/")) + BankRelativePath(), "learner bank");
  const ProgramLayout layout = resolve(QStringLiteral("portable"));
  ASSERT_TRUE(layout.ok());
  // Assets beside the executable make it portable, and its own bank beats the learner's bank that
  // also exists.
  EXPECT_EQ(layout.assetDir, path(QStringLiteral("portable/")));
  EXPECT_EQ(layout.bankPath, path(QStringLiteral("portable/")) + BankRelativePath());
  // A bank beside an installed executable wins over the learner's copy too.
  WriteFile(path(QStringLiteral("usr/bin/")) + BankRelativePath(), "beside");
  EXPECT_EQ(resolve(QStringLiteral("usr/bin")).bankPath, path(QStringLiteral("usr/bin/")) + BankRelativePath());
}

TEST_F(ProgramLayoutTest, ABankNamedOnTheCommandLineMustExist) {
  installAssets();
  WriteFile(path(QStringLiteral("elsewhere/my.mdb")));
  const ProgramLayout named = resolve(QStringLiteral("usr/bin"), path(QStringLiteral("elsewhere/my.mdb")));
  ASSERT_TRUE(named.ok());
  EXPECT_EQ(named.bankPath, path(QStringLiteral("elsewhere/my.mdb")));
  // A missing named bank is an error naming the path, and no learner copy is made instead.
  const ProgramLayout missing = resolve(QStringLiteral("usr/bin"), path(QStringLiteral("elsewhere/none.mdb")));
  EXPECT_EQ(missing.error, QStringLiteral("找不到题库文件：") + path(QStringLiteral("elsewhere/none.mdb")));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("home/data/")) + BankRelativePath()));
}

TEST_F(ProgramLayoutTest, WithoutADemoBankNothingHalfMadeIsLeft) {
  WriteFile(path(QStringLiteral("usr/share/quorvane/pic/main.qml")));
  const ProgramLayout layout = resolve(QStringLiteral("usr/bin"));
  EXPECT_TRUE(layout.error.startsWith(QStringLiteral("无法建立题库文件："))) << qPrintable(layout.error);
  EXPECT_FALSE(QFileInfo::exists(layout.bankPath));
  // Hidden files count too, so a half-written copy left under a hidden name would also fail.
  EXPECT_TRUE(QDir(path(QStringLiteral("home/data/data"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Taskbars that read the window's own icon find one whether or not a theme holds it.
TEST(ProgramWindowIconTest, ComesFromTheThemeOrTheLogoAmongTheAssets) {
  // Pictures alone must give an icon that yields a 32 px pixmap, whether or not a theme supplies
  // it.
  QTemporaryDir assets;
  InstallPictures(assets.path() + QLatin1Char('/'));
  EXPECT_FALSE(ProgramWindowIcon(assets.path() + QLatin1Char('/')).isNull());
  EXPECT_FALSE(ProgramWindowIcon(assets.path() + QLatin1Char('/')).pixmap(32).isNull());
}
