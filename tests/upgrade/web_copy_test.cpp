#include "upgrade/web_copy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <numeric>

#include "loopback_servers.h"

// ---------------------------------------------------------------------------
// Texts of the dialog

TEST(WebCopyTexts, SizesAndRates) {
  const struct {
    qint64 n;
    const char* size;
    const char* rate;
  } cases[] = {
      {0, "0bytes", "0 bytes/sec"},
      {999, "999bytes", "999 bytes/sec"},
      {1000, "1.00 Kb", "1.00 Kb/sec"},
      {2500, "2.50 Kb", "2.50 Kb/sec"},
      {999999, "1000.00 Kb", "1000.00 Kb/sec"},
      {1000000, "1.00 Mb", "1.00 Mb/sec"},
      {1500000, "1.50 Mb", "1.50 Mb/sec"},
      {12345678901, "12345.68 Mb", "12345.68 Mb/sec"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSize(c.n), QString::fromLatin1(c.size)) << c.n;
    EXPECT_EQ(FormatRate(c.n), QString::fromLatin1(c.rate)) << c.n;
  }
}

TEST(WebCopyTexts, FileNamesAndHostsOfAddresses) {
  const struct {
    const char* url;
    const char* fileName;
    const char* host;
  } cases[] = {
      {"http://update.example.cn/tk/Updbexer.mdb", "Updbexer.mdb", "update.example.cn"},
      {"a/b\\c.mdb", "c.mdb", "a"},
      {"http://user:secret@proxy.example.cn:8080/x/y.mdb", "y.mdb", "proxy.example.cn:8080"},
      {"http://u%40x:p%3Aw@host/f.mdb", "f.mdb", "host"},
      {"http://host/mail@box.mdb", "mail@box.mdb", "host"},
      {"ftp.example.cn/pub/data.mdb", "data.mdb", "ftp.example.cn"},
      {"http://host", "host", "host"},
      {"plain.mdb", "plain.mdb", "plain.mdb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractUrlFileName(QString::fromLatin1(c.url)), QString::fromLatin1(c.fileName)) << c.url;
    EXPECT_EQ(ExtractUrlHost(QString::fromLatin1(c.url)), QString::fromLatin1(c.host)) << c.url;
  }
}

TEST(WebCopyTexts, CredentialsGoIntoHttpAddressesOnly) {
  const struct {
    const char* url;
    const char* user;
    const char* password;
    const char* result;
  } cases[] = {
      {"http://host/f.mdb", "", "pw", "http://host/f.mdb"},
      {"http://host/f.mdb", "me", "pw", "http://me:pw@host/f.mdb"},
      {"HTTP://Host/f.mdb", "me", "pw", "http://me:pw@Host/f.mdb"},
      {"https://host/f.mdb", "me", "pw", "https://host/f.mdb"},
      {"ftp://host/f.mdb", "me", "pw", "ftp://host/f.mdb"},
      // A "@" or ":" of the login stays inside it, so the host cannot move.
      {"http://host/f.mdb", "me@corp", "p@ss:w/rd", "http://me%40corp:p%40ss%3Aw%2Frd@host/f.mdb"},
  };
  for (const auto& c : cases) {
    const QString with =
        AddUrlCredentials(QString::fromLatin1(c.url), QString::fromLatin1(c.user), QString::fromLatin1(c.password));
    EXPECT_EQ(with, QString::fromLatin1(c.result)) << c.url;
    EXPECT_EQ(ExtractUrlHost(with), ExtractUrlHost(QString::fromLatin1(c.url))) << c.url;
  }
}

TEST(WebCopyTexts, FileLineCountsOnlyLongerRuns) {
  EXPECT_EQ(WebCopyFileLine(QStringLiteral("File :"), 1, 1, QStringLiteral("a.mdb"), QStringLiteral("h")),
            QStringLiteral("File : a.mdb from h"));
  EXPECT_EQ(WebCopyFileLine(QStringLiteral("File :"), 1, 0, QStringLiteral("a.mdb"), QStringLiteral("h")),
            QStringLiteral("File : a.mdb from h"));
  EXPECT_EQ(WebCopyFileLine(QStringLiteral("文件："), 2, 3, QStringLiteral("b.mdb"), QStringLiteral("h")),
            QStringLiteral("文件： 2 of 3 : b.mdb from h"));
}

TEST(WebCopyTexts, ProgressAfterABlock) {
  const WebCopyLabels labels{QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("R")};
  const struct {
    qint64 done, length, elapsedMs;
    UnknownLength unknown;
    int bar;
    const char* progress;
    const char* rate;
  } cases[] = {
      {2500, 10000, 999, UnknownLength::KeepProgressLine, 25, "P 2.50 Kb of 10.00 Kb", "R 2.50 Kb/sec"},
      {1, 3, 0, UnknownLength::KeepProgressLine, 33, "P 1bytes of 3bytes", "R 1.00 Kb/sec"},
      {2, 3, 0, UnknownLength::KeepProgressLine, 67, "P 2bytes of 3bytes", "R 2.00 Kb/sec"},
      {1500000, 0, 999, UnknownLength::KeepProgressLine, -1, "", "R 1.50 Mb/sec"},
      {4096, 0, 1999, UnknownLength::ShowBytesDone, -1, "P 4.10 Kb", "R 2.05 Kb/sec"},
  };
  for (const auto& c : cases) {
    const WebCopyProgress p = WebCopyProgressAfterBlock(labels, c.done, c.length, c.elapsedMs, c.unknown);
    EXPECT_EQ(p.bar, c.bar) << c.done;
    EXPECT_EQ(p.progressLine, QString::fromLatin1(c.progress)) << c.done;
    EXPECT_EQ(p.rateLine, QString::fromLatin1(c.rate)) << c.done;
  }
}

// ---------------------------------------------------------------------------
// Runs against servers on 127.0.0.1

namespace {

// What one run reported, and where.
struct RunRecord {
  QMutex mutex;
  QList<int> errors;
  QStringList notFound;
  QList<int> filesDone;
  QList<qint64> blocks;
  bool eventOffUiThread = true;
  int copyDone = 0;
  bool copyDoneOnUiThread = false;
  // Dialog lines seen on the user-interface thread when an item ended.
  QStringList fileLines, progressLines, rateLines;
};

class WebCopyRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(target.isValid());
    copy.DlgFileLabel = QStringLiteral("文件：");
    copy.DlgProgressLabel = QStringLiteral("进度：");
    copy.DlgRateLabel = QStringLiteral("传输率：");
    QThread* ui = QThread::currentThread();
    auto offUi = [this, ui] {
      if (QThread::currentThread() == ui) record.eventOffUiThread = false;
    };
    QObject::connect(
        &copy, &WebCopy::OnError, &copy,
        [this, offUi](int code) {
          offUi();
          QMutexLocker lock(&record.mutex);
          record.errors.append(code);
        },
        Qt::DirectConnection);
    QObject::connect(
        &copy, &WebCopy::OnURLNotFound, &copy,
        [this, offUi](const QString& url) {
          offUi();
          QMutexLocker lock(&record.mutex);
          record.notFound.append(url);
        },
        Qt::DirectConnection);
    QObject::connect(
        &copy, &WebCopy::OnFileDone, &copy,
        [this, offUi](int idx) {
          offUi();
          QMutexLocker lock(&record.mutex);
          record.filesDone.append(idx);
        },
        Qt::DirectConnection);
    QObject::connect(
        &copy, &WebCopy::blockCopied, &copy,
        [this](int, qint64 bytes) {
          QMutexLocker lock(&record.mutex);
          record.blocks.append(bytes);
        },
        Qt::DirectConnection);
    // Queued to this thread: runs after the dialog refreshes posted before it.
    QObject::connect(
        &copy, &WebCopy::OnFileDone, &receiver, [this] { readDialog(); }, Qt::QueuedConnection);
    QObject::connect(&copy, &WebCopy::OnCopyDone, &receiver, [this, ui] {
      ++record.copyDone;
      record.copyDoneOnUiThread = QThread::currentThread() == ui;
    });
  }

  void readDialog() {
    QDialog* dialog = copy.progressDialog();
    if (!dialog) return;
    record.fileLines.append(dialog->findChild<QLabel*>(QStringLiteral("fileLine"))->text());
    record.progressLines.append(dialog->findChild<QLabel*>(QStringLiteral("progressLine"))->text());
    record.rateLines.append(dialog->findChild<QLabel*>(QStringLiteral("rateLine"))->text());
  }

  TWebCopyItem& addHttp(const QString& url) {
    TWebCopyItem& item = copy.Items.add();
    item.URL = url;
    item.TargetDir = targetDir();
    return item;
  }
  TWebCopyItem& addFtp(const LoopbackServer& server, const QString& path) {
    TWebCopyItem& item = copy.Items.add();
    item.URL = path;
    item.TargetDir = targetDir();
    item.Protocol = wpFtp;
    item.FTPHost = QStringLiteral("127.0.0.1");
    item.FTPPort = server.port();
    return item;
  }

  void runToEnd() {
    QSignalSpy done(&copy, &WebCopy::OnCopyDone);
    copy.StartCopy();
    ASSERT_TRUE(done.wait(30000));
    QCoreApplication::processEvents();
  }

  QString targetDir() const { return target.path() + QLatin1Char('/'); }
  QByteArray copied(const QString& name) const {
    QFile file(targetDir() + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  bool exists(const QString& name) const { return QFile::exists(targetDir() + name); }
  qint64 largestBlock() const {
    return record.blocks.isEmpty() ? 0 : *std::max_element(record.blocks.begin(), record.blocks.end());
  }
  qint64 blockTotal() const { return std::accumulate(record.blocks.begin(), record.blocks.end(), qint64(0)); }

  QTemporaryDir target;
  WebCopy copy;
  QObject receiver;
  RunRecord record;
};

}  // namespace

TEST_F(WebCopyRun, HttpFileArrivesWholeInBlocksOfAtMost4096Bytes) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  const QByteArray bytes = server->addFile(QStringLiteral("Updbexer.mdb"), 100000);
  addHttp(server->url(QStringLiteral("Updbexer.mdb")));
  runToEnd();

  EXPECT_EQ(copied(QStringLiteral("Updbexer.mdb")), bytes);
  EXPECT_LE(largestBlock(), WebCopy::kBlockSize);
  EXPECT_EQ(blockTotal(), bytes.size());
  EXPECT_TRUE(copy.itemComplete(0));
  EXPECT_EQ(record.filesDone, QList<int>{0});
  EXPECT_TRUE(record.errors.isEmpty());
  EXPECT_TRUE(record.eventOffUiThread);
  EXPECT_EQ(record.copyDone, 1);
  EXPECT_TRUE(record.copyDoneOnUiThread);
  ASSERT_EQ(record.fileLines.size(), 1);
  EXPECT_EQ(record.fileLines[0], QStringLiteral("文件： Updbexer.mdb from 127.0.0.1:%1").arg(server->port()));
  EXPECT_EQ(record.progressLines[0], QStringLiteral("进度： 100.00 Kb of 100.00 Kb"));
  EXPECT_TRUE(record.rateLines[0].startsWith(QStringLiteral("传输率： "))) << record.rateLines[0].toStdString();
  EXPECT_EQ(copy.progressDialog(), nullptr);
}

