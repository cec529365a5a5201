#include "shell/bank_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "fixture_bank.h"
#include "store/bank_backup.h"
#include "toolkit/modal_responder.h"

namespace {

constexpr int kStartTimeout = 60000;  // a start under the sanitizers, two at a time

qint64 InodeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_ino) : -1;
}

// The processes the kernel lists as holding a flock lock on the file. Looking does
// not touch the file, so it cannot get in the way of a copy that is starting.
QList<qint64> FlockHolders(const QString& path) {
  const QString inode = QString::number(InodeOf(path));
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QList<qint64> holders;
  // "1: FLOCK  ADVISORY  WRITE 4242 fe:01:1234567 0 EOF"
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    const qsizetype kind = fields.indexOf("FLOCK");
    if (kind < 0 || fields.size() < kind + 5 || fields.contains("->")) continue;
    if (QString::fromLatin1(fields[kind + 4]).section(QLatin1Char(':'), 2) == inode)
      holders.append(fields[kind + 3].toLongLong());
  }
  return holders;
}

// The bank and the engine's side files a process has open.
QStringList BankFilesOpenIn(qint64 pid, const QString& bank) {
  const QString canonical = QFileInfo(bank).canonicalFilePath();
  QStringList open;
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::System))
    if (fd.symLinkTarget().startsWith(canonical)) open << fd.symLinkTarget();
  return open;
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList EngineSideFiles(const QString& bank) {
  QStringList found;
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    if (QFileInfo::exists(bank + QLatin1String(suffix))) found << bank + QLatin1String(suffix);
  return found;
}

// The files in the bank's folder, less the engine's side files.
QStringList FilesBesideBank(const QString& bank) {
  QStringList files = QDir(QFileInfo(bank).path()).entryList(QDir::Files | QDir::Hidden);
  files.removeIf([](const QString& name) {
    return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm")) ||
           name.endsWith(QLatin1String("-journal"));
  });
  return files;
}

// The real program started on a bank offscreen, as one learner: the account is its
// home folder (the single-instance test is per user); the machine's temporary folder,
// where the single-instance sockets live, is shared by every copy of one test.
class ProgramCopy {
 public:
  ProgramCopy(const QString& machine, const QString& learner, const QString& bank) {
    const QString home = machine + QStringLiteral("/home/") + learner;
    const QString runtime = machine + QStringLiteral("/run/") + learner;
    QDir().mkpath(home);
    QDir().mkpath(machine + QStringLiteral("/tmp"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
      env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), machine + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process_.setProcessEnvironment(env);
    process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane"),
                   {QStringLiteral("--bank"), bank});
    process_.waitForStarted(kStartTimeout);
  }
  ~ProgramCopy() {
    process_.kill();
    process_.waitForFinished(kStartTimeout);
  }

  qint64 pid() const { return process_.processId(); }
  bool running() const { return process_.state() == QProcess::Running; }
  QProcess& process() { return process_; }
  // What it wrote on standard error so far.
  QString said() {
    said_ += QString::fromUtf8(process_.readAllStandardError());
    return said_;
  }
  // Waits until it holds the bank, or has ended.
  bool holds(const QString& bank) {
    return QTest::qWaitFor([&] { return !running() || FlockHolders(bank).contains(pid()); }, kStartTimeout) &&
           FlockHolders(bank).contains(pid());
  }
  // Waits until it says the text, or has ended.
  bool says(const QString& text) {
    return QTest::qWaitFor([&] { return said().contains(text) || !running(); }, kStartTimeout) && said().contains(text);
  }

 private:
  QProcess process_;
  QString said_;
};

QString Absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

