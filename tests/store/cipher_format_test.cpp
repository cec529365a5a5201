#include "store/cipher_format.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bank_source.h"
#include "fixture_bank.h"
#include "program_files.h"
#include "store/bank_backup.h"
#include "store/bank.h"
#include "test_files.h"
#include "toolkit/clock.h"

namespace {

// A bank of 24 questions written by SQLCipher 4.6.1 with its default settings.
QString SqlCipher4Fixture() { return TestDataDir() + QStringLiteral("/formats/sqlcipher4-default.db"); }
// Row count of tab_exer in the fixture, which a converted or restored bank must still hold.
constexpr int kFixtureQuestions = 24;

// Picks which version-dependent tests run, and whether ExpectPortable also tries the SQLCipher 4
// settings.
bool LinkedIsSqlCipher4() { return LinkedCipherMajorVersion() >= 4; }

// Settings spelled out, not taken from the program: SQLCipher 3 knows the first two
// pragmas (its defaults are the rest) and passes over the others.
constexpr char kPortableSettings[] =
    "pragma cipher_page_size = 1024; pragma kdf_iter = 64000;"
    "pragma cipher_hmac_algorithm = HMAC_SHA1; pragma cipher_kdf_algorithm = PBKDF2_HMAC_SHA1;";
// SQLCipher 4's default settings written out, so a file can be tried against them whatever the
// linked library's defaults are.
constexpr char kSqlCipher4Settings[] =
    "pragma cipher_page_size = 4096; pragma kdf_iter = 256000;"
    "pragma cipher_hmac_algorithm = HMAC_SHA512; pragma cipher_kdf_algorithm = PBKDF2_HMAC_SHA512;";

// Opens the file straight through the engine with the bank key and those settings,
// and reads its schema.
bool EngineReads(const QString& path, const char* settings) {
  sqlite3* db = nullptr;
  // The && chain stops at the first failing call. Keying alone does not read the file, so a wrong
  // key or format usually shows up only as a nonzero code from the settings or from the first read
  // of sqlite_master.
  bool read = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_key(db, BankKey().constData(), int(BankKey().size())) == SQLITE_OK &&
              sqlite3_exec(db, settings, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Runs on every path, including when the open failed, because sqlite3_open_v2 can still hand
  // back a handle that must be closed.
  sqlite3_close(db);
  return read;
}

// Written in the portable format: read with its settings, refused with SQLCipher 4's.
void ExpectPortable(const QString& path) {
  EXPECT_TRUE(EngineReads(path, kPortableSettings)) << qPrintable(path);
  // The program's own detector must not take a portable file for a SQLCipher 4 one.
  EXPECT_FALSE(IsSqlCipher4DefaultFile(path, BankKey())) << qPrintable(path);
  // Only a library of version 4 or later is asked to read with SQLCipher 4 settings, and it must
  // fail, which shows the two formats really differ.
  if (LinkedIsSqlCipher4()) { EXPECT_FALSE(EngineReads(path, kSqlCipher4Settings)) << qPrintable(path); }
}

// Counts tab_exer rows through the bank's ADOCn1 connection, to show that a converted or restored
// bank kept every fixture question.
qint64 Questions(Bank& dm) { return dm.ADOCn1.scalar(QStringLiteral("select count(*) from tab_exer")).toLongLong(); }

// Takes the array by value, so the caller's bytes stay intact. Flipping the lowest bit always
// changes the byte: 0x41 becomes 0x40.
QByteArray WithByteFlipped(QByteArray bytes, int at) {
  bytes[at] = char(bytes[at] ^ 0x01);
  return bytes;
}

// Lists the files in the folder that match *.sqlcipher4-*, the pattern this test counts as a bank
// kept aside before conversion.
QStringList KeptAside(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.sqlcipher4-*")}, QDir::Files);
}

class CipherFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pins the program clock, so anything stamped with the time repeats across runs.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    // Saves the real automatic-backup folder for TearDown and sends this test's automatic backups
    // into autoFolder.
    previousAutoFolder = AutoBackupFolder();
    SetAutoBackupFolder(autoFolder.path());
  }
  void TearDown() override {
    // Undoes SetUp, so later tests see the real folder and the system clock again.
    SetAutoBackupFolder(previousAutoFolder);
    AppClock::useSystem();
  }
  // The fixture as the bank of a program folder.
  QString fourthVersionBank() {
    const QString path = programDir.filePath(QStringLiteral("data/bank.db"));
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(WriteTestFile(path, fixtureBytes));
    return path;
  }