TEST_F(WebCopyRun, HttpFaultsLeaveNoWholeFile) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  server->addFile(QStringLiteral("a.mdb"), 20000);
  const int closedPort = FreeLoopbackPort();
  const QString unreachable = QStringLiteral("http://127.0.0.1:%1/a.mdb").arg(closedPort);
  addHttp(server->url(QStringLiteral("missing.mdb")));  // 404
  addHttp(unreachable);                                 // nothing listens
  addHttp(server->url(QStringLiteral("cut/a.mdb")));    // body stops half-way
  runToEnd();

  EXPECT_EQ(record.errors, QList<int>{404});
  EXPECT_FALSE(exists(QStringLiteral("missing.mdb")));
  EXPECT_EQ(record.notFound, QStringList{unreachable});
  EXPECT_FALSE(copy.itemComplete(0));
  EXPECT_FALSE(copy.itemComplete(1));
  EXPECT_FALSE(copy.itemComplete(2));
  EXPECT_LT(copied(QStringLiteral("a.mdb")).size(), 20000);
  // The run goes on after each fault.
  EXPECT_EQ(record.filesDone, (QList<int>{0, 1, 2}));
  EXPECT_EQ(record.copyDone, 1);
}

TEST_F(WebCopyRun, BodyOfUnknownLengthMovesOnlyTheRate) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  const QByteArray bytes = server->addFile(QStringLiteral("n.mdb"), 30000);
  addHttp(server->url(QStringLiteral("nolength/n.mdb")));
  runToEnd();

  EXPECT_EQ(copied(QStringLiteral("n.mdb")), bytes);
  EXPECT_TRUE(copy.itemComplete(0));
  ASSERT_EQ(record.progressLines.size(), 1);
  EXPECT_EQ(record.progressLines[0], QStringLiteral("进度："));
  EXPECT_NE(record.rateLines[0], QStringLiteral("传输率："));
}

