/*
 * Turns a CSV or .xlsx file into validated ImportRow records for question import. ReadImportFile
 * picks the reader from the file suffix and its opening bytes. CSV bytes are decoded (UTF-8 with
 * or without a byte-order mark, else GB18030) and split by ParseCsv. An .xlsx package is opened
 * with libzip: the workbook and its relationships locate the first sheet, and the shared strings
 * and style number formats let each cell read as Excel displays it. Both paths yield numbered
 * TableRows, which RowsOfTable maps to fields by header name. Byte, row, column and cell-length
 * limits are enforced throughout.
 */
#include "authoring/import_file.h"

#include <zip.h>

#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>

#include "toolkit/number_format.h"

namespace {

// The header cells are compared with these names after all whitespace is removed from them.
const QString kTypeColumn = QStringLiteral("题型");
const QString kChapterColumn = QStringLiteral("章节代码");
const QString kStemColumn = QStringLiteral("题干");
const QString kAnswerColumn = QStringLiteral("答案");
const QString kAnalysisColumn = QStringLiteral("解析");
const QString kPointsColumn = QStringLiteral("考点");
// Cells further right than this are no column of the template.
constexpr int kColumnLimit = 64;

// Index 0 gives 选项A, index 3 gives 选项D; the letters follow from adding the index to 'A'.
QString OptionColumn(int index) { return QStringLiteral("选项") + QChar(u'A' + index); }

// ---------------------------------------------------------------------------
// Rows from a table of cells, by the header's column names

struct TableRow {
  int rowNumber;
  QStringList cells;
};

// A cut cell keeps one character past kImportCellLimit, so it still counts as over the limit.
QString Capped(QString text) {
  if (text.size() > kImportCellLimit) text.truncate(kImportCellLimit + 1);
  return text;
}

// A row made only of whitespace counts as blank and is skipped, without counting towards the row
// limit.
bool IsBlank(const QStringList& cells) {
  for (const QString& cell : cells)
    if (!cell.trimmed().isEmpty()) return false;
  return true;
}

class ColumnMap {
 public:
  // Removing whitespace lets "题 干" match 题干; when a name appears twice, its leftmost column wins.
  explicit ColumnMap(const QStringList& header) {
    for (int i = 0; i < header.size(); ++i) {
      QString name = header[i];
      name.remove(QRegularExpression(QStringLiteral("\\s")));
      if (!index_.contains(name)) index_.insert(name, i);
    }
    QStringList missing;
    // Only these four columns are required; a missing option, analysis or points column just
    // yields empty text.
    for (const QString& required : {kTypeColumn, kChapterColumn, kStemColumn, kAnswerColumn})
      if (!index_.contains(required)) missing.append(required);
    if (!missing.isEmpty())
      throw ImportFileError(QStringLiteral("文件缺少必需的列：%1。请使用“保存模板”得到的格式。")
                                .arg(missing.join(QStringLiteral("、"))));
  }

  // An absent column, or a row shorter than the column's index, gives an empty string.
  QString cell(const QStringList& cells, const QString& column) const {
    const int i = index_.value(column, -1);
    return i >= 0 && i < cells.size() ? Capped(cells[i]) : QString();
  }

