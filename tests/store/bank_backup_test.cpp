#include "store/bank_backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "bank_snapshot.h"
#include "damaged_search_index.h"
#include "fixture_bank.h"
#include "test_files.h"
#include "store/schema.h"
#include "store/search_index.h"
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
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(BankBackupTest, RestoringABackupUndoesLaterProgressAndKeepsEverythingElse) {
  const auto before = BankDataSnapshot(dm->ADOCn1);
  const qint64 answersBefore = chapterAnswers();
  const QString backup = backUp(QStringLiteral("备份.qvbak"));

  // The copy is one encrypted file under the chosen name, nothing else beside it.
  EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("备份.qvbak")});
  EXPECT_FALSE(ReadTestFile(backup).startsWith("SQLite format 3"));
  EXPECT_EQ(QFile::permissions(backup), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_TRUE(CheckBackup(backup).ok());

  makeProgress();
  const auto progressed = BankDataSnapshot(dm->ADOCn1);
  ASSERT_NE(progressed, before);
  ASSERT_EQ(chapterAnswers(), answersBefore + 1);

  const BackupOutcome restored = RestoreBank(*dm, backup);
  ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
  EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), before);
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
  EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), progressed);
}

// Newer engines report a damaged word index in integrity_check; the restore makes the
// index again from the texts, so such a backup restores on every system.
TEST_F(BankBackupTest, ABackupWhoseSearchIndexAloneIsDamagedRestoresWithTheIndexMadeAgain) {
  const auto before = BankDataSnapshot(dm->ADOCn1);
  const QString backup = backUp(QStringLiteral("index-damaged.qvbak"));
  {
    Database file;
    ASSERT_TRUE(file.open(backup, BankKey()));
    DamageSearchIndex(file);
    file.exec(QStringLiteral("pragma journal_mode=delete"));
  }
  EXPECT_TRUE(CheckBackup(backup).ok()) << qPrintable(CheckBackup(backup).error);
  makeProgress();
  const BackupOutcome restored = RestoreBank(*dm, backup);
  ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
  EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), before);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
  const SearchResult found = SearchBank(dm->ADOCn1, QStringLiteral("题干"), SearchKind::Question);
  EXPECT_FALSE(found.indexRebuilt);
  EXPECT_FALSE(found.hits.isEmpty());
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

