/*
 * Copies a list of files over HTTP(S) or FTP with libcurl on a worker thread while a small dialog
 * on the user-interface thread shows the file, the progress and the rate. StartCopy copies Items
 * and the proxy login into a shared Run, shows the dialog and starts the Worker. The worker writes
 * each body block straight to its target file, updates the dialog lines in the Run under its mutex
 * and keeps at most one queued refreshDialog waiting. A cancel sets the Run's atomic flag, which
 * the write and progress callbacks poll. When the thread finishes, ThreadDone copies the per-item
 * results out of the Run, drops the Run and the dialog, then emits OnCopyDone.
 */
#include "upgrade/web_copy.h"

#include <curl/curl.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QShowEvent>
#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <mutex>

#include "toolkit/fonts.h"
#include "toolkit/logging.h"
#include "toolkit/screen_fit.h"

// ---------------------------------------------------------------------------
// Texts

TWebCopyItem& WebCopyItems::add() { return items_.emplace_back(); }

namespace {

// Thresholds are decimal: 2500 gives "2.50 Kb" and 1,500,000 gives "1.50 Mb".
QString FormatAmount(qint64 n, const char* bytesUnit, const char* kiloUnit, const char* megaUnit) {
  if (n < 1000) return QString::number(n) + QLatin1String(bytesUnit);
  if (n < 1000000) return QString::asprintf("%.2f", n / 1000.0) + QLatin1String(kiloUnit);
  return QString::asprintf("%.2f", n / 1000000.0) + QLatin1String(megaUnit);
}

}  // namespace

QString FormatSize(qint64 bytes) { return FormatAmount(bytes, "bytes", " Kb", " Mb"); }

QString FormatRate(qint64 bytesPerSecond) { return FormatAmount(bytesPerSecond, " bytes/sec", " Kb/sec", " Mb/sec"); }

// lastIndexOf gives -1 when the character is absent, so +1 keeps the whole string; an address
// ending in "/" gives an empty name.
QString ExtractUrlFileName(const QString& url) {
  const QString afterSlash = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
  return afterSlash.mid(afterSlash.lastIndexOf(QLatin1Char('\\')) + 1);
}

QString ExtractUrlHost(const QString& url) {
  QString rest = url;
  const int scheme = rest.indexOf(QLatin1String("://"));
  if (scheme >= 0) rest = rest.mid(scheme + 3);
  rest = rest.left(rest.indexOf(QLatin1Char('/')));
  // Credentials end at the last "@" before the path; a "@" further on belongs to the path.
  return rest.mid(rest.lastIndexOf(QLatin1Char('@')) + 1);
}

QString AddUrlCredentials(const QString& url, const QString& userId, const QString& password) {
  static const QString kHttp = QStringLiteral("http://");
  if (userId.isEmpty() || !url.startsWith(kHttp, Qt::CaseInsensitive)) return url;
  // A user "a@b" and password "p:q" are written as "a%40b:p%3Aq@", so the host after them stays
  // where it was.
  return kHttp + QString::fromLatin1(QUrl::toPercentEncoding(userId)) + QLatin1Char(':') +
         QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@') + url.mid(kHttp.size());
}

QString WebCopyFileLine(const QString& fileLabel, int currentNumber, int itemCount, const QString& fileName,
                        const QString& host) {
  const QString counter = itemCount < 2 ? QString() : QStringLiteral("%1 of %2 : ").arg(currentNumber).arg(itemCount);
  return fileLabel + QLatin1Char(' ') + counter + fileName + QStringLiteral(" from ") + host;
}