TEST_F(WebCopyRun, LoginInTheAddressReachesTheServerButNeverTheScreen) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  const QByteArray bytes = server->addFile(QStringLiteral("s.mdb"), 5000);
  const QString password = QStringLiteral("p@ss:w0rd");
  copy.ProxyUserID = QStringLiteral("learner");
  copy.ProxyPassword = password;
  const QString unreachable = QStringLiteral("http://127.0.0.1:%1/s.mdb").arg(FreeLoopbackPort());
  addHttp(unreachable);
  addHttp(server->url(QStringLiteral("auth/learner/%1/s.mdb").arg(password)));
  runToEnd();

  EXPECT_EQ(copied(QStringLiteral("s.mdb")), bytes);
  EXPECT_TRUE(copy.itemComplete(1));
  ASSERT_EQ(record.fileLines.size(), 2);
  EXPECT_EQ(record.fileLines.last(), QStringLiteral("文件： 2 of 2 : s.mdb from 127.0.0.1:%1").arg(server->port()));
  for (const QString& line : record.fileLines + record.notFound) EXPECT_FALSE(line.contains(QStringLiteral("w0rd")));
  EXPECT_EQ(record.notFound, QStringList{unreachable});
}

TEST_F(WebCopyRun, CancelDuringTheSecondOfThreeItemsEndsTheRun) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  server->addFile(QStringLiteral("a.mdb"), 3000);
  server->addFile(QStringLiteral("b.mdb"), 400000);
  server->addFile(QStringLiteral("c.mdb"), 3000);
  addHttp(server->url(QStringLiteral("a.mdb")));
  addHttp(server->url(QStringLiteral("slow/b.mdb")));
  addHttp(server->url(QStringLiteral("c.mdb")));
  // Presses "Cancel" once the dialog shows the second file moving.
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [this, &watcher] {
    QDialog* dialog = copy.progressDialog();
    if (!dialog) return;
    const QString file = dialog->findChild<QLabel*>(QStringLiteral("fileLine"))->text();
    const int bar = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"))->value();
    if (!file.contains(QStringLiteral("2 of 3 : b.mdb")) || bar < 1) return;
    watcher.stop();
    dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_FALSE(dialog->isVisible());
  });
  watcher.start(5);
  runToEnd();

  EXPECT_FALSE(watcher.isActive());
  EXPECT_EQ(record.filesDone, QList<int>{0});
  EXPECT_TRUE(exists(QStringLiteral("a.mdb")));
  EXPECT_LT(copied(QStringLiteral("b.mdb")).size(), 400000);
  EXPECT_FALSE(exists(QStringLiteral("c.mdb")));
  EXPECT_TRUE(copy.cancelled());
  EXPECT_EQ(record.copyDone, 1);
}