TEST_F(BankBackupTest, AutomaticBackupsKeepTheNewestFiveTheLastCopyBeforeARestoreAndOtherFiles) {
  const QStringList others = {QStringLiteral("bank-2026.qvbak"), QStringLiteral("mine.qvbak"),
                              QStringLiteral("notes.txt")};
  for (const QString& name : others) WriteTestFile(QDir(autoFolder.path()).filePath(name), "learner's own");
  // Two restores long ago, then more quits than are kept.
  QStringList made;
  for (int i = 0; i < 8; ++i) {
    AppClock::advance(3600);
    const AutoBackupKind kind = i < 2 ? AutoBackupKind::BeforeRestore : AutoBackupKind::OnQuit;
    ASSERT_TRUE(WriteAutoBackup(dm->ADOCn1, autoFolder.path(), kind).ok());
    made.prepend(AppClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  }
  made.removeAt(7);  // the older copy before a restore goes; the newest stays
  made.erase(made.begin() + kKeptAutoBackups, made.begin() + 6);
  const QList<AutoBackup> kept = ListAutoBackups(autoFolder.path());
  ASSERT_EQ(kept.size(), kKeptAutoBackups + 1);
  for (int i = 0; i < kept.size(); ++i) {
    EXPECT_TRUE(QFileInfo(kept[i].path).fileName().contains(made[i])) << qPrintable(kept[i].path);
    EXPECT_EQ(kept[i].made, QDateTime::fromString(made[i], QStringLiteral("yyyyMMdd-HHmmss")));
    EXPECT_GT(kept[i].size, 0);
    EXPECT_TRUE(CheckBackup(kept[i].path).ok());
  }
  EXPECT_EQ(kept.last().kind, AutoBackupKind::BeforeRestore);
  EXPECT_EQ(FilesIn(autoFolder.path()).size(), kKeptAutoBackups + 1 + others.size());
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

namespace {

// A backup as someone could craft it with the program's key: the good backup, changed.
void Craft(const QString& path, const QByteArray& goodBytes, const QStringList& statements) {
  WriteTestFile(path, goodBytes);
  Database db;
  ASSERT_TRUE(db.open(path, BankKey()));
  for (const QString& statement : statements) db.exec(statement);
  db.exec(QStringLiteral("pragma journal_mode=delete"));
}

QStringList ObjectNames(Database& db, const QString& type) {
  QStringList names;
  for (const QVariantList& row :
       db.select(QStringLiteral("select name from sqlite_master where type=? order by name"), {type}).rows)
    names.append(row.first().toString());
  return names;
}

// tab_answ as earlier versions made it: without csbs, xx and ecount.
const QStringList kOlderQuestionTable = {
    QStringLiteral("create table old_answ as select A1, A2, A2_1, K3, K4, K5, K6, K7, K8, K9, K10, K11, K12, A10, "
                   "A13, A14, E1, E2, E2_1, E3, E4, F1 from tab_answ"),
    QStringLiteral("drop table tab_answ"), QStringLiteral("alter table old_answ rename to tab_answ"),
    QStringLiteral("drop table tab_review"), QStringLiteral("drop table tab_zf")};

}  // namespace

TEST_F(BankBackupTest, AHostileBackupIsRefusedOrRestoredWithoutItsCodeAndTheProgramStillStarts) {
  const QString good = backUp(QStringLiteral("good.qvbak"));
  const QByteArray goodBytes = ReadTestFile(good);
  const auto goodRows = BankDataSnapshot(dm->ADOCn1);
  const QStringList ownTriggers = ObjectNames(dm->ADOCn1, QStringLiteral("trigger"));
  const QStringList ownIndexes = ObjectNames(dm->ADOCn1, QStringLiteral("index"));
  const struct {
    const char* name;
    QStringList statements;
    const char* refusal;  // empty: restored, without what the file added
  } cases[] = {
      {"a trigger that deletes everything on the next answer",
       {QStringLiteral("create trigger wipe after update on tab_answ begin delete from tab_answ; "
                       "delete from tab_rz; delete from tab_cj; end")},
       ""},
      {"a trigger that rewrites every key",
       {QStringLiteral("create trigger rekey after update on tab_answ begin update tab_answ set A2='X'; end")},
       ""},
      {"one of the program's triggers with another body",
       {QStringLiteral("drop trigger tr_find_answ_note"),
        QStringLiteral("create trigger tr_find_answ_note after update on tab_answ begin delete from tab_kmmc; end")},
       ""},
      {"an index that refuses the program's writes",
       {QStringLiteral("create unique index ix_refuse on tab_kmmc (D1) where D1 > 0")}, ""},
      {"a check that refuses every counted answer",
       {QStringLiteral("create table k2 (bh INTEGER, C1 TEXT NOT NULL UNIQUE, C1_1 TEXT, C2 TEXT, C3 INTEGER, "
                       "C4 INTEGER, C6 TEXT, C7 TEXT, D1 INTEGER CHECK (D1 = 0), D2 INTEGER, jx BLOB)"),
        QStringLiteral("insert into k2 select * from tab_kmmc"), QStringLiteral("drop table tab_kmmc"),
        QStringLiteral("alter table k2 rename to tab_kmmc")},
       ""},
      {"an extra view", {QStringLiteral("create view peek as select * from tab_answ")}, ""},
      {"an older schema", kOlderQuestionTable, ""},
      {"a view in place of tab_fgmc",
       {QStringLiteral("drop table tab_fgmc"), QStringLiteral("create view tab_fgmc as select * from tab_rule")},
       "tab_fgmc 不是普通的数据表"},
      {"a view in place of tab_review",
       {QStringLiteral("drop table tab_review"), QStringLiteral("create view tab_review as select * from tab_zf")},
       "tab_review 不是普通的数据表"},
      {"no tab_rule", {QStringLiteral("drop table tab_rule")}, "缺少数据表 tab_rule"},
      {"a question table without its key column",
       {QStringLiteral("create table a2 as select A2, A10 from tab_answ"), QStringLiteral("drop table tab_answ"),
        QStringLiteral("alter table a2 rename to tab_answ")},
       "数据表 tab_answ 缺少列 A1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeProgress();
    const auto live = BankDataSnapshot(dm->ADOCn1);
    const QString path = backupPath(QStringLiteral("crafted.qvbak"));
    QFile::remove(path);
    Craft(path, goodBytes, c.statements);
    const BackupOutcome restored = RestoreBank(*dm, path);
    if (*c.refusal) {
      EXPECT_TRUE(restored.error.contains(QString::fromUtf8(c.refusal))) << qPrintable(restored.error);
      EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), live);
    } else {
      ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
      // An older backup's rows come back with the later columns empty.
      if (c.statements != kOlderQuestionTable) { EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), goodRows); }
      // Answering and counting work, and nothing but the program's own code ran.
      dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2='B', E3=1 where A10='010203'"));
      makeProgress();
      EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ where A2='B'")).toInt(), 3);
      EXPECT_EQ(ObjectNames(dm->ADOCn1, QStringLiteral("trigger")), ownTriggers);
      EXPECT_EQ(ObjectNames(dm->ADOCn1, QStringLiteral("index")), ownIndexes);
      EXPECT_TRUE(ObjectNames(dm->ADOCn1, QStringLiteral("view")).isEmpty());
      EXPECT_EQ(SearchBank(dm->ADOCn1, QStringLiteral("题干"), SearchKind::Question).hits.size(), 3);
    }
    // The program starts on the bank as it is now.
    dm.reset();
    dm = bank.open();
    ASSERT_TRUE(dm->connected()) << qPrintable(dm->connectionProblem());
    ASSERT_TRUE(RestoreBank(*dm, good).ok());
  }
}

