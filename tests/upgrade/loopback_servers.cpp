#include "loopback_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const char* const kHttpScript = R"PY(
import base64, functools, http.server, os, sys, time

class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def local(self, name):
        return os.path.join(self.directory, name)

    def send_body(self, name, length, count, pause):
        data = open(self.local(name), 'rb').read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        if length is not None:
            self.send_header('Content-Length', str(length(len(data))))
        self.end_headers()
        data = data[:count(len(data))]
        for i in range(0, len(data), 4096):
            self.wfile.write(data[i:i + 4096])
            self.wfile.flush()
            time.sleep(pause)

    def do_GET(self):
        parts = self.path.lstrip('/').split('/')
        route = parts[0]
        if route == 'nolength':
            self.send_body(parts[1], None, lambda n: n, 0)
        elif route == 'cut':
            self.send_body(parts[1], lambda n: n, lambda n: n // 2, 0)
        elif route == 'slow':
            self.send_body(parts[1], lambda n: n, lambda n: n, 0.05)
        elif route == 'auth':
            expected = 'Basic ' + base64.b64encode((parts[1] + ':' + parts[2]).encode()).decode()
            if self.headers.get('Authorization') != expected:
                self.send_error(401)
            else:
                self.send_body(parts[3], lambda n: n, lambda n: n, 0)
        else:
            super().do_GET()

handler = functools.partial(Handler, directory=sys.argv[2])
http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler).serve_forever()
)PY";

bool Accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(quint16(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

std::unique_ptr<LoopbackServer> LoopbackServer::Http() {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer);
  const QString script = server->scripts_.path() + QStringLiteral("/serve.py");
  QFile file(script);
  if (file.open(QIODevice::WriteOnly)) file.write(kHttpScript);
  file.close();
  server->port_ = FreeLoopbackPort();
  server->start({script, QString::number(server->port_), server->dir_.path()});
  return server;
}

std::unique_ptr<LoopbackServer> LoopbackServer::Ftp(const QString& user, const QString& password) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer);
  server->port_ = FreeLoopbackPort();
  QStringList arguments = {QStringLiteral("-m"),        QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"),        QString::number(server->port_),
                           QStringLiteral("-d"),        server->dir_.path()};
  if (!user.isEmpty()) arguments << QStringLiteral("-u") << user << QStringLiteral("-P") << password;
  server->start(arguments);
  return server;
}

void LoopbackServer::start(const QStringList& arguments) {
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
  process_.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!process_.waitForStarted(5000)) return;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 10000 && process_.state() == QProcess::Running) {
    if (Accepts(port_)) {
      started_ = true;
      return;
    }
    QThread::msleep(50);
  }
}

QString LoopbackServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(path);
}

QByteArray LoopbackServer::addFile(const QString& relativePath, qint64 size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251) & 0xff);
  const QString path = folder() + relativePath;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return bytes;
}