// With length 4096 and done 1024 the bar is 25. The +1 ms avoids a division by zero: 4096 bytes at
// 0 ms give 4,096,000 bytes/sec, shown as "4.10 Mb/sec".
WebCopyProgress WebCopyProgressAfterBlock(const WebCopyLabels& labels, qint64 done, qint64 length, qint64 elapsedMs,
                                          UnknownLength unknown) {
  WebCopyProgress progress;
  if (length > 0) {
    progress.bar = int(qRound64(double(done) * 100.0 / double(length)));
    progress.progressLine =
        labels.progress + QLatin1Char(' ') + FormatSize(done) + QStringLiteral(" of ") + FormatSize(length);
  } else if (unknown == UnknownLength::ShowBytesDone) {
    progress.progressLine = labels.progress + QLatin1Char(' ') + FormatSize(done);
  }
  const qint64 rate = qRound64(double(done) / double(elapsedMs + 1) * 1000.0);
  progress.rateLine = labels.rate + QLatin1Char(' ') + FormatRate(rate);
  return progress;
}

// ---------------------------------------------------------------------------
// Progress dialog

namespace {

// A sheet travelling from a globe to a folder, the download animation of the dialog.
class DownloadAnimation : public QWidget {
 public:
  // The 80 ms timer cycles step_ through 0–19, one loop every 1.6 s.
  explicit DownloadAnimation(QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 40);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % 20;
      update();
    });
    timer->start(80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(29, 77, 134), 2));
    p.setBrush(QColor(190, 214, 240));
    p.drawEllipse(QRectF(4, 6, 28, 28));
    p.drawLine(QPointF(4, 20), QPointF(32, 20));
    p.drawEllipse(QRectF(12, 6, 12, 28));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(86, 12, 30, 22));
    p.drawRect(QRectF(86, 8, 12, 6));
    // The sheet moves from x 36 to 81.6 and, 12 px wide, ends over the folder at x 86.
    const qreal x = 36 + step_ * 2.4;
    p.setBrush(Qt::white);
    p.drawRect(QRectF(x, 12, 12, 16));
  }

 private:
  int step_ = 0;
};

QLabel* DialogLine(QWidget* parent, const char* name, const QString& text, int top) {
  auto* line = new QLabel(text, parent);
  line->setObjectName(QLatin1String(name));
  line->setAccessibleName(text);
  line->setGeometry(10, top, 280, 16);
  return line;
}

class WebCopyDialog : public QDialog {
 public:
  // Owned by the window that started the run, so that it is above that window and
  // reachable while that window is modal.
  WebCopyDialog(QWidget* owner, const QString& caption, const WebCopyLabels& labels, const QString& cancelCaption,
                const std::function<void()>& onCancel)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), onCancel_(onCancel) {
    setObjectName(QStringLiteral("webCopyDialog"));
    // The dialog is deleted only through WebCopy's dialog_, never by closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(caption);
    setAccessibleName(caption);
    setFont(InterfaceFont(12));
    setFixedSize(300, 190);
    auto* animation = new DownloadAnimation(this);
    animation->setObjectName(QStringLiteral("animation"));
    animation->move(10, 10);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setAccessibleName(QStringLiteral("progress"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setGeometry(10, 60, 280, 12);
    file_ = DialogLine(this, "fileLine", labels.file, 80);
    progress_ = DialogLine(this, "progressLine", labels.progress, 100);
    rate_ = DialogLine(this, "rateLine", labels.rate, 120);
    auto* cancel = new QPushButton(cancelCaption, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAccessibleName(cancelCaption);
    cancel->resize(75, 25);
    // Right-aligned with a 10 px margin: 300 − 10 − 75 puts the button at x 215.
    cancel->move(width() - 10 - cancel->width(), 142);
    // onCancel_ is WebCopy::CancelCopy, which hides the dialog; the worker keeps going until it
    // sees the flag.
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel_(); });
  }

  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    FitWindowToScreen(this);
  }

  // A negative bar or an empty line leaves that part as it is, matching the Run's rule that empty
  // keeps a line.
  void showLines(const QString& fileLine, int bar, const QString& progressLine, const QString& rateLine) {
    SetLine(file_, fileLine);
    if (bar >= 0) bar_->setValue(bar);
    SetLine(progress_, progressLine);
    SetLine(rate_, rateLine);
  }

 protected:
  // Escape cancels like the button.
  void reject() override { onCancel_(); }

 private:
  // Skipping an unchanged text spares a relabel and an accessible-name update on every block.
  static void SetLine(QLabel* line, const QString& text) {
    if (text.isEmpty() || line->text() == text) return;
    line->setText(text);
    line->setAccessibleName(text);
  }

  std::function<void()> onCancel_;
  QProgressBar* bar_;
  QLabel* file_;
  QLabel* progress_;
  QLabel* rate_;
};