// Each archived paper keeps its questions in a table of its own: a restore brings the
// papers back with their archive rows, and takes only plain tables under the names the
// program gives them.
TEST_F(BankBackupTest, ARestoreBringsBackTheArchivedPapersAndNothingDressedAsOne) {
  Database& db = dm->ADOCn1;
  db.exec(PaperTableStatement(QStringLiteral("tab_exam1")));
  db.exec(QStringLiteral("insert into tab_exam1 (A1, A2, E2, E3) values ('0102031100000101', 'A', 'B', 1)"));
  db.exec(QStringLiteral("insert into tab_cj (A1, A3, A3_1, A6) values ('tab_exam1', '模拟试卷一', 1, 72)"));
  const QString good = backUp(QStringLiteral("papers.qvbak"));
  const QString crafted = backupPath(QStringLiteral("crafted.qvbak"));
  Craft(crafted, ReadTestFile(good),
        {QStringLiteral("create view tab_exam7 as select * from tab_answ"),
         QStringLiteral("create virtual table tab_exam8 using fts4(A1)"),
         QStringLiteral("create table tab_exam9x (A1 TEXT)")});
  for (const QString& backup : {good, crafted}) {
    SCOPED_TRACE(qPrintable(backup));
    db.exec(QStringLiteral("drop table tab_exam1"));
    db.exec(QStringLiteral("delete from tab_cj"));
    const BackupOutcome restored = RestoreBank(*dm, backup);
    ASSERT_TRUE(restored.ok()) << qPrintable(restored.error);
    EXPECT_EQ(db.scalar(QStringLiteral("select E2 from tab_exam1 where A1='0102031100000101'")).toString(),
              QStringLiteral("B"));
    EXPECT_EQ(db.scalar(QStringLiteral("select A6 from tab_cj where A1='tab_exam1'")).toInt(), 72);
    EXPECT_EQ(ObjectNames(db, QStringLiteral("view")), QStringList{});
    for (const char* dressed : {"tab_exam7", "tab_exam8", "tab_exam9x"})
      EXPECT_FALSE(db.tableExists(QString::fromLatin1(dressed))) << dressed;
  }
}

