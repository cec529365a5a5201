#include "store/bank_backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bank_snapshot.h"
#include "fixture_bank.h"
#include "test_files.h"
#include "toolkit/clock.h"

namespace {

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

class BankBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    previousAutoFolder = AutoBackupFolder();
    SetAutoBackupFolder(autoFolder.path());
    dm = bank.open();
    ASSERT_TRUE(dm->connected()) << qPrintable(dm->connectionError());
  }
  void TearDown() override {
    SetAutoBackupFolder(previousAutoFolder);
    AppClock::useSystem();
  }

  QString backupPath(const QString& name) const { return QDir(files.path()).filePath(name); }
  // A backup of the bank as it is now.
  QString backUp(const QString& name) {
    const QString path = backupPath(name);
    const BackupOutcome outcome = BackupBank(dm->ADOCn1, path);
    EXPECT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    return path;
  }
  // An answer judged wrong in chapter 010203: counters in three tables move.
  void makeProgress() {
    dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 2);
    dm->RecordDayAnswer(2, 2, 2);
  }
  qint64 chapterAnswers() {
    dm->Cn1Table_kmmc.open();
    EXPECT_TRUE(dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("010203")));
    return dm->Cn1Table_kmmc.integer(QStringLiteral("D1"));
  }

  FixtureBank bank;
  QTemporaryDir files;
  QTemporaryDir autoFolder;
  QString previousAutoFolder;
  std::unique_ptr<TDM1> dm;
};

}  // namespace

TEST_F(BankBackupTest, RestoringABackupUndoesLaterProgressAndKeepsEverythingElse) {
  const auto before = BankSnapshot(dm->ADOCn1);
  const qint64 answersBefore = chapterAnswers();
  const QString backup = backUp(QStringLiteral("备份.qvbak"));

  // The copy is one encrypted file under the chosen name, nothing else beside it.
  EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("备份.qvbak")});
  EXPECT_FALSE(ReadTestFile(backup).startsWith("SQLite format 3"));
  EXPECT_EQ(QFile::permissions(backup), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_TRUE(CheckBackup(backup).ok());

  makeProgress();
  const auto progressed = BankSnapshot(dm->ADOCn1);
  ASSERT_NE(progressed, before);
  ASSERT_EQ(chapterAnswers(), answersBefore + 1);

  const BackupOutcome restored = RestoreBank(*dm, backup);
  ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
  EXPECT_EQ(BankSnapshot(dm->ADOCn1), before);
  // The handle the menu had open reads the restored rows, and counting goes on there.
  EXPECT_TRUE(dm->Cn1Table_kmmc.active());
  EXPECT_EQ(chapterAnswers(), answersBefore);
  makeProgress();
  EXPECT_EQ(chapterAnswers(), answersBefore + 1);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));

  // What the restore replaced was put aside first, and brings the progress back.
  const QList<AutoBackup> aside = ListAutoBackups(autoFolder.path());
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(aside.first().kind, AutoBackupKind::BeforeRestore);
  ASSERT_TRUE(RestoreBank(*dm, aside.first().path).ok());
  EXPECT_EQ(BankSnapshot(dm->ADOCn1), progressed);
}

TEST_F(BankBackupTest, BacksUpWhileASecondConnectionReadsAndReplacesAnOlderFileWhole) {
  Database reader;
  ASSERT_TRUE(reader.openReadOnly(bank.bankPath(), BankKey()));
  reader.begin();
  const auto seen = BankSnapshot(reader);  // the reader now holds its snapshot open
  const QString backup = backUp(QStringLiteral("a.qvbak"));
  reader.commit();

  makeProgress();
  ASSERT_TRUE(BackupBank(dm->ADOCn1, backup).ok());
  EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("a.qvbak")});
  Database copy;
  ASSERT_TRUE(copy.openReadOnly(backup, BankKey()));
  EXPECT_EQ(BankSnapshot(copy), BankSnapshot(dm->ADOCn1));
  EXPECT_NE(BankSnapshot(copy), seen);
}

TEST_F(BankBackupTest, RefusesWhatIsNoWholeBackupAndLeavesTheBankAsItWas) {
  const QString good = backUp(QStringLiteral("good.qvbak"));
  const QByteArray goodBytes = ReadTestFile(good);
  const struct {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* message;
  } cases[] = {
      {"missing file", [](const QString&) {}, "找不到备份文件"},
      {"empty file", [](const QString& path) { WriteTestFile(path, {}); }, "是空文件"},
      {"plain database",
       [](const QString& path) {
         Database db;
         ASSERT_TRUE(db.create(path, {}));
         db.exec(QStringLiteral("create table tab_kmmc (C1 text)"));
       },
       "是未加密的数据库"},
      {"another key",
       [](const QString& path) {
         Database db;
         ASSERT_TRUE(db.create(path, "another key"));
         db.exec(QStringLiteral("create table tab_kmmc (C1 text)"));
       },
       "不是本软件的题库备份，或已损坏"},
      {"random bytes",
       [](const QString& path) {
         QByteArray bytes(8192, '\0');
         QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
         WriteTestFile(path, bytes);
       },
       "不是本软件的题库备份，或已损坏"},
      {"truncated backup", [&](const QString& path) { WriteTestFile(path, goodBytes.left(goodBytes.size() / 2)); },
       "不能用于恢复"},
      {"bank key without the bank's tables",
       [](const QString& path) {
         Database db;
         ASSERT_TRUE(db.create(path, BankKey()));
         db.exec(QStringLiteral("create table tab_sj (sjbs text, cpbs text)"));
       },
       "缺少数据表"},
      {"index that does not match its table",
       [&](const QString& path) {
         WriteTestFile(path, goodBytes);
         Database db;
         ASSERT_TRUE(db.open(path, BankKey()));
         db.exec(QStringLiteral("pragma writable_schema=1"));
         db.exec(QStringLiteral("update sqlite_master set sql=? where name=?"),
                 {QStringLiteral("create index ix_kmmc_bh on tab_kmmc (C1)"), QStringLiteral("ix_kmmc_bh")});
         db.exec(QStringLiteral("pragma writable_schema=0"));
         db.exec(QStringLiteral("pragma journal_mode=delete"));
       },
       "完整性检查未通过"},
  };
  makeProgress();
  const auto live = BankSnapshot(dm->ADOCn1);
  for (const auto& c : cases) {
    const QString path = backupPath(QStringLiteral("case.qvbak"));
    QFile::remove(path);
    c.make(path);
    const BackupOutcome checked = CheckBackup(path);
    EXPECT_TRUE(checked.error.contains(QString::fromUtf8(c.message))) << c.name << ": " << qPrintable(checked.error);
    const BackupOutcome restored = RestoreBank(*dm, path);
    EXPECT_EQ(restored.error, checked.error) << c.name;
    EXPECT_EQ(BankSnapshot(dm->ADOCn1), live) << c.name;
    EXPECT_TRUE(FilesIn(autoFolder.path()).isEmpty()) << c.name;  // refused before anything was written
  }
  EXPECT_EQ(ReadTestFile(good), goodBytes);
  // The bank in use cannot restore itself.
  EXPECT_FALSE(RestoreBank(*dm, bank.bankPath()).ok());
  EXPECT_EQ(BankSnapshot(dm->ADOCn1), live);
}

