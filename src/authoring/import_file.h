#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// Reading the files questions are imported from: CSV text and .xlsx workbooks, into
// rows of cells by the template's column names. Nothing here knows the bank.

// A file that cannot be imported at all; the message is for the learner.
class ImportFileError : public std::runtime_error {
 public:
  explicit ImportFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// Options A … F: the pages of the practice screens have six.
constexpr int kImportOptionCount = 6;
// Articles a question may name: the picker links seven at most.
constexpr int kImportPointLimit = 7;
// Longer cells are refused row by row; the readers keep one character more than this.
constexpr int kImportCellLimit = 10000;
// Rows of questions one file may hold.
constexpr int kImportRowLimit = 50000;
// Bytes a file, or one entry of an .xlsx, may take once unpacked.
constexpr qint64 kImportByteLimit = qint64(64) << 20;

// One question row of an import file, its cells as written.
struct ImportRow {
  int rowNumber = 0;  // as a spreadsheet counts: the header is row 1
  QString type;
  QString chapter;
  QString stem;
  QStringList options;  // A … F, possibly empty
  QString answer;
  QString analysis;
  QString points;
};

// The header row of the template, in its order.
QStringList ImportColumnNames();
// CSV bytes as text: UTF-8 (with or without a byte-order mark), else GBK.
QString DecodeImportText(const QByteArray& bytes);
// The rows of a CSV file, columns found by their header names.
QVector<ImportRow> ReadImportCsv(const QByteArray& bytes);

struct ImportFileRows {
  QVector<ImportRow> rows;
  // Which sheet of a workbook of several was read, for the learner; else empty.
  QString sheetNote;
};
// The rows of the first worksheet of an .xlsx file, each cell as the spreadsheet
// shows it (its number format applied).
ImportFileRows ReadImportXlsx(const QString& path);
// Either kind, told by its name or, failing that, by its first bytes.
ImportFileRows ReadImportFile(const QString& path);