// curl_global_init must run once before any session and is not thread-safe, while many WebCopy
// objects may be constructed.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// ---------------------------------------------------------------------------
// What the worker and the user-interface thread share during a run.

struct WebCopy::Run {
  // A copy taken at StartCopy, so changing Items during a run does not reach the worker.
  std::vector<TWebCopyItem> items;
  QString proxyUserId;
  QString proxyPassword;
  WebCopyLabels labels;
  std::atomic<bool> cancel{false};
  std::vector<char> complete;  // read only after the worker has ended
  // One entry per item, filled like complete and read only after the worker has ended.
  std::vector<char> tooLarge;

  // The dialog's lines as the worker last set them; empty keeps a line as it is.
  QMutex mutex;
  QString fileLine;
  int bar = -1;
  QString progressLine;
  QString rateLine;
  // True while a refreshDialog call is queued; refreshDialog clears it before it reads the lines.
  std::atomic<bool> refreshPosted{false};
};

class WebCopy::Worker : public QThread {
 public:
  // The worker holds its own reference, so the Run lives as long as the thread uses it.
  Worker(WebCopy* owner, std::shared_ptr<Run> run) : owner_(owner), run_(std::move(run)) {}

 protected:
  void run() override { CopyAllItems(); }

 private:
  // StopRun ends the whole list: a local file that cannot be made or written would fail the same
  // way for the next items.
  enum class Outcome { NotCopied, Partial, Complete, StopRun };

  // One file on its way: the callbacks of the transfer reach it through curl.
  struct Transfer {
    Worker* worker = nullptr;
    CURL* curl = nullptr;
    bool http = true;
    QString targetPath;
    std::unique_ptr<QFile> file;
    bool localFileFailed = false;
    bool refusedByStatus = false;
    // 0 means no limit, as in TWebCopyItem.
    qint64 maxSize = 0;
    bool tooLarge = false;
    qint64 done = 0;
    // 0 when the server gave no length, which showBlock handles as an unknown length.
    qint64 length = 0;
    QElapsedTimer clock;