TEST_F(BankBackupTest, ATargetThatCannotTakeTheFileGetsAMessageAndNoFile) {
  WriteTestFile(backupPath(QStringLiteral("plain.txt")), "text");
  const struct {
    const char* name;
    QString target;
    const char* message;
  } cases[] = {
      {"missing folder", backupPath(QStringLiteral("nowhere/a.qvbak")), "不存在"},
      {"a file for a folder", backupPath(QStringLiteral("plain.txt/a.qvbak")), "不存在"},
      {"a folder for a file", files.path(), "文件名"},
      {"no name", QString(), "文件名"},
      {"a folder nobody can write in", QStringLiteral("/proc/quorvane-backup.qvbak"), "无法写入"},
      {"the bank in use", bank.bankPath(), "正在使用的题库"},
  };
  const QByteArray bankBytes = ReadTestFile(bank.bankPath());
  for (const auto& c : cases) {
    const BackupOutcome outcome = BackupBank(dm->ADOCn1, c.target);
    EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.message))) << c.name << ": " << qPrintable(outcome.error);
    EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("plain.txt")}) << c.name;
  }
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/quorvane-backup.qvbak")));
  EXPECT_EQ(ReadTestFile(bank.bankPath()), bankBytes);
  EXPECT_TRUE(dm->ADOCn1.isOpen());
}

TEST_F(BankBackupTest, AutomaticBackupsKeepTheNewestFiveAndLeaveOtherFilesAlone) {
  const QStringList others = {QStringLiteral("bank-2026.qvbak"), QStringLiteral("mine.qvbak"),
                              QStringLiteral("notes.txt")};
  for (const QString& name : others) WriteTestFile(QDir(autoFolder.path()).filePath(name), "learner's own");
  QStringList made;
  for (int i = 0; i < 7; ++i) {
    AppClock::advance(3600);
    const AutoBackupKind kind = i == 3 ? AutoBackupKind::BeforeRestore : AutoBackupKind::OnQuit;
    ASSERT_TRUE(WriteAutoBackup(dm->ADOCn1, autoFolder.path(), kind).ok());
    made.prepend(AppClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  }
  const QList<AutoBackup> kept = ListAutoBackups(autoFolder.path());
  ASSERT_EQ(kept.size(), kKeptAutoBackups);
  for (int i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(QFileInfo(kept[i].path).fileName().contains(made[i])) << qPrintable(kept[i].path);
    EXPECT_EQ(kept[i].made, QDateTime::fromString(made[i], QStringLiteral("yyyyMMdd-HHmmss")));
    EXPECT_GT(kept[i].size, 0);
    EXPECT_TRUE(CheckBackup(kept[i].path).ok());
  }
  EXPECT_EQ(kept[3].kind, AutoBackupKind::BeforeRestore);
  EXPECT_EQ(FilesIn(autoFolder.path()).size(), kKeptAutoBackups + others.size());
  for (const QString& name : others)
    EXPECT_EQ(ReadTestFile(QDir(autoFolder.path()).filePath(name)), "learner's own") << qPrintable(name);
}

TEST_F(BankBackupTest, QuittingBacksUpIntoTheUserFolderAndNeverFails) {
  BackUpOnQuit(*dm);
  const QList<AutoBackup> made = ListAutoBackups(autoFolder.path());
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(made.first().kind, AutoBackupKind::OnQuit);
  EXPECT_EQ(QFileInfo(made.first().path).fileName(), QStringLiteral("bank-20261213-100000.qvbak"));

  // A folder that cannot be made, and a closed bank: nothing, and no exception.
  const QString blocked = QDir(files.path()).filePath(QStringLiteral("blocked"));
  WriteTestFile(blocked, "a file where the folder should be");
  SetAutoBackupFolder(blocked + QStringLiteral("/backup"));
  EXPECT_NO_THROW(BackUpOnQuit(*dm));
  dm->CloseBank();
  EXPECT_NO_THROW(BackUpOnQuit(*dm));
  EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("blocked")});
  EXPECT_EQ(SuggestedBackupName(), QStringLiteral("题库备份-20261213.qvbak"));
}
