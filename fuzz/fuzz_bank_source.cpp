// The bank source is edited by hand: any text in its files must either build a bank
// or be refused with BankBuildError (or the store's SqlError, which the builder's
// command reports the same way).
//
// An input is bank.json, then any further files, each after a line "--": odd ones go
// to articles/, even ones to questions/. JSON text never holds that line.
#include <QDir>
#include <QFile>

#include "bank_source.h"
#include "bank_writer.h"
#include "fuzz_support.h"
#include "store/sql_database.h"

namespace {

constexpr int kMaxFiles = 6;

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) FuzzFail("cannot write the source");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartWithWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QDir work(FuzzWorkDir().path());
  const QString source = work.filePath(QStringLiteral("src"));
  QDir(source).removeRecursively();
  QDir().mkpath(source + QStringLiteral("/articles"));
  QDir().mkpath(source + QStringLiteral("/questions"));

  const QList<QByteArray> files = FuzzBytes(data, size).split('\n');
  QByteArray current;
  int index = 0;
  auto flush = [&] {
    if (index == 0) Write(source + QStringLiteral("/bank.json"), current);
    else if (index < kMaxFiles)
      Write(source + (index % 2 ? QStringLiteral("/articles/%1.json") : QStringLiteral("/questions/%1.json")).arg(index),
            current);
    current.clear();
    ++index;
  };
  for (const QByteArray& line : files) {
    if (line == "--") {
      flush();
      continue;
    }
    if (!current.isEmpty()) current += '\n';
    current += line;
  }
  flush();

  const QString out = work.filePath(QStringLiteral("out.mdb"));
  try {
    BuildBankFromSource(source, out, QByteArray());
  } catch (const BankBuildError&) {
  } catch (const SqlError&) {
  }
  QFile::remove(out);
  return 0;
}
