#include "shell/bank_lock.h"

#include <QDir>
#include <QFile>
#include <cstdio>

#include "toolkit/logging.h"
#include "toolkit/modal_responder.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

BankLock::BankLock(const QString& bankPath) {
#ifdef Q_OS_UNIX
  // Read-only: taking the lock changes nothing in the file. Close-on-exec: a program
  // started from here (the help page's browser, a word processor) must not keep the
  // bank locked once this copy has ended. Non-blocking: a path that is no regular file
  // must not hold the start up here.
  const QByteArray path = QFile::encodeName(bankPath);
  int descriptor;
  do {
    descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) {
    // No such file or not readable: connecting to the bank says so in its own words.
    qCInfo(lcShell) << "bank not locked, cannot open" << bankPath << std::strerror(errno);
    return;
  }
  int locked;
  do {
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    descriptor_ = descriptor;
    return;
  }
  const int error = errno;
  // The engine has not opened the bank yet, so this closing drops none of its locks.
  ::close(descriptor);
  if (error == EWOULDBLOCK) {
    heldElsewhere_ = true;
  } else {
    // A file system without flock: the program runs as it did before the lock.
    qCWarning(lcShell) << "bank not locked" << bankPath << std::strerror(error);
  }
#else
  // Elsewhere the lock is not taken (LockFileEx would stand in for flock on Windows).
  Q_UNUSED(bankPath)
#endif
}

BankLock::~BankLock() {
#ifdef Q_OS_UNIX
  if (descriptor_ < 0) return;
  ::flock(descriptor_, LOCK_UN);
  ::close(descriptor_);
#endif
}

QString BankLock::InUseMessage(const QString& bankPath) {
  return QStringLiteral("题库文件“%1”正被另一个正在运行的本软件使用，请先关闭它。")
      .arg(QDir::toNativeSeparators(bankPath));
}

void TellBankInUse(const QString& bankPath) {
  const QString text = BankLock::InUseMessage(bankPath);
  std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
  std::fflush(stderr);
  ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok);
}