TEST_F(BankBackupTest, OpeningABankDropsCodeNoVersionMadeAndAddsWhatOlderVersionsLack) {
  const auto rows = BankDataSnapshot(dm->ADOCn1);
  const QStringList ownTriggers = ObjectNames(dm->ADOCn1, QStringLiteral("trigger"));
  for (QString statement : kOlderQuestionTable) dm->ADOCn1.exec(statement);
  dm->ADOCn1.exec(QStringLiteral("create trigger wipe after update on tab_answ begin delete from tab_answ; end"));
  dm->ADOCn1.exec(QStringLiteral("create view peek as select * from tab_answ"));
  dm->ADOCn1.exec(QStringLiteral("drop trigger tr_find_exer_update"));
  dm.reset();
  dm = bank.open();
  ASSERT_TRUE(dm->connected()) << qPrintable(dm->connectionProblem());
  EXPECT_EQ(ObjectNames(dm->ADOCn1, QStringLiteral("trigger")), ownTriggers);
  EXPECT_TRUE(ObjectNames(dm->ADOCn1, QStringLiteral("view")).isEmpty());
  for (const char* column : {"csbs", "xx", "ecount"})
    EXPECT_TRUE(dm->ADOCn1.columnNames(QStringLiteral("tab_answ")).contains(QLatin1String(column))) << column;
  EXPECT_TRUE(dm->ADOCn1.tableExists(QStringLiteral("tab_review")));
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2='B'"));
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ")).toInt(), 3);
  EXPECT_NE(BankDataSnapshot(dm->ADOCn1), rows);  // the answers just given, nothing lost
}

TEST_F(BankBackupTest, ABankThatCannotBeUsedSaysWhyInsteadOfStopping) {
  const struct {
    const char* name;
    QStringList statements;
    const char* problem;
  } cases[] = {
      {"a view in place of tab_fgmc",
       {QStringLiteral("drop table tab_fgmc"), QStringLiteral("create view tab_fgmc as select * from tab_rule")},
       "tab_fgmc 不是普通的数据表"},
      {"no tab_rule", {QStringLiteral("drop table tab_rule")}, "缺少数据表 tab_rule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureBank broken;
    {
      auto module = broken.open();
      for (const QString& statement : c.statements) module->ADOCn1.exec(statement);
    }
    std::unique_ptr<Bank> module;
    ASSERT_NO_THROW(module = broken.open());
    EXPECT_FALSE(module->connected());
    EXPECT_TRUE(module->connectionProblem().contains(QString::fromUtf8(c.problem)))
        << qPrintable(module->connectionProblem());
    EXPECT_FALSE(module->ADOCn1.isOpen());
  }
}

TEST_F(BankBackupTest, ACutOffCopyIsTheLearnersAloneAndTheNextBackupRemovesIt) {
  // What a kill leaves: this version's and earlier versions' names, with side files.
  const QStringList leftovers = {QStringLiteral("备份.qvbak.0a1b2c3d.part"), QStringLiteral("备份.qvbak.0a1b2c3d.part-wal"),
                                 QStringLiteral("bank-20261212-090000.qvbak.1234abcd.qvpart"),
                                 QStringLiteral("bank-20261212-090000.qvbak.1234abcd.qvpart-shm"),
                                 QStringLiteral("restore.deadbeef.qvpart")};
  const QStringList others = {QStringLiteral("film.mkv.part"), QStringLiteral("notes.qvpart.txt"),
                              QStringLiteral("mine.qvbak")};
  for (const QString& name : leftovers + others) WriteTestFile(QDir(autoFolder.path()).filePath(name), "x");
  BackUpOnQuit(*dm);
  QStringList expected = others;
  expected.append(ListAutoBackups(autoFolder.path()).first().path.section(QLatin1Char('/'), -1));
  expected.sort();
  EXPECT_EQ(FilesIn(autoFolder.path()), expected);

  // Every database file the program makes is the learner's alone from its first byte,
  // and the engine's side files take its mode.
  const QString made = backupPath(QStringLiteral("made.qvbak"));
  Database copy;
  ASSERT_TRUE(copy.create(made, BankKey()));
  copy.exec(QStringLiteral("create table t (a)"));
  for (const QString& file : {made, made + QStringLiteral("-wal"), made + QStringLiteral("-shm")})
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions()) << qPrintable(file);
}
