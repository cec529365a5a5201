// An import file is whatever the learner picks: any CSV bytes, and any parts inside a
// zip, must give rows or be refused with ImportFileError, and no cell may come out
// longer than the readers promise.
//
// An input's first byte chooses: even, the rest is a CSV file; odd, the rest is split at
// NUL bytes into the workbook, its relationships, the first sheet and the shared
// strings of an .xlsx package, zipped by the same library the program reads it with.
#include <zip.h>

#include <QFile>

#include "authoring/import_file.h"
#include "fuzz_support.h"

namespace {

const char* const kParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                              "xl/sharedStrings.xml"};

void WriteWorkbook(const QString& path, const QList<QByteArray>& parts) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) FuzzFail("cannot make the workbook");
  for (int i = 0; i < int(std::size(kParts)) && i < parts.size(); ++i) {
    zip_source_t* source = zip_source_buffer(archive, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
    if (!source || zip_file_add(archive, kParts[i], source, ZIP_FL_OVERWRITE) < 0) FuzzFail("cannot add a part");
  }
  if (zip_close(archive) != 0) FuzzFail("cannot write the workbook");
}

void CheckRows(const QVector<ImportRow>& rows) {
  if (rows.size() > kImportRowLimit) FuzzFail("more rows than a file may hold");
  for (const ImportRow& row : rows) {
    QStringList cells = {row.type, row.chapter, row.stem, row.answer, row.analysis, row.points};
    cells += row.options;
    for (const QString& cell : cells)
      if (cell.size() > kImportCellLimit + 1) FuzzFail("a cell longer than the readers keep");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartWithWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray rest = FuzzBytes(data + 1, size - 1);
  try {
    if (data[0] % 2 == 0) {
      DecodeImportText(rest);
      CheckRows(ReadImportCsv(rest));
    } else {
      const QString path = FuzzWorkDir().filePath(QStringLiteral("fuzz.xlsx"));
      WriteWorkbook(path, rest.split('\0'));
      CheckRows(ReadImportXlsx(path).rows);
    }
  } catch (const ImportFileError&) {
    // A refusal with a message is what bad files get.
  }
  return 0;
}