TEST_F(WebCopyRun, LocalFileThatCannotBeMadeEndsTheRun) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  server->addFile(QStringLiteral("a.mdb"), 3000);
  addHttp(server->url(QStringLiteral("a.mdb"))).TargetDir = targetDir() + QStringLiteral("no/such/dir/");
  addHttp(server->url(QStringLiteral("a.mdb")));
  runToEnd();

  EXPECT_TRUE(record.filesDone.isEmpty());
  EXPECT_FALSE(exists(QStringLiteral("a.mdb")));
  EXPECT_EQ(record.copyDone, 1);
}

TEST_F(WebCopyRun, FtpWithAndWithoutLogin) {
  auto open = LoopbackServer::Ftp();
  auto guarded = LoopbackServer::Ftp(QStringLiteral("learner"), QStringLiteral("secret"));
  ASSERT_TRUE(open->started()) << "python3-pyftpdlib is needed for the FTP tests";
  ASSERT_TRUE(guarded->started());
  const QByteArray pub = open->addFile(QStringLiteral("pub/2027/x.mdb"), 50000);
  const QByteArray own = guarded->addFile(QStringLiteral("y.mdb"), 9000);
  guarded->addFile(QStringLiteral("z.mdb"), 9000);

  addFtp(*open, QStringLiteral("pub/none.mdb"));  // no such file
  TWebCopyItem& login = addFtp(*guarded, QStringLiteral("y.mdb"));
  login.FTPUserID = QStringLiteral("learner");
  login.FTPPassword = QStringLiteral("secret");
  TWebCopyItem& halfLogin = addFtp(*guarded, QStringLiteral("z.mdb"));  // user without password: anonymous
  halfLogin.FTPUserID = QStringLiteral("learner");
  TWebCopyItem& closed = addFtp(*open, QStringLiteral("w.mdb"));
  closed.FTPPort = FreeLoopbackPort();
  addFtp(*open, QStringLiteral("pub/2027/x.mdb"));  // anonymous, in a folder
  runToEnd();

  EXPECT_EQ(copied(QStringLiteral("x.mdb")), pub);
  EXPECT_EQ(copied(QStringLiteral("y.mdb")), own);
  EXPECT_TRUE(copy.itemComplete(1));
  EXPECT_TRUE(copy.itemComplete(4));
  EXPECT_FALSE(exists(QStringLiteral("none.mdb")));
  EXPECT_FALSE(exists(QStringLiteral("z.mdb")));
  EXPECT_EQ(record.notFound, QStringList{QStringLiteral("pub/none.mdb")});
  EXPECT_EQ(record.errors, (QList<int>{0, 0}));
  EXPECT_LE(largestBlock(), WebCopy::kBlockSize);
  EXPECT_EQ(record.filesDone, (QList<int>{0, 1, 2, 3, 4}));
  ASSERT_FALSE(record.progressLines.isEmpty());
  EXPECT_EQ(record.fileLines.last(), QStringLiteral("文件： 5 of 5 : x.mdb from 127.0.0.1"));
  EXPECT_EQ(record.progressLines.last(), QStringLiteral("进度： 50.00 Kb of 50.00 Kb"));
}

TEST_F(WebCopyRun, DialogShowsItsCaptionAndLabelsWithoutBlockingTheScreen) {
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  server->addFile(QStringLiteral("d.mdb"), 200000);
  addHttp(server->url(QStringLiteral("slow/d.mdb")));
  copy.DlgCaption = QStringLiteral("正在下载......");
  QSignalSpy done(&copy, &WebCopy::OnCopyDone);
  copy.StartCopy();
  QDialog* dialog = copy.progressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("正在下载......"));
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->size(), QSize(300, 190));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("fileLine"))->text().left(3), QStringLiteral("文件："));
  // The user-interface thread keeps running while the worker copies.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(10);
  ASSERT_TRUE(done.wait(30000));
  EXPECT_GT(ticks, 20);
  EXPECT_TRUE(copy.itemComplete(0));
}