TEST(BankLock, ASecondCopyIsToldWithoutOpeningTheBankAndAKilledHolderFreesIt) {
  ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane")));
  FixtureBank bank;
  const QString path = Absolute(bank.bankPath());
  const QTemporaryDir machine;
  const QByteArray before = Bytes(path);
  const QStringList sideFilesBefore = EngineSideFiles(path);
  const QStringList filesBefore = FilesBesideBank(path);
  {
    // Another copy holds the bank: here, this test.
    const BankLock holder(path);
    ASSERT_TRUE(holder.held());
    ProgramCopy second(machine.path(), QStringLiteral("second"), path);
    ASSERT_TRUE(second.says(BankLock::InUseMessage(path))) << second.said().toStdString();
    // The message waits for the learner; the bank has not been opened meanwhile.
    EXPECT_TRUE(second.running());
    EXPECT_EQ(BankFilesOpenIn(second.pid(), path), QStringList());
  }
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(EngineSideFiles(path), sideFilesBefore);

  // Free again: the next copy takes the bank, and holds it until it is killed.
  {
    ProgramCopy third(machine.path(), QStringLiteral("third"), path);
    ASSERT_TRUE(third.holds(path)) << third.said().toStdString();
    third.process().kill();  // SIGKILL: no destructor runs
    ASSERT_TRUE(third.process().waitForFinished(kStartTimeout));
  }
  EXPECT_EQ(FlockHolders(path), QList<qint64>());
  const BankLock after(path);
  EXPECT_TRUE(after.held());
  // No file of the lock's own: besides the bank, only the engine's side files of the copy that opened it.
  EXPECT_EQ(FilesBesideBank(path), filesBefore);
}

TEST(BankLock, TheFirstCopyKeepsItsBankAnotherBankStartsAndTheSameLearnerIsRaised) {
  FixtureBank bank;
  FixtureBank otherBank;
  const QString path = Absolute(bank.bankPath());
  const QTemporaryDir machine;
  ProgramCopy first(machine.path(), QStringLiteral("learner"), path);
  ASSERT_TRUE(first.holds(path)) << first.said().toStdString();

  // Another account on the same bank.
  ProgramCopy colleague(machine.path(), QStringLiteral("colleague"), path);
  ASSERT_TRUE(colleague.says(BankLock::InUseMessage(path))) << colleague.said().toStdString();
  EXPECT_EQ(BankFilesOpenIn(colleague.pid(), path), QStringList());

  // Another bank is not refused.
  ProgramCopy elsewhere(machine.path(), QStringLiteral("elsewhere"), Absolute(otherBank.bankPath()));
  EXPECT_TRUE(elsewhere.holds(Absolute(otherBank.bankPath()))) << elsewhere.said().toStdString();

  // The same learner again: the single-instance test raises the running copy, as before.
  ProgramCopy again(machine.path(), QStringLiteral("learner"), path);
  ASSERT_TRUE(again.process().waitForFinished(kStartTimeout));
  EXPECT_EQ(again.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(again.process().exitCode(), 0) << again.said().toStdString();
  EXPECT_FALSE(again.said().contains(BankLock::InUseMessage(path))) << again.said().toStdString();

  // The first copy's window stays, and so does its hold on the bank.
  EXPECT_TRUE(first.running());
  EXPECT_EQ(FlockHolders(path), QList<qint64>{first.pid()});
}

TEST(BankLock, TheMessageReachesTheLearner) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(); });
  TellBankInUse(QStringLiteral("/srv/共享/data/tq730418.mdb"));
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked().first().kind, QStringLiteral("messagebox"));
  EXPECT_EQ(responder.asked().first().caption, QStringLiteral("提示"));
  EXPECT_EQ(responder.asked().first().text,
            QStringLiteral("题库文件“/srv/共享/data/tq730418.mdb”正被另一个正在运行的本软件使用，请先关闭它。"));
}

TEST(BankLock, OutlastsARestoreOfTheBank) {
  FixtureBank bank;
  const QString path = Absolute(bank.bankPath());
  const qint64 inode = InodeOf(path);
  const QTemporaryDir folder;
  const BankLock lock(path);  // before the bank opens, and let go after it closes
  ASSERT_TRUE(lock.held());
  std::unique_ptr<Bank> dm = bank.open();
  ASSERT_TRUE(dm->connected());
  const QString backup = folder.filePath(QStringLiteral("backup.qvbak"));
  ASSERT_TRUE(BackupBank(dm->ADOCn1, backup).ok());
  dm->ADOCn1.exec(QStringLiteral("delete from tab_kmmc"));
  ASSERT_EQ(RestoreBank(*dm, backup).error, QString());
  EXPECT_GT(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_kmmc")).toInt(), 0);
  EXPECT_EQ(InodeOf(path), inode);
  EXPECT_EQ(FlockHolders(path), QList<qint64>{QCoreApplication::applicationPid()});
  dm.reset();
}

TEST(BankLock, ABankThatIsNotThereIsLeftToTheConnection) {
  const QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("data/tq730418.mdb"));
  const BankLock lock(path);
  EXPECT_FALSE(lock.held());
  EXPECT_FALSE(lock.heldElsewhere());
  EXPECT_FALSE(QFileInfo::exists(path));
}
