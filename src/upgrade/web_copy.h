#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <deque>
#include <memory>

class QDialog;

enum TWebCopyProtocol { wpHttp, wpFtp };

// One remote file to fetch. HTTP: URL is the full address. FTP: URL is the remote
// path (directories separated by "/") on FTPHost:FTPPort.
struct TWebCopyItem {
  QString URL;
  // Ends with a path separator; the file keeps the URL's name. Whatever stands at that
  // name (a file, a link) is replaced by a new file, never written through.
  QString TargetDir;
  TWebCopyProtocol Protocol = wpHttp;
  QString FTPHost;
  QString FTPUserID;    // the login is used only when both are filled in,
  QString FTPPassword;  // otherwise it is anonymous
  int FTPPort = 21;
  qint64 MaxSize = 0;  // bytes; a larger file is given up (0: no limit)
};

// The ordered list of files of one run; references stay valid while items are added.
class WebCopyItems {
 public:
  TWebCopyItem& add();
  void clear() { items_.clear(); }
  int count() const { return int(items_.size()); }
  const TWebCopyItem& at(int index) const { return items_.at(size_t(index)); }
  TWebCopyItem& operator[](int index) { return items_.at(size_t(index)); }

 private:
  std::deque<TWebCopyItem> items_;
};

// "999bytes", "2.50 Kb", "1.50 Mb".
QString FormatSize(qint64 bytes);
// "999 bytes/sec", "2.50 Kb/sec", "1.50 Mb/sec".
QString FormatRate(qint64 bytesPerSecond);
// What follows the last "/", then the last "\" (a/b\c.mdb gives c.mdb).
QString ExtractUrlFileName(const QString& url);
// The host of an address, without scheme, credentials and path.
QString ExtractUrlHost(const QString& url);
// An http address with "user:password@" written in when userId is not empty; both are
// percent-encoded so a "@" or ":" in them cannot move the host.
QString AddUrlCredentials(const QString& url, const QString& userId, const QString& password);

// The texts of the progress dialog, as the component's Dlg… properties give them.
struct WebCopyLabels {
  QString file;
  QString progress;
  QString rate;
};

// "File : 2 of 3 : a.mdb from host"; the counter only when the run has 2 items or more.
QString WebCopyFileLine(const QString& fileLabel, int currentNumber, int itemCount, const QString& fileName,
                        const QString& host);

// What the dialog shows after a block. bar is −1 and progressLine empty when they
// stay as they were (an HTTP body of unknown length).
struct WebCopyProgress {
  int bar = -1;
  QString progressLine;
  QString rateLine;
};
enum class UnknownLength { KeepProgressLine, ShowBytesDone };
WebCopyProgress WebCopyProgressAfterBlock(const WebCopyLabels& labels, qint64 done, qint64 length, qint64 elapsedMs,
                                          UnknownLength unknown);

// Copies a list of files over HTTP(S) or FTP on a worker thread, in blocks of 4096
// bytes straight into the target files, while a small dialog shows the file, the
// bytes done and the rate. OnError, OnURLNotFound and OnFileDone are emitted on the
// worker thread (queued to receivers living elsewhere); OnCopyDone on the
// user-interface thread after the worker has ended.
class WebCopy : public QObject {
  Q_OBJECT

 public:
  static constexpr int kBlockSize = 4096;

  explicit WebCopy(QObject* parent = nullptr);
  // Cancels a run still going and waits for its worker.
  ~WebCopy() override;

  WebCopyItems Items;
  QString ProxyUserID;
  QString ProxyPassword;  // never shown, never logged
  QString DlgCaption = QStringLiteral("Downloading ...");
  QString DlgFileLabel = QStringLiteral("File :");
  QString DlgProgressLabel = QStringLiteral("Progress :");
  QString DlgRateLabel = QStringLiteral("Transfer rate :");
  QString DlgCancelCaption = QStringLiteral("Cancel");

  // Shows the dialog and starts the worker; returns at once. Ignored while a run goes.
  void StartCopy();
  // The dialog's "Cancel": the worker stops after its current block.
  void CancelCopy();
  bool running() const;
  // After OnCopyDone: whether the run ended on a cancel.
  bool cancelled() const { return cancelled_; }
  // After OnCopyDone: whether item idx arrived whole (a body cut short, a failed
  // status or a cancel leaves it false).
  bool itemComplete(int idx) const;
  // After OnCopyDone: whether item idx was given up for being larger than its MaxSize.
  bool itemTooLarge(int idx) const;
  QDialog* progressDialog() const;

 Q_SIGNALS:
  void OnError(int errorcode);
  void OnURLNotFound(const QString& url);
  void OnFileDone(int idx);
  void OnCopyDone();
  // After each block written to item idx's file (worker thread).
  void blockCopied(int idx, qint64 bytes);

 private:
  struct Run;
  class Worker;

  void ShowProgressDialog();
  void ThreadDone();
  void refreshDialog();

  std::shared_ptr<Run> run_;
  QPointer<Worker> worker_;
  QPointer<QDialog> dialog_;
  QVector<bool> complete_;
  QVector<bool> tooLarge_;
  bool cancelled_ = false;
};