  // Read once per test. It is empty if the fixture is missing, which the first test asserts
  // against.
  const QByteArray fixtureBytes = ReadTestFile(SqlCipher4Fixture());
  QTemporaryDir programDir;
  QTemporaryDir files;
  QTemporaryDir autoFolder;
  QString previousAutoFolder;
};

}  // namespace

TEST_F(CipherFormatTest, AFileInSqlCipher4sDefaultsIsToldFromEveryOtherFile) {
  ASSERT_FALSE(fixtureBytes.isEmpty());
  FixtureBank portable;
  struct Case {
    const char* what;
    QByteArray bytes;
    QByteArray key;
    bool sqlCipher4;
  };
  // The fixture bank's own file, which is in the portable format and must not be taken for the
  // SQLCipher 4 one.
  const QByteArray portableBytes = ReadTestFile(portable.bankPath());
  const Case cases[] = {
      {"SQLCipher 4 defaults", fixtureBytes, BankKey(), true},
      {"the same file, another key", fixtureBytes, QByteArrayLiteral("another key"), false},
      {"the same file, one byte of its first page changed", WithByteFlipped(fixtureBytes, 100), BankKey(),
       false},
      {"the first page cut short", fixtureBytes.left(4000), BankKey(), false},
      {"a bank the program made", portableBytes, BankKey(), false},
      {"text", QByteArray(8192, 'x'), BankKey(), false},
  };
  for (const Case& c : cases) {
    const QString path = files.filePath(QStringLiteral("probe.db"));
    // Every case reuses one probe path, so the previous case's file is removed before the next is
    // written.
    QFile::remove(path);
    ASSERT_TRUE(WriteTestFile(path, c.bytes));
    // Only the untouched fixture with the bank key counts as SQLCipher 4. A wrong key, one flipped
    // bit at offset 100, a copy cut to 4000 bytes, a program-made bank and 8192 bytes of text must
    // all be rejected.
    EXPECT_EQ(IsSqlCipher4DefaultFile(path, c.key), c.sqlCipher4) << c.what;
  }
}

TEST_F(CipherFormatTest, EveryFileTheProgramWritesIsInThePortableFormat) {
  FixtureBank bank;
  ExpectPortable(bank.bankPath());
  auto dm = bank.open();
  ASSERT_TRUE(dm->connected());
  // The live connection must also report the portable format, not just the file on disk.
  EXPECT_EQ(dm->ADOCn1.cipherFormat(), CipherFormat::Portable);

  const QString backup = files.filePath(QStringLiteral("backup.qvbak"));
  ASSERT_TRUE(BackupBank(dm->ADOCn1, backup).ok());
  ExpectPortable(backup);
  ASSERT_TRUE(WriteAutoBackup(dm->ADOCn1, autoFolder.path(), AutoBackupKind::OnQuit).ok());
  for (const AutoBackup& automatic : ListAutoBackups(autoFolder.path())) ExpectPortable(automatic.path);

  // The restore rewrites the bank file, so the bank is checked again, along with every automatic
  // backup now in the folder, including any the restore wrote.
  ASSERT_TRUE(RestoreBank(*dm, backup).ok());
  ExpectPortable(bank.bankPath());
  for (const AutoBackup& beforeRestore : ListAutoBackups(autoFolder.path())) ExpectPortable(beforeRestore.path);

  const QString built = files.filePath(QStringLiteral("synthetic.db"));
  // The {40, 5, 10} sizes only shape the synthetic bank; only its format is checked here.
  BuildSyntheticBank(built, BankKey(), {40, 5, 10});
  ExpectPortable(built);
}