 private:
  QHash<QString, int> index_;
};

// The first table row is the header; each later row keeps its source row number from the TableRow.
QVector<ImportRow> RowsOfTable(const QVector<TableRow>& table) {
  if (table.isEmpty()) throw ImportFileError(QStringLiteral("文件是空的，没有表头和试题。"));
  const ColumnMap columns(table.first().cells);
  QVector<ImportRow> rows;
  for (qsizetype r = 1; r < table.size(); ++r) {
    const QStringList& cells = table[r].cells;
    if (IsBlank(cells)) continue;
    // The check comes before the append, so exactly kImportRowLimit question rows are accepted and
    // one more throws.
    if (rows.size() >= kImportRowLimit)
      throw ImportFileError(QStringLiteral("文件中的试题过多，一次最多导入 %1 行。").arg(kImportRowLimit));
    ImportRow row;
    row.rowNumber = table[r].rowNumber;
    row.type = columns.cell(cells, kTypeColumn);
    row.chapter = columns.cell(cells, kChapterColumn);
    row.stem = columns.cell(cells, kStemColumn);
    for (int i = 0; i < kImportOptionCount; ++i) row.options.append(columns.cell(cells, OptionColumn(i)));
    row.answer = columns.cell(cells, kAnswerColumn);
    row.analysis = columns.cell(cells, kAnalysisColumn);
    row.points = columns.cell(cells, kPointsColumn);
    rows.append(row);
  }
  // A file with a header and only blank rows fails here.
  if (rows.isEmpty()) throw ImportFileError(QStringLiteral("文件中没有试题。"));
  return rows;
}

// ---------------------------------------------------------------------------
// CSV

// Quoted fields may hold commas, doubled quotes and line breaks; a quote inside an
// unquoted field is taken as it stands.
QVector<TableRow> ParseCsv(const QString& text) {
  QVector<TableRow> table;
  QStringList cells;
  QString cell;
  bool quoted = false;
  // anything marks the current row as having content, so text ending in a line break adds no empty
  // row: "a,b\n" gives one row, "a,b" gives the same row through the final check.
  bool anything = false;
  int rowNumber = 1;
  auto endCell = [&] {
    cells.append(cell);
    cell.clear();
  };
  auto endRow = [&] {
    endCell();
    table.append(TableRow{rowNumber++, cells});
    cells.clear();
    anything = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c != u'"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == u'"') {
        cell += c;
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    // A quote opens a quoted field only at the start of a cell; after text, as in ab"c, it is kept
    // as a character.
    if (c == u'"' && cell.isEmpty()) {
      quoted = true;
      anything = true;
    } else if (c == u',') {
      endCell();
      anything = true;
    } else if (c == u'\r' || c == u'\n') {
      // CRLF counts as one break and a lone CR or LF also ends the row; breaks inside quotes stay
      // in the cell and do not advance rowNumber.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRow();
    } else {
      cell += c;
      anything = true;
    }
    if (cell.size() > kImportCellLimit) cell.truncate(kImportCellLimit + 1);
  }
  if (anything || !cell.isEmpty() || !cells.isEmpty()) endRow();
  return table;
}

// ---------------------------------------------------------------------------
// .xlsx: a zip container of XML files

struct ZipCloser {
  // The archive is only ever opened read-only, so it is discarded rather than written back when
  // closed.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

const QString kDamaged = QStringLiteral("Excel 文件内容已损坏，无法读取。");

class XlsxPackage {
 public:
  explicit XlsxPackage(const QString& path) {
    int error = 0;
    archive_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive_) throw ImportFileError(QStringLiteral("文件不是有效的 Excel（.xlsx）文件。"));
  }

  bool has(const QString& name) const { return zip_name_locate(archive_.get(), name.toUtf8().constData(), 0) >= 0; }

  // An entry, unpacked; refuses one that unpacks beyond reason whatever its header claims.
  QByteArray read(const QString& name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_.get(), name.toUtf8().constData(), 0, &stat) != 0) throw ImportFileError(kDamaged);
    // The size in the entry header is checked first when present; the loop below counts the real
    // bytes too, since the header may be wrong.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(kImportByteLimit)) throw TooLarge();
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive_.get(), name.toUtf8().constData(), 0));
    if (!file) throw ImportFileError(kDamaged);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) throw ImportFileError(kDamaged);
      if (n == 0) break;
      // The check happens before appending, so at most kImportByteLimit bytes are held for any
      // entry.
      if (bytes.size() + n > kImportByteLimit) throw TooLarge();
      bytes.append(buffer, qsizetype(n));
    }
    return bytes;
  }

 private:
  static ImportFileError TooLarge() {
    return ImportFileError(QStringLiteral("Excel 文件解压后过大，已拒绝读取。"));
  }
  std::unique_ptr<zip_t, ZipCloser> archive_;
};

