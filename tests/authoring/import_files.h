/*
 * Builds the input files that the import tests feed to the program. ImportContent extends the
 * authoring bank with a 判断题 type, and QuestionCells lays out one question row in the template's
 * column order. CsvText turns rows into CSV text, while XlsxEntries and WriteZip turn them into an
 * xlsx package on disk. WithHeader puts the program's own header row first so a sheet reads like
 * its template. The xlsx writer can emit text either as shared strings or inline, so both ways of
 * reading cells are exercised.
 */
#pragma once

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QStringEncoder>
#include <QStringList>
#include <QVector>

#include "authoring/question_import.h"
#include "authoring_support.h"

// The authoring tree plus a true/false type, for files that try every answer page.
inline void ImportContent(BankWriter& w) {
  AuthoringContent(w);
  // Type 41 joins the type table of paper 1.
  w.addType(1, {41, QStringLiteral("判断题"), 1, 1, 1.0});
}

// A row in the template's column order: 题型, 章节代码, 题干, 选项A … 选项F, 答案, 解析, 考点.
using Cells = QStringList;

// Every row has the same width: three leading cells, kImportOptionCount option cells, then answer,
// analysis and points. Options beyond kImportOptionCount are dropped and missing ones become empty
// cells.
inline Cells QuestionCells(const QString& type, const QString& chapter, const QString& stem,
                           const QStringList& options, const QString& answer, const QString& points = {},
                           const QString& analysis = {}) {
  Cells cells = {type, chapter, stem};
  for (int i = 0; i < kImportOptionCount; ++i) cells.append(i < options.size() ? options[i] : QString());
  // The analysis is appended before the points, although the parameters take points first.
  cells << answer << analysis << points;
  return cells;
}

// Quotes a field only when it holds a comma, a double quote or a newline, doubling inner quotes:
// a"b,c becomes "a""b,c". Any other field is written bare.
inline QString CsvField(const QString& cell) {
  if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n')))
    return cell;
  return QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The header and the rows as CSV text, lines ended by CRLF.
inline QString CsvText(const QVector<Cells>& rows, const QStringList& header = ImportColumnNames()) {
  QString text;
  // The header is written as the first line.
  QVector<Cells> all = {header};
  all += rows;
  for (const Cells& row : all) {
    QStringList fields;
    for (const QString& cell : row) fields.append(CsvField(cell));
    text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  }
  return text;
}

// Encodes text as GBK, for CSV files that are not in UTF-8.
inline QByteArray Gbk(const QString& text) { return QStringEncoder("GBK").encode(text); }

// Writes a zip file with the given entries, through the same library the program reads it with.
inline bool WriteZip(const QString& path, const QMap<QString, QByteArray>& entries) {
  int error = 0;
  // ZIP_TRUNCATE makes the new archive replace any file already at the path instead of adding to
  // it.
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
    // The final 0 tells libzip not to free the buffer. The QByteArray in `entries` keeps owning
    // it, and it must stay alive until zip_close.
    zip_source_t* source = zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
    if (!source || zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0) {
      // On failure the source is released and zip_discard closes the archive without writing its
      // changes.
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;  // the buffers are read here
}

inline QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Turns a zero-based column index into spreadsheet letters. 0 gives A and 25 gives Z. For 26: c=27
// yields A and then c=1, which yields a second A, so the result is AA.
inline QString ColumnLetters(int column) {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters;
}

// Shared stores each cell as an index into sharedStrings.xml; Inline keeps the text inside the
// cell itself.
enum class XlsxStrings { Shared, Inline };

// The entries of a workbook with one sheet holding the rows; `extraCells`, hand-written
// cell XML, ends the last row.
inline QMap<QString, QByteArray> XlsxEntries(const QVector<Cells>& rows, XlsxStrings strings,
                                             const QString& extraCells = {}) {
  // Empty cells are skipped entirely, so a row can jump in its column letters, and the reader must
  // place each cell by its r reference.
  QStringList shared;
  QString sheetRows;
  for (int r = 0; r < rows.size(); ++r) {
    sheetRows += QStringLiteral("<row r=\"%1\">").arg(r + 1);
    for (int c = 0; c < rows[r].size(); ++c) {
      if (rows[r][c].isEmpty()) continue;
      const QString ref = ColumnLetters(c) + QString::number(r + 1);
      if (strings == XlsxStrings::Shared) {
        // The index is taken before appending, so the first shared string is 0.
        sheetRows += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
        shared.append(rows[r][c]);
      } else {
        // xml:space="preserve" keeps leading and trailing spaces of the text.
        sheetRows += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                         .arg(ref, XmlEscaped(rows[r][c]));
      }
    }
    // The hand-written cells go inside the last row, before the row element closes.
    if (r + 1 == rows.size()) sheetRows += extraCells;
    sheetRows += QStringLiteral("</row>");
  }
  QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                               "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
  for (const QString& s : shared) sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(XmlEscaped(s));
  sst += QStringLiteral("</sst>");
  // The workbook reaches its sheet only through relationship rId7, which points at
  // worksheets/data.xml, so the reader has to follow the relationships to find it.
  // sharedStrings.xml is written even when it is empty because the strings are inline.
  return {
      {QStringLiteral("[Content_Types].xml"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {QStringLiteral("xl/workbook.xml"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
       "<sheet name=\"试题\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId3\" Type=\"sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"worksheets/data.xml\"/></Relationships>"},
      {QStringLiteral("xl/worksheets/data.xml"),
       (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
        sheetRows + QStringLiteral("</sheetData></worksheet>"))
           .toUtf8()},
      {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()},
  };
}

// Puts ImportColumnNames first, as the header row.
inline QVector<Cells> WithHeader(const QVector<Cells>& rows) {
  QVector<Cells> all = {ImportColumnNames()};
  all += rows;
  return all;
}