TEST_F(CipherFormatTest, OnSqlCipher4ABankInItsDefaultsIsKeptAsideAndConvertedOnOpening) {
  if (!LinkedIsSqlCipher4()) GTEST_SKIP() << "the linked SQLCipher " << qPrintable(LinkedCipherVersion()) << " reads SQLCipher 3 files only";
  const QString bank = fourthVersionBank();
  // Opening is what converts: the bank must connect, report the portable format and keep all 24
  // questions.
  Bank dm(programDir.path(), nullptr, bank);
  ASSERT_TRUE(dm.connected()) << qPrintable(dm.connectionProblem());
  EXPECT_EQ(dm.ADOCn1.cipherFormat(), CipherFormat::Portable);
  EXPECT_EQ(Questions(dm), kFixtureQuestions);
  ASSERT_FALSE(dm.convertedFrom().isEmpty());
  // convertedFrom names the copy kept aside, which must hold the original bytes exactly.
  EXPECT_EQ(ReadTestFile(dm.convertedFrom()), fixtureBytes);
  // Closed before the file is read directly through the engine.
  dm.CloseBank();
  ExpectPortable(bank);
  // Opened again, nothing more to convert.
  Bank again(programDir.path(), nullptr, bank);
  ASSERT_TRUE(again.connected());
  // The second open finds a portable file, so nothing is converted and still exactly one
  // kept-aside copy exists.
  EXPECT_TRUE(again.convertedFrom().isEmpty());
  EXPECT_EQ(KeptAside(programDir.filePath(QStringLiteral("data"))).size(), 1);
}

TEST_F(CipherFormatTest, OnSqlCipher4ABackupInItsDefaultsRestoresIntoThePortableFormat) {
  if (!LinkedIsSqlCipher4()) GTEST_SKIP() << "the linked SQLCipher " << qPrintable(LinkedCipherVersion()) << " reads SQLCipher 3 files only";
  const QString backup = files.filePath(QStringLiteral("from-debian-13.qvbak"));
  ASSERT_TRUE(WriteTestFile(backup, fixtureBytes));
  // CheckBackup must accept a SQLCipher 4 default file, so that restoring from it can go ahead.
  ASSERT_TRUE(CheckBackup(backup).ok()) << qPrintable(CheckBackup(backup).error);
  FixtureBank bank;
  auto dm = bank.open();
  const BackupOutcome restored = RestoreBank(*dm, backup);
  ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
  EXPECT_EQ(Questions(*dm), kFixtureQuestions);
  // The backup is only read: its bytes remain those of the fixture, while the live bank ends up in
  // the portable format.
  EXPECT_EQ(ReadTestFile(backup), fixtureBytes);
  dm->CloseBank();
  ExpectPortable(bank.bankPath());
}

TEST_F(CipherFormatTest, OnSqlCipher3ABankOrBackupInSqlCipher4sDefaultsIsRefusedPlainlyAndLeftAsItIs) {
  if (LinkedIsSqlCipher4()) GTEST_SKIP() << "the linked SQLCipher " << qPrintable(LinkedCipherVersion()) << " reads both formats";
  const QString bank = fourthVersionBank();
  {
    Bank dm(programDir.path(), nullptr, bank);
    EXPECT_FALSE(dm.connected());
    // The failure is classified as UnreadableFormat, and the message must contain each listed
    // phrase, including the file name.
    EXPECT_EQ(dm.openFailure(), Bank::OpenFailure::UnreadableFormat);
    const QString problem = dm.connectionProblem();
    for (const char* told : {"SQLCipher 4", "Debian 13", "没有改动", "bank.db"})
      EXPECT_TRUE(problem.contains(QString::fromUtf8(told))) << told << ": " << qPrintable(problem);
  }
  EXPECT_EQ(ReadTestFile(bank), fixtureBytes);
  // No file appears beside the bank, hidden ones included, so nothing was kept aside or converted.
  const QStringList left = QDir(programDir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(left, QStringList{QStringLiteral("bank.db")});

  // Given as a backup, the same file is refused by CheckBackup with a message naming SQLCipher 4,
  // and a restore from it fails without changing it.
  const BackupOutcome checked = CheckBackup(bank);
  EXPECT_FALSE(checked.ok());
  EXPECT_TRUE(checked.error.contains(QStringLiteral("SQLCipher 4"))) << qPrintable(checked.error);
  FixtureBank live;
  auto dm = live.open();
  EXPECT_FALSE(RestoreBank(*dm, bank).ok());
  EXPECT_EQ(ReadTestFile(bank), fixtureBytes);
}