void CheckXml(const QXmlStreamReader& xml) {
  if (xml.hasError()) throw ImportFileError(kDamaged);
}

// The text of a shared or inline string: its <t> runs, without phonetic guides.
QString ReadStringItem(QXmlStreamReader& xml) {
  const QString element = xml.name().toString();
  QString text;
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"rPh") ++phonetic;
    else if (xml.isEndElement() && xml.name() == u"rPh") --phonetic;
    else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0) text += xml.readElementText();
    else if (xml.isEndElement() && xml.name() == element) break;
    if (text.size() > kImportCellLimit) text.truncate(kImportCellLimit + 1);
  }
  CheckXml(xml);
  return text;
}

// Without this entry the list is empty, and every shared-string cell then reads as empty text.
QStringList ReadSharedStrings(const XlsxPackage& package) {
  const QString entry = QStringLiteral("xl/sharedStrings.xml");
  if (!package.has(entry)) return {};
  QStringList strings;
  QXmlStreamReader xml(package.read(entry));
  while (!xml.atEnd()) {
    // A string's position in this list is its index, which cells of type "s" refer to.
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") strings.append(ReadStringItem(xml));
  }
  CheckXml(xml);
  return strings;
}

// What the workbook says of itself: its sheets in order, the first one's entry, and
// where its date serials count from.
struct Workbook {
  QString firstSheetEntry;
  QStringList sheetNames;
  DateSystem dates = DateSystem::From1900;
};

bool IsTrue(QStringView value) { return value == u"1" || value == u"true"; }

// Only the first sheet's relationship id is kept; the attribute is matched by its local name "id",
// whatever its namespace prefix.
Workbook ReadWorkbook(const XlsxPackage& package) {
  const QString noSheet = QStringLiteral("Excel 文件中没有工作表。");
  if (!package.has(QStringLiteral("xl/workbook.xml"))) throw ImportFileError(noSheet);
  Workbook book;
  QString relationId;
  QXmlStreamReader workbook(package.read(QStringLiteral("xl/workbook.xml")));
  while (!workbook.atEnd()) {
    if (workbook.readNext() != QXmlStreamReader::StartElement) continue;
    if (workbook.name() == u"workbookPr" && IsTrue(workbook.attributes().value(QStringLiteral("date1904"))))
      book.dates = DateSystem::From1904;
    if (workbook.name() != u"sheet") continue;
    book.sheetNames.append(workbook.attributes().value(QStringLiteral("name")).toString());
    for (const QXmlStreamAttribute& attribute : workbook.attributes())
      if (attribute.name() == u"id" && relationId.isEmpty()) relationId = attribute.value().toString();
  }
  CheckXml(workbook);
  const QString relations = QStringLiteral("xl/_rels/workbook.xml.rels");
  if (relationId.isEmpty() || !package.has(relations)) throw ImportFileError(noSheet);
  QXmlStreamReader rels(package.read(relations));
  QString target;
  while (target.isEmpty() && !rels.atEnd()) {
    if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
        rels.attributes().value(QStringLiteral("Id")) == relationId)
      target = rels.attributes().value(QStringLiteral("Target")).toString();
  }
  CheckXml(rels);
  if (target.isEmpty()) throw ImportFileError(noSheet);
  // A relative target is resolved under xl/: "worksheets/sheet1.xml" becomes
  // "xl/worksheets/sheet1.xml"; a target beginning with '/' is taken from the package root.
  book.firstSheetEntry =
      target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(QStringLiteral("xl/") + target);
  if (!package.has(book.firstSheetEntry)) throw ImportFileError(noSheet);
  return book;
}