    // 0 until a response has come.
    long status() const {
      long code = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
      return code;
    }
    // The name is unlinked and made anew, exclusively: a link planted there is removed,
    // not followed, and one planted in between makes the open fail.
    bool openLocalFile() {
      QFile::remove(targetPath);
      file = std::make_unique<QFile>(targetPath);
      if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        localFileFailed = true;
        return false;
      }
      curl_off_t known = -1;
      // An unknown length (-1) or a failed query is stored as 0.
      if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &known) != CURLE_OK || known < 0) known = 0;
      length = known;
      // Started at the first byte, so the rate leaves out the connect time.
      clock.start();
      return true;
    }
    // A false return makes WriteBlock report 0 bytes, which ends curl_easy_perform with a write
    // error.
    bool write(const char* data, qint64 n) {
      if (!file) {
        // The status is checked before a byte reaches the disk: an error page is no file.
        if (http && status() > 299) {
          refusedByStatus = true;
          return false;
        }
        if (!openLocalFile()) return false;
      }
      // With maxSize 10000, done 8192 and a block of 4096, 12288 exceeds the limit: the block is
      // not written and the file keeps 8192 bytes.
      if (maxSize > 0 && done + n > maxSize) {
        tooLarge = true;
        return false;
      }
      if (file->write(data, n) != n) {
        localFileFailed = true;
        return false;
      }
      done += n;
      // currentNumber_ counts from 1, the item index from 0.
      Q_EMIT worker->owner_->blockCopied(worker->currentNumber_ - 1, n);
      worker->showBlock(*this);
      // A cancel seen here ends the transfer after this block.
      return !worker->cancelled();
    }
  };

  static size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
    const size_t n = size * count;
    return static_cast<Transfer*>(user)->write(data, qint64(n)) ? n : 0;
  }
  // Lets a cancel end a transfer that waits for the network, not only between blocks.
  static int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->worker->cancelled() ? 1 : 0;
  }

  bool cancelled() const { return run_->cancel.load(); }

  // The result vectors get one entry per item before the session check, so a failed curl_easy_init
  // still leaves every item reported as not complete.
  void CopyAllItems() {
    CURL* session = curl_easy_init();
    run_->complete.assign(run_->items.size(), 0);
    run_->tooLarge.assign(run_->items.size(), 0);
    if (!session) return;
    for (size_t i = 0; i < run_->items.size(); ++i) {
      currentNumber_ = int(i) + 1;
      const TWebCopyItem& item = run_->items[i];
      const Outcome outcome = item.Protocol == wpFtp ? CopyFtpFile(session, item) : CopyHttpFile(session, item);
      qCInfo(lcUpgrade) << "download" << LoggableUrl(QUrl(item.URL)) << "ended:" << int(outcome);
      // The one session serves every item in turn; prepare resets it between them.
      run_->complete[i] = outcome == Outcome::Complete;
      run_->tooLarge[i] = tooLarge_;
      // A stopped or cancelled item gets no OnFileDone, and the items after it are not tried.
      if (outcome == Outcome::StopRun || cancelled()) break;
      Q_EMIT owner_->OnFileDone(int(i));
    }
    curl_easy_cleanup(session);
  }

  void prepare(CURL* session, Transfer& transfer, const TWebCopyItem& item) {
    // The reset clears the previous item's address, headers and login, which would otherwise carry
    // over.
    curl_easy_reset(session);
    transfer.worker = this;
    transfer.curl = session;
    transfer.targetPath = item.TargetDir + ExtractUrlFileName(item.URL);
    transfer.maxSize = item.MaxSize;
    // tooLarge_ describes the current item only and is read by CopyAllItems after each outcome.
    tooLarge_ = false;
    // A declared length over the limit is refused before the body comes.
    if (item.MaxSize > 0) curl_easy_setopt(session, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(item.MaxSize));
    curl_easy_setopt(session, CURLOPT_USERAGENT, "WebCopy");
    curl_easy_setopt(session, CURLOPT_BUFFERSIZE, long(kBlockSize));
    curl_easy_setopt(session, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(session, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(session, CURLOPT_CONNECTTIMEOUT, 30L);
    // Under 1 byte per second for 60 s ends a transfer that has stalled.
    curl_easy_setopt(session, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(session, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(session, CURLOPT_WRITEFUNCTION, &Worker::WriteBlock);
    // transfer is a local of CopyHttpFile or CopyFtpFile and lives through curl_easy_perform.
    curl_easy_setopt(session, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(session, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(session, CURLOPT_XFERINFOFUNCTION, &Worker::CheckCancel);
    curl_easy_setopt(session, CURLOPT_XFERINFODATA, &transfer);
  }

  // An empty body writes no block; its file is made once the transfer succeeded.
  Outcome finish(Transfer& transfer, CURLcode rc) {
    // The limit can be hit by the declared length (curl's error) or by counting bytes in write.
    tooLarge_ = transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    if (tooLarge_) {
      if (transfer.file) transfer.file->close();
      return Outcome::Partial;
    }
    // Opening here makes an empty file for an empty body that succeeded.
    if (rc == CURLE_OK && !transfer.file) transfer.openLocalFile();
    if (transfer.file) transfer.file->close();
    // Checked after the close so that a write or open failure ends the run even when curl reported
    // success.
    if (transfer.localFileFailed) return Outcome::StopRun;
    if (!transfer.file) return Outcome::NotCopied;
    return rc == CURLE_OK && !cancelled() ? Outcome::Complete : Outcome::Partial;
  }

  Outcome CopyHttpFile(CURL* session, const TWebCopyItem& item) {
    const QString url = AddUrlCredentials(item.URL, run_->proxyUserId, run_->proxyPassword);
    // The host shown comes from the address with credentials, which ExtractUrlHost strips.
    showFileLine(item.URL, ExtractUrlHost(url));
    Transfer transfer;
    prepare(session, transfer, item);
    transfer.http = true;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(session, CURLOPT_URL, address.constData());
    curl_easy_setopt(session, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(session, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(session, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Always from the server, never from a cache on the way.
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(session, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(session);
    curl_slist_free_all(headers);
    // Goes straight to finish, which marks the item too large whatever the status.
    if (rc == CURLE_FILESIZE_EXCEEDED) return finish(transfer, rc);
    const long status = transfer.status();
    // With redirects followed, this is the final status; write has already refused its body, so no
    // file exists.
    if (status > 299) {
      Q_EMIT owner_->OnError(int(status));
      return Outcome::NotCopied;
    }
    // Status 0 with no file means no response came, such as an unknown host or a refused
    // connection.
    if (status == 0 && !transfer.file) {
      // Not opened. The address is reported as the caller wrote it: the proxy
      // password written into the address must not travel on to a message or a log.
      if (!cancelled()) Q_EMIT owner_->OnURLNotFound(item.URL);
      return Outcome::NotCopied;
    }
    return finish(transfer, rc);
  }

  static QByteArray FtpAddress(const TWebCopyItem& item) {
    QByteArray path;
    const QStringList parts = item.URL.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
      if (i) path += '/';
      path += QUrl::toPercentEncoding(parts[i]);
    }
    return "ftp://" + QUrl::toAce(item.FTPHost) + ':' + QByteArray::number(item.FTPPort) + '/' + path;
  }

  // The replies that say the directory or the file is not there or not readable.
  static bool RemoteFileMissing(CURLcode rc) {
    return rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE || rc == CURLE_REMOTE_ACCESS_DENIED;
  }

  Outcome CopyFtpFile(CURL* session, const TWebCopyItem& item) {
    showFileLine(item.URL, item.FTPHost);
    Transfer transfer;
    prepare(session, transfer, item);
    transfer.http = false;
    const QByteArray address = FtpAddress(item);
    curl_easy_setopt(session, CURLOPT_URL, address.constData());
    const QByteArray user = item.FTPUserID.toUtf8();
    const QByteArray password = item.FTPPassword.toUtf8();
    if (!user.isEmpty() && !password.isEmpty()) {
      curl_easy_setopt(session, CURLOPT_USERNAME, user.constData());
      curl_easy_setopt(session, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode rc = curl_easy_perform(session);
    if (rc == CURLE_FILESIZE_EXCEEDED) return finish(transfer, rc);
    // A failure before any byte is reported unless it was a cancel, which ends without a signal.
    if (rc != CURLE_OK && !transfer.file && !cancelled()) {
      if (RemoteFileMissing(rc))
        Q_EMIT owner_->OnURLNotFound(item.URL);
      else
        Q_EMIT owner_->OnError(0);
      return Outcome::NotCopied;
    }
    return finish(transfer, rc);
  }

  void showFileLine(const QString& url, const QString& host) {
    {
      QMutexLocker lock(&run_->mutex);
      run_->fileLine =
          WebCopyFileLine(run_->labels.file, currentNumber_, int(run_->items.size()), ExtractUrlFileName(url), host);
    }
    postRefresh();
  }

  void showBlock(const Transfer& transfer) {
    const WebCopyProgress progress =
        WebCopyProgressAfterBlock(run_->labels, transfer.done, transfer.length, transfer.clock.elapsed(),
                                  transfer.http ? UnknownLength::KeepProgressLine : UnknownLength::ShowBytesDone);
    {
      QMutexLocker lock(&run_->mutex);
      if (progress.bar >= 0) run_->bar = progress.bar;
      if (!progress.progressLine.isEmpty()) run_->progressLine = progress.progressLine;
      run_->rateLine = progress.rateLine;
    }
    postRefresh();
  }

  // One refresh waits in the user-interface queue at a time; it shows the latest lines.
  void postRefresh() {
    // exchange returns the old value, so while a refresh waits, later updates only change the
    // lines that refresh will read.
    if (run_->refreshPosted.exchange(true)) return;
    QMetaObject::invokeMethod(
        owner_, [owner = owner_] { owner->refreshDialog(); }, Qt::QueuedConnection);
  }

  WebCopy* owner_;
  std::shared_ptr<Run> run_;
  int currentNumber_ = 0;
  bool tooLarge_ = false;
};

// ---------------------------------------------------------------------------

WebCopy::WebCopy(QObject* parent) : QObject(parent) { InitCurlOnce(); }

// Waiting keeps the worker from touching this object after it is gone; ThreadDone and OnCopyDone
// do not follow.
WebCopy::~WebCopy() {
  if (worker_) {
    run_->cancel = true;
    worker_->wait();
  }
  delete dialog_;
}

// run_ is set by StartCopy and cleared by ThreadDone.
bool WebCopy::running() const { return bool(run_); }

bool WebCopy::itemComplete(int idx) const { return idx >= 0 && idx < complete_.size() && complete_[idx]; }

bool WebCopy::itemTooLarge(int idx) const { return idx >= 0 && idx < tooLarge_.size() && tooLarge_[idx]; }

QDialog* WebCopy::progressDialog() const { return dialog_; }

void WebCopy::ShowProgressDialog() {
  // Any earlier dialog is deleted before a new one is made. When the parent is not a widget,
  // qobject_cast gives null and the dialog has no owner.
  delete dialog_;
  auto* dialog =
      new WebCopyDialog(qobject_cast<QWidget*>(parent()), DlgCaption, {DlgFileLabel, DlgProgressLabel, DlgRateLabel},
                        DlgCancelCaption, [this] { CancelCopy(); });
  dialog_ = dialog;
  dialog->show();
}

void WebCopy::StartCopy() {
  if (running()) return;
  run_ = std::make_shared<Run>();
  for (int i = 0; i < Items.count(); ++i) run_->items.push_back(Items.at(i));
  run_->proxyUserId = ProxyUserID;
  run_->proxyPassword = ProxyPassword;
  run_->labels = {DlgFileLabel, DlgProgressLabel, DlgRateLabel};
  // Cleared so the getters answer false while a run goes.
  complete_.clear();
  tooLarge_.clear();
  cancelled_ = false;
  ShowProgressDialog();
  // No parent: deleteLater on finished removes the worker, and the QPointer worker_ then becomes
  // null.
  auto* worker = new Worker(this, run_);
  worker_ = worker;
  // Attached before the start, so a run that ends at once still reports.
  connect(worker, &QThread::finished, this, &WebCopy::ThreadDone);
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

void WebCopy::CancelCopy() {
  if (run_) run_->cancel = true;
  // Only hides; OnCopyDone still comes once the worker has stopped.
  if (dialog_) dialog_->hide();
}

void WebCopy::refreshDialog() {
  // A refresh queued before ThreadDone that arrives after it finds no Run and does nothing.
  if (!run_) return;
  run_->refreshPosted = false;
  QString fileLine, progressLine, rateLine;
  int bar;
  {
    QMutexLocker lock(&run_->mutex);
    fileLine = run_->fileLine;
    bar = run_->bar;
    progressLine = run_->progressLine;
    rateLine = run_->rateLine;
  }
  // dialog_ is only ever set to a WebCopyDialog, which makes the static_cast valid; a deleted
  // dialog reads as null.
  if (auto* dialog = static_cast<WebCopyDialog*>(dialog_.data()))
    dialog->showLines(fileLine, bar, progressLine, rateLine);
}

void WebCopy::ThreadDone() {
  if (!run_) return;
  // Copied out before run_ is dropped, as the getters read only these copies.
  for (char done : run_->complete) complete_.append(done != 0);
  for (char large : run_->tooLarge) tooLarge_.append(large != 0);
  cancelled_ = run_->cancel.load();
  run_.reset();
  worker_ = nullptr;
  delete dialog_;
  // Emitted last, so receivers see the results, running() false and the dialog gone.
  Q_EMIT OnCopyDone();
}
