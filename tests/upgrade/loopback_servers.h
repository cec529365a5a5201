#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A server on 127.0.0.1 run by /usr/bin/python3 in its own folder of files, on a
// free port; stopped when the object goes.
class LoopbackServer {
 public:
  ~LoopbackServer();
  // HTTP files of the folder, plus routes for the faults a download must survive:
  // /nolength/<file> (no Content-Length), /cut/<file> (the body stops half-way),
  // /slow/<file> (blocks come slowly), /auth/<user>/<password>/<file> (basic login).
  static std::unique_ptr<LoopbackServer> Http();
  // FTP of the folder: anonymous, or only for the given login.
  static std::unique_ptr<LoopbackServer> Ftp(const QString& user = {}, const QString& password = {});

  int port() const { return port_; }
  QString folder() const { return dir_.path() + QLatin1Char('/'); }
  QString url(const QString& path) const;
  // Puts a file of n deterministic bytes in the served folder; returns its bytes.
  QByteArray addFile(const QString& relativePath, qint64 size);
  bool started() const { return started_; }

 private:
  LoopbackServer() = default;
  void start(const QStringList& arguments);

  QTemporaryDir dir_;
  QTemporaryDir scripts_;
  QProcess process_;
  int port_ = 0;
  bool started_ = false;
};

// A free TCP port on 127.0.0.1.
int FreeLoopbackPort();