// The number format of each cell style (a cell's s attribute), as its code.
QStringList ReadStyleNumberFormats(const XlsxPackage& package) {
  const QString entry = QStringLiteral("xl/styles.xml");
  if (!package.has(entry)) return {};
  QHash<int, QString> custom;
  QStringList formats;
  bool cellStyles = false;
  QXmlStreamReader xml(package.read(entry));
  while (!xml.atEnd()) {
    xml.readNext();
    // This check comes before the start-element test so that the cellXfs end tag clears the flag.
    if (xml.name() == u"cellXfs") cellStyles = xml.isStartElement();
    if (!xml.isStartElement()) continue;
    // When a numFmtId attribute is missing, toInt gives 0.
    const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
    if (xml.name() == u"numFmt") custom.insert(id, xml.attributes().value(QStringLiteral("formatCode")).toString());
    else if (xml.name() == u"xf" && cellStyles) formats.append(custom.value(id, BuiltInNumberFormatCode(id)));
  }
  CheckXml(xml);
  return formats;
}

// How the workbook shows numbers.
struct NumberLook {
  QStringList formatOfStyle;
  DateSystem dates = DateSystem::From1900;
};

// "AB12" → 27 (0-based); -1 when the reference names no column.
int ColumnOfReference(QStringView reference) {
  // Example: for "AB12", A gives 1 and B gives 1×26+2 = 28, and the result is 27. Once the running
  // value passes kColumnLimit the reference returns kColumnLimit, which ReadSheet drops. A
  // reference with no leading letter returns -1.
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && reference[i].isLetter(); ++i) {
    column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    if (column > kColumnLimit) return kColumnLimit;
  }
  return i == 0 ? -1 : column - 1;
}

// A number as its cell shows it: 2021年9月1日, 50%, 1,500.
QString ShownNumber(const QString& stored, int style, const NumberLook& look) {
  bool ok = false;
  const double value = stored.toDouble(&ok);
  // Text that does not parse as a number is returned as it stands; a style without an entry gets
  // an empty format code.
  if (!ok) return stored;
  return FormatSpreadsheetNumber(value, look.formatOfStyle.value(style), look.dates);
}

// A formula cell gives its cached value, or nothing; it is never worked out.
QString ReadCell(QXmlStreamReader& xml, const QStringList& shared, const NumberLook& look) {
  // A cell with no s attribute uses style 0; reading continues to the cell's end tag, and a
  // formula's text is read past and ignored.
  const QString type = xml.attributes().value(QStringLiteral("t")).toString();
  const int style = xml.attributes().value(QStringLiteral("s")).toInt();
  QString value;
  QString inlineText;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isEndElement() && xml.name() == u"c") break;
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"v") value = Capped(xml.readElementText());
    else if (xml.name() == u"is") inlineText = ReadStringItem(xml);
    else if (xml.name() == u"f") xml.readElementText();
  }
  CheckXml(xml);
  if (type == u"inlineStr") return inlineText;
  if (type == u"s") {
    bool ok = false;
    const int index = value.toInt(&ok);
    // A non-numeric or out-of-range shared-string index gives an empty cell.
    return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
  }
  if (type == u"str") return value;
  // A boolean value "1" reads as TRUE and any other non-empty value as FALSE.
  if (type == u"b") return value.isEmpty() ? QString() : value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (type == u"e") return {};
  // Cells with no type, or a type not matched above, are handled as numbers and formatted by their
  // style.
  return value.isEmpty() ? value : ShownNumber(value, style, look);
}

