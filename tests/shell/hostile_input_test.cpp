/*
 * Feeds the program malformed stored values, unreadable filters, non-bank files, banks in another
 * cipher format and banks missing a table. Each test checks what the program says and what it
 * leaves on disk. said() runs the input under a responder and collects each message shown plus the
 * first part of any thrown error. BankContent hashes every row, so a test can confirm that a
 * refused input left the bank unchanged. BankWithAutoBackup puts one automatic backup in a
 * temporary folder for as long as it exists and restores the previous folder afterwards.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "practice/chapter_browser.h"
#include "practice/practice_screen.h"
#include "fixture_bank.h"
#include "practice_fixture.h"
#include "program_files.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "store/bank_backup.h"
#include "store/cipher_format.h"
#include "store/codes.h"
#include "store/dataset.h"
#include "store/sql_database.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

// Everything the bank holds, row by row: what a refused input must leave as it was.
QByteArray BankContent(Database& db) {
  // Each value is followed by a 0x1f separator, so the row ("ab","c") hashes differently from
  // ("a","bc").
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QString& table : db.tableNames())
    for (const QVariantList& row : db.select(QStringLiteral("select * from ") + QuoteSqlIdentifier(table)).rows)
      for (const QVariant& value : row) hash.addData(value.toString().toUtf8() + '\x1f');
  // A digest of every table, row and value in the order the database returns them.
  return hash.result();
}

// Returns an empty array when the file cannot be opened, the same as for an empty file.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fixture bank with an automatic backup of it waiting in a folder of its own, for
// as long as it lives.
struct BankWithAutoBackup {
  // The members are built before this body runs, so previousFolder already holds the folder that
  // was set before this object pointed it at backups.
  BankWithAutoBackup() {
    SetAutoBackupFolder(backups.path());
    const auto dm = bank.open();
    // Writes one on-quit backup of the freshly opened fixture bank into the temporary folder.
    EXPECT_TRUE(WriteAutoBackup(dm->ADOCn1, backups.path(), AutoBackupKind::OnQuit).ok());
  }
  // Restores the folder that was set before this object existed.
  ~BankWithAutoBackup() { SetAutoBackupFolder(previousFolder); }
  // Not copyable, so the folder is restored only once.
  BankWithAutoBackup(const BankWithAutoBackup&) = delete;
  BankWithAutoBackup& operator=(const BankWithAutoBackup&) = delete;

  FixtureBank bank;
  QTemporaryDir backups;
  // Initialised in declaration order, after bank and backups but before the constructor body
  // changes the folder.
  const QString previousFolder = AutoBackupFolder();
};

// What the program said: each message shown, or the error a call threw.
class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixed date is the one tab_rz rows are stamped with by storeStudyTime.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    AppState::screenMode = QStringLiteral("1024");
    dm = bank.open();
    dm->OpenTypeTable(1);
  }
  void TearDown() override { AppClock::useSystem(); }

  // The responder answers every question with 3; thrown texts come first, then the messages shown,
  // in the order they were asked.
  QStringList said(const std::function<void()>& feed) {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
    QStringList texts;
    try {
      feed();
    } catch (const std::exception& e) {
      // Keeps only the text before the first colon, so the expected value does not depend on the
      // detail that follows it.
      texts << QStringLiteral("threw: ") + QString::fromUtf8(e.what()).section(QLatin1Char(':'), 0, 0);
    }
    for (const auto& q : responder.asked()) texts << q.text;
    return texts;
  }

  // A practice session on chapter 010203 opened and closed with 关闭.
  void practiseAndClose() {
    // New questions of chapter 010203.
    AppState::practiceSql = ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203"));
    PracticeScreen screen(*dm, nullptr);
    ASSERT_TRUE(screen.OpenPracticeSet());
    screen.show();
    // Closing by the button triggers the study-time log write, which reads the time already stored
    // in tab_rz.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
  }

  void storeStudyTime(const QString& time) {
    // Adds a log row for today with the given D1 text and zeroes elsewhere.
    dm->ADOCn1.exec(QStringLiteral("insert into tab_rz (A1,A2,A3,A4,B1,B2,D1) values (?,0,0,'0.00',0,0,?)"),
                    {BankDateValue(AppClock::today()), time});
  }

  void filter(const QString& text) {
    // A local dataset, closed and destroyed when this function returns.
    Dataset set(&dm->ADOCn1, QStringLiteral("hostile"));
    set.setSql(QStringLiteral("select * from tab_answ"));
    set.open();
    set.setFilter(text);
    // The filter text is applied when filtering is switched on, so an unreadable filter throws
    // here.
    set.setFiltered(true);
  }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(HostileInputTest, IsRefusedWithItsMessageAndTheBankStaysAsItWas) {
  const QString notRecorded = QStringLiteral("本次学习时间未能记入学习日志：题库暂时无法使用，请稍后再试！");
  const QString unreadableFilter = QStringLiteral("threw: cannot read filter");
  const struct {
    const char* input;
    std::function<void()> prepare;
    std::function<void()> feed;
    QStringList expected;
  } cases[] = {
      {"a stored study time too large to count", [&] { storeStudyTime(QStringLiteral("99999999999999999:00:00")); },
       [&] { practiseAndClose(); }, {notRecorded}},
      {"a stored study time with letters", [&] { storeStudyTime(QStringLiteral("12:ab:00")); },
       [&] { practiseAndClose(); }, {notRecorded}},
      {"a filter with an operator it does not know", {}, [&] { filter(QStringLiteral("A13-a1")); },
       {unreadableFilter}},
      {"a filter nested ten thousand deep", {},
       [&] { filter(QString(10000, QLatin1Char('(')) + QStringLiteral("A13=1") + QString(10000, QLatin1Char(')'))); },
       {unreadableFilter}},
      {"a filter negated ten thousand times", {},
       [&] { filter(QStringLiteral("not ").repeated(10000) + QStringLiteral("A13=1")); }, {unreadableFilter}},
      {"a text in a statement that reads like a file clause", {},
       [&] {
         // Quoted text that looks like a clause must stay plain text; no row in tab_kmmc matches
         // it, so the count is 0.
         EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_kmmc where C1='from X in ' or C1='y'"))
                       .toInt(),
                   0);
       },
       {}},
  };
  // Six cases; each one is checked for what is said and for an unchanged bank.
  for (const auto& c : cases) {
    // The stored time is inserted before the snapshot, so the comparison covers only what feed
    // changes.
    if (c.prepare) c.prepare();
    const QByteArray before = BankContent(dm->ADOCn1);
    EXPECT_EQ(said(c.feed), c.expected) << c.input;
    EXPECT_EQ(BankContent(dm->ADOCn1), before) << c.input;
    // Clears the stored log row, so the next case starts without this case's row.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_rz"));
  }
}

// A zero-length file and 8192 identical bytes must both be refused without anything being written
// to them.
TEST_F(HostileInputTest, ABankFileThatIsNoBankIsRefusedAndLeftAlone) {
  const struct {
    const char* input;
    QByteArray bytes;
  } cases[] = {
      {"an empty file", QByteArray("")},
      {"junk", QByteArray(8192, '\x5a')},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    // Creates the data folder before the bank file is written under the temporary folder.
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    const QString path = dir.filePath(BankRelativePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    std::unique_ptr<Bank> connected;
    // No automatic backup to offer: the refusal alone.
    const QTemporaryDir noBackups;
    const QString previousFolder = AutoBackupFolder();
    // Points the backup folder at an empty directory, so the only message can be the refusal.
    SetAutoBackupFolder(noBackups.path());
    const QStringList told = said([&] { connected = ConnectBank(dir.path()); });
    // Restored before the assertions, so a failing ASSERT cannot leave the folder switched.
    SetAutoBackupFolder(previousFolder);
    ASSERT_EQ(told.size(), 1) << c.input;
    EXPECT_EQ(told.first(), QStringLiteral("无法连接数据库！\n题库文件已损坏，或不是本软件的题库。")) << c.input;
    EXPECT_FALSE(connected) << c.input;
    // The file's bytes must be exactly those written: no repair and no truncation.
    EXPECT_EQ(FileBytes(path), c.bytes) << c.input;
  }
}

TEST(BankKeySetting, NoProgramStartedAfterwardsInheritsIt) {
  // The key is set in this process's environment, and BankKey must still return it afterwards.
  const QByteArray key = BankKey();
  qputenv("QUORVANE_BANK_KEY", key);
  EXPECT_EQ(BankKey(), key);
  QProcess child;
  // env with no arguments prints the child's environment, which must not include the variable; the
  // wait is capped at 10 seconds.
  child.start(QStringLiteral("/usr/bin/env"), {});
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_FALSE(child.readAllStandardOutput().contains("QUORVANE_BANK_KEY"));
}

// A bank another program wrote on Debian 13, in SQLCipher 4's own defaults, while an
// automatic backup of an older bank waits.
TEST(BankInSqlCipher4DefaultsAtStart, IsConvertedWhereTheLibraryReadsItElseRefusedPlainlyWithoutARestoreOffer) {
  // An automatic backup is present, so any restore offer would have a backup to name.
  const BankWithAutoBackup fixture;
  const FixtureBank& bank = fixture.bank;
  const QByteArray fourth = FileBytes(TestDataDir() + QStringLiteral("/formats/sqlcipher4-default.db"));
  ASSERT_FALSE(fourth.isEmpty());
  QFile file(bank.bankPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Overwrites the fixture bank with the SQLCipher 4 default-format file in full.
  ASSERT_EQ(file.write(fourth), fourth.size());
  file.close();
  QStringList told;
  // Records every message and answers each one with Ok.
  ModalResponder::setScript([&](const ModalResponder::Question& q) -> QVariant {
    told.append(q.text);
    return int(QMessageBox::Ok);
  });
  std::unique_ptr<Bank> dm;
  ASSERT_NO_THROW(dm = ConnectBank(bank.programDir()));
  ModalResponder::clearScript();
  // Exactly one message is allowed in either branch.
  ASSERT_EQ(told.size(), 1) << qPrintable(told.join(QLatin1Char('|')));
  EXPECT_FALSE(told.first().contains(QStringLiteral("自动备份"))) << qPrintable(told.first());
  EXPECT_FALSE(told.first().contains(QStringLiteral("无法连接数据库"))) << qPrintable(told.first());
  // A library of version 4 or later converts the bank and names the file it converted from; an
  // older library refuses, names SQLCipher 4 and leaves the file byte for byte as it was.
  if (LinkedCipherMajorVersion() >= 4) {
    ASSERT_TRUE(dm && dm->connected());
    EXPECT_TRUE(told.first().contains(QStringLiteral("已转换"))) << qPrintable(told.first());
    EXPECT_TRUE(told.first().contains(QDir::toNativeSeparators(dm->convertedFrom()))) << qPrintable(told.first());
  } else {
    EXPECT_FALSE(dm);
    EXPECT_TRUE(told.first().contains(QStringLiteral("SQLCipher 4"))) << qPrintable(told.first());
    EXPECT_EQ(FileBytes(bank.bankPath()), fourth);
  }
}

TEST(UnusableBankAtStart, TheNewestAutomaticBackupIsOfferedAndTheFileKeptAside) {
  // Two passes: the first declines the restore, the second accepts it.
  for (const bool agrees : {false, true}) {
    SCOPED_TRACE(agrees ? "restore" : "decline");
    const BankWithAutoBackup fixture;
    const FixtureBank& bank = fixture.bank;
    // Dropping tab_rule makes an otherwise valid bank unusable; its bytes are kept for comparison
    // later.
    bank.open()->ADOCn1.exec(QStringLiteral("drop table tab_rule"));
    const QByteArray broken = FileBytes(bank.bankPath());
    QStringList asked;
    ModalResponder::setScript([&](const ModalResponder::Question& q) -> QVariant {
      asked.append(q.text);
      // Only questions containing 是否 receive Yes or No; every other message is answered with Ok.
      return q.text.contains(QStringLiteral("是否")) ? QVariant(int(agrees ? QMessageBox::Yes : QMessageBox::No))
                                                     : QVariant(int(QMessageBox::Ok));
    });
    std::unique_ptr<Bank> dm;
    ASSERT_NO_THROW(dm = ConnectBank(bank.programDir()));
    ModalResponder::clearScript();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().contains(QStringLiteral("缺少数据表 tab_rule"))) << qPrintable(asked.first());
    EXPECT_TRUE(asked.first().contains(QStringLiteral("自动备份"))) << qPrintable(asked.first());
    const QStringList aside =
        QDir(bank.programDir() + QStringLiteral("data")).entryList({QStringLiteral("*.unusable-*")}, QDir::Files);
    // Declining leaves no bank, leaves the broken file untouched and sets nothing aside.
    if (!agrees) {
      EXPECT_FALSE(dm);
      EXPECT_EQ(FileBytes(bank.bankPath()), broken);
      EXPECT_TRUE(aside.isEmpty());
      continue;
    }
    ASSERT_TRUE(dm);
    EXPECT_TRUE(dm->connected());
    // After the restore, the dropped table exists again.
    EXPECT_TRUE(dm->ADOCn1.tableExists(QStringLiteral("tab_rule")));
    ASSERT_EQ(aside.size(), 1);
    // Exactly one file set aside, and it holds the broken bank's bytes unchanged.
    EXPECT_EQ(FileBytes(bank.programDir() + QStringLiteral("data/") + aside.first()), broken);
  }
}