// Every row element counts towards the row limit, blank or not, plus one for the header; cells
// found before the first row are ignored.
QVector<TableRow> ReadSheet(const QByteArray& sheet, const QStringList& shared, const NumberLook& look) {
  QVector<TableRow> table;
  QXmlStreamReader xml(sheet);
  int column = -1;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"row") {
      bool ok = false;
      const int number = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
      // A row without a readable r number follows the previous row's number, or is row 1 when it
      // comes first.
      table.append(TableRow{ok ? number : (table.isEmpty() ? 1 : table.last().rowNumber + 1), {}});
      if (table.size() > kImportRowLimit + 1)
        throw ImportFileError(QStringLiteral("文件中的试题过多，一次最多导入 %1 行。").arg(kImportRowLimit));
      column = -1;
    } else if (xml.name() == u"c" && !table.isEmpty()) {
      const int named = ColumnOfReference(xml.attributes().value(QStringLiteral("r")));
      // A cell without a usable reference takes the column after the previous cell in its row.
      column = named >= 0 ? named : column + 1;
      const QString text = ReadCell(xml, shared, look);
      // Empty cells are never stored, so a row's list ends at its last non-empty cell, padded with
      // empty strings before it.
      if (column >= kColumnLimit || text.isEmpty()) continue;
      QStringList& cells = table.last().cells;
      while (cells.size() <= column) cells.append(QString());
      cells[column] = text;
    }
  }
  CheckXml(xml);
  return table;
}

}  // namespace

// The template's column order: type, chapter, stem, the option columns, answer, analysis, points.
QStringList ImportColumnNames() {
  QStringList names = {kTypeColumn, kChapterColumn, kStemColumn};
  for (int i = 0; i < kImportOptionCount; ++i) names.append(OptionColumn(i));
  names << kAnswerColumn << kAnalysisColumn << kPointsColumn;
  return names;
}

// A leading byte-order mark is stripped and the rest decoded as UTF-8; otherwise strict UTF-8 is
// tried, then GB18030. A file that neither encoding decodes cleanly is refused rather than read
// with replaced characters.
QString DecodeImportText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder gbk("GB18030", QStringConverter::Flag::Stateless);
  const QString wide = gbk.isValid() ? QString(gbk.decode(bytes)) : QString();
  if (!gbk.isValid() || gbk.hasError())
    throw ImportFileError(QStringLiteral("无法识别文件的编码，请将 CSV 文件存为 UTF-8 或 GBK 编码。"));
  return wide;
}

QVector<ImportRow> ReadImportCsv(const QByteArray& bytes) { return RowsOfTable(ParseCsv(DecodeImportText(bytes))); }

// The workbook is read first, so a package with no usable sheet fails before any strings or styles
// are unpacked.
ImportFileRows ReadImportXlsx(const QString& path) {
  const XlsxPackage package(path);
  const Workbook book = ReadWorkbook(package);
  const QStringList shared = ReadSharedStrings(package);
  const NumberLook look{ReadStyleNumberFormats(package), book.dates};
  ImportFileRows read{RowsOfTable(ReadSheet(package.read(book.firstSheetEntry), shared, look)), {}};
  if (book.sheetNames.size() > 1)
    read.sheetNote = QStringLiteral("工作簿有 %1 个工作表，只读取了第一个工作表“%2”。")
                         .arg(book.sheetNames.size())
                         .arg(book.sheetNames.first());
  return read;
}

ImportFileRows ReadImportFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw ImportFileError(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path));
  // The limit applies to the file on disk; .xlsx entries are limited again when unpacked.
  if (file.size() > kImportByteLimit) throw ImportFileError(QStringLiteral("文件过大，无法导入。"));
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xls"))
    throw ImportFileError(QStringLiteral("不支持旧版 .xls 文件，请在 Excel 中另存为 .xlsx 或 CSV 后再导入。"));
  // Checked on the opening bytes, so a zip package saved under another suffix is still read as
  // .xlsx; a .csv suffix always means CSV.
  const bool zipped = file.peek(4) == QByteArray("PK\x03\x04", 4);
  if (suffix == QLatin1String("xlsx") || (suffix != QLatin1String("csv") && zipped)) {
    // The file is closed before libzip opens the same path itself.
    file.close();
    return ReadImportXlsx(path);
  }
  return {ReadImportCsv(file.readAll()), {}};
}
