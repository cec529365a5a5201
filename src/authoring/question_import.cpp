#include "authoring/question_import.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>

#include "store/codes.h"
#include "store/schema.h"
#include "store/sql_database.h"
#include "toolkit/rtf_codec.h"

namespace {

const QString kTypeColumn = QStringLiteral("题型");
const QString kChapterColumn = QStringLiteral("章节代码");
const QString kStemColumn = QStringLiteral("题干");
const QString kAnswerColumn = QStringLiteral("答案");
const QString kAnalysisColumn = QStringLiteral("解析");
const QString kPointsColumn = QStringLiteral("考点");
const QString kReady = QStringLiteral("可导入");
const QString kLimitMessage = QStringLiteral("最多只能录入9999道题！");
// Cells further right than this are no column of the template.
constexpr int kColumnLimit = 64;
// What may stand between answer letters and between article ids.
const QRegularExpression kListSeparators(QStringLiteral("[\\s,，、;；]+"));

QString OptionColumn(int index) { return QStringLiteral("选项") + QChar(u'A' + index); }

// ---------------------------------------------------------------------------
// Rows from a table of cells, by the header's column names

struct TableRow {
  int rowNumber;
  QStringList cells;
};

QString Capped(QString text) {
  if (text.size() > kImportCellLimit) text.truncate(kImportCellLimit + 1);
  return text;
}

bool IsBlank(const QStringList& cells) {
  for (const QString& cell : cells)
    if (!cell.trimmed().isEmpty()) return false;
  return true;
}

class ColumnMap {
 public:
  explicit ColumnMap(const QStringList& header) {
    for (int i = 0; i < header.size(); ++i) {
      QString name = header[i];
      name.remove(QRegularExpression(QStringLiteral("\\s")));
      if (!index_.contains(name)) index_.insert(name, i);
    }
    QStringList missing;
    for (const QString& required : {kTypeColumn, kChapterColumn, kStemColumn, kAnswerColumn})
      if (!index_.contains(required)) missing.append(required);
    if (!missing.isEmpty())
      throw ImportFileError(QStringLiteral("文件缺少必需的列：%1。请使用“保存模板”得到的格式。")
                                .arg(missing.join(QStringLiteral("、"))));
  }

  QString cell(const QStringList& cells, const QString& column) const {
    const int i = index_.value(column, -1);
    return i >= 0 && i < cells.size() ? Capped(cells[i]) : QString();
  }

 private:
  QHash<QString, int> index_;
};

QVector<ImportRow> RowsOfTable(const QVector<TableRow>& table) {
  if (table.isEmpty()) throw ImportFileError(QStringLiteral("文件是空的，没有表头和试题。"));
  const ColumnMap columns(table.first().cells);
  QVector<ImportRow> rows;
  for (qsizetype r = 1; r < table.size(); ++r) {
    const QStringList& cells = table[r].cells;
    if (IsBlank(cells)) continue;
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
    if (c == u'"' && cell.isEmpty()) {
      quoted = true;
      anything = true;
    } else if (c == u',') {
      endCell();
      anything = true;
    } else if (c == u'\r' || c == u'\n') {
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
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > quint64(kImportByteLimit)) throw TooLarge();
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen(archive_.get(), name.toUtf8().constData(), 0));
    if (!file) throw ImportFileError(kDamaged);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) throw ImportFileError(kDamaged);
      if (n == 0) break;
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

QStringList ReadSharedStrings(const XlsxPackage& package) {
  const QString entry = QStringLiteral("xl/sharedStrings.xml");
  if (!package.has(entry)) return {};
  QStringList strings;
  QXmlStreamReader xml(package.read(entry));
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") strings.append(ReadStringItem(xml));
  }
  CheckXml(xml);
  return strings;
}

// The entry of the first worksheet, through the workbook and its relationships.
QString FirstSheetEntry(const XlsxPackage& package) {
  const QString noSheet = QStringLiteral("Excel 文件中没有工作表。");
  if (!package.has(QStringLiteral("xl/workbook.xml"))) throw ImportFileError(noSheet);
  QString relationId;
  QXmlStreamReader workbook(package.read(QStringLiteral("xl/workbook.xml")));
  while (relationId.isEmpty() && !workbook.atEnd()) {
    if (workbook.readNext() != QXmlStreamReader::StartElement || workbook.name() != u"sheet") continue;
    for (const QXmlStreamAttribute& attribute : workbook.attributes())
      if (attribute.name() == u"id") relationId = attribute.value().toString();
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
  const QString entry = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(QStringLiteral("xl/") + target);
  if (!package.has(entry)) throw ImportFileError(noSheet);
  return entry;
}

// "AB12" → 27 (0-based); -1 when the reference names no column.
int ColumnOfReference(QStringView reference) {
  int column = 0;
  qsizetype i = 0;
  for (; i < reference.size() && reference[i].isLetter(); ++i) {
    column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    if (column > kColumnLimit) return kColumnLimit;
  }
  return i == 0 ? -1 : column - 1;
}

// Numbers as a person typed them: whole numbers without decimals.
QString NumberText(const QString& stored) {
  bool ok = false;
  const double value = stored.toDouble(&ok);
  if (!ok) return stored;
  if (value == qint64(value) && qAbs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

// A formula cell gives its cached value, or nothing; it is never worked out.
QString ReadCell(QXmlStreamReader& xml, const QStringList& shared) {
  const QString type = xml.attributes().value(QStringLiteral("t")).toString();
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
    return ok && index >= 0 && index < shared.size() ? shared[index] : QString();
  }
  if (type == u"str") return value;
  if (type == u"b") return value.isEmpty() ? QString() : value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
  if (type == u"e") return {};
  return value.isEmpty() ? value : NumberText(value);
}

QVector<TableRow> ReadSheet(const QByteArray& sheet, const QStringList& shared) {
  QVector<TableRow> table;
  QXmlStreamReader xml(sheet);
  int column = -1;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"row") {
      bool ok = false;
      const int number = xml.attributes().value(QStringLiteral("r")).toInt(&ok);
      table.append(TableRow{ok ? number : (table.isEmpty() ? 1 : table.last().rowNumber + 1), {}});
      if (table.size() > kImportRowLimit + 1)
        throw ImportFileError(QStringLiteral("文件中的试题过多，一次最多导入 %1 行。").arg(kImportRowLimit));
      column = -1;
    } else if (xml.name() == u"c" && !table.isEmpty()) {
      const int named = ColumnOfReference(xml.attributes().value(QStringLiteral("r")));
      column = named >= 0 ? named : column + 1;
      const QString text = ReadCell(xml, shared);
      if (column >= kColumnLimit || text.isEmpty()) continue;
      QStringList& cells = table.last().cells;
      while (cells.size() <= column) cells.append(QString());
      cells[column] = text;
    }
  }
  CheckXml(xml);
  return table;
}

// ---------------------------------------------------------------------------
// Checking rows against the bank

QString PlainKey(const QString& text) { return text.simplified(); }

// The options belong to the stem, one per line under it, as in the delivered bank.
QString StemWithOptions(const QString& stem, const QStringList& options, int count) {
  QString text = stem.trimmed();
  for (int i = 0; i < count; ++i) text += QLatin1Char('\n') + QChar(u'A' + i) + QStringLiteral("．") + options[i].trimmed();
  return text;
}

QByteArray LinesAsRtf(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\r', u'\n');
  lines.replace(u'\n', QChar(QChar::LineSeparator));
  return PlainTextToRtf(lines);
}

struct BankFacts {
  QHash<QString, int> typeByName;  // names and code texts
  QSet<int> subjectiveTypes;
  QSet<QString> chapters;
  QHash<QString, QString> articles;  // upper-case id → id as stored
  QHash<QString, QSet<QString>> stemsByChapter;
};

void LoadTypes(Database& db, int paperNo, BankFacts& facts) {
  const QString table = TypeTableName(paperNo == 0 ? 1 : paperNo);
  if (!db.tableExists(table)) return;
  for (const QVariantList& row : db.select(QStringLiteral("select a1, b1 from %1").arg(QuoteSqlIdentifier(table))).rows) {
    const int code = row[0].toInt();
    const QString name = row[1].toString().trimmed();
    facts.typeByName.insert(name, code);
    facts.typeByName.insert(QString::number(code), code);
    if (IsSubjectiveTypeName(name) || AnswerPageOfType(code) == kPageSubjective) facts.subjectiveTypes.insert(code);
  }
}

BankFacts LoadBankFacts(Database& db, int paperNo) {
  BankFacts facts;
  LoadTypes(db, paperNo, facts);
  for (const QVariantList& row : db.select(QStringLiteral("select C1 from tab_kmmc")).rows) {
    const QString code = row[0].toString().trimmed();
    if (code != QLatin1String("xx")) facts.chapters.insert(code);
  }
  for (const QVariantList& row : db.select(QStringLiteral("select ftid from tab_rule")).rows) {
    const QString id = row[0].toString().trimmed();
    facts.articles.insert(id.toUpper(), id);
  }
  return facts;
}

const QSet<QString>& StemsOfChapter(Database& db, BankFacts& facts, const QString& chapter) {
  auto found = facts.stemsByChapter.find(chapter);
  if (found != facts.stemsByChapter.end()) return *found;
  QSet<QString> stems;
  for (const QVariantList& row :
       db.select(QStringLiteral("select b.a15 from tab_answ a, tab_exer b where a.a1=b.a1 and a.a10=?"), {chapter}).rows)
    stems.insert(PlainKey(RtfToPlainText(row[0].toByteArray())));
  return *facts.stemsByChapter.insert(chapter, stems);
}

// A code typed as a number into a spreadsheet loses its leading zero.
QString ChapterCode(const QString& cell) {
  const QString code = cell.trimmed();
  static const QRegularExpression digits(QStringLiteral("^\\d+$"));
  return code.size() % 2 == 1 && digits.match(code).hasMatch() ? QLatin1Char('0') + code : code;
}

// Options given, counted to the last filled one; -1 when one is left out before it.
int OptionCount(const QStringList& options) {
  int count = 0;
  for (int i = 0; i < options.size(); ++i)
    if (!options[i].trimmed().isEmpty()) count = i + 1;
  for (int i = 0; i < count; ++i)
    if (options[i].trimmed().isEmpty()) return -1;
  return count;
}

QString TrueFalseKey(const QString& answer) {
  static const QHash<QString, QString> words = {
      {QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("对"), QStringLiteral("A")},
      {QStringLiteral("正确"), QStringLiteral("A")}, {QStringLiteral("√"), QStringLiteral("A")},
      {QStringLiteral("B"), QStringLiteral("B")}, {QStringLiteral("错"), QStringLiteral("B")},
      {QStringLiteral("错误"), QStringLiteral("B")}, {QStringLiteral("×"), QStringLiteral("B")}};
  return words.value(answer);
}

// Option letters in option order, each once; empty when the answer is not letters
// of the options there are.
QString ChoiceKey(const QString& answer, int optionCount) {
  QString letters = answer;
  letters.remove(kListSeparators);
  QString key;
  for (int i = 0; i < optionCount; ++i)
    if (letters.contains(QChar(u'A' + i))) key += QChar(u'A' + i);
  for (const QChar c : letters)
    if (c.unicode() < u'A' || c.unicode() >= u'A' + optionCount) return {};
  return key;
}

struct Checked {
  QString fault;  // empty when the row is fine
  NewQuestion question;
  int optionCount = 0;
};

class RowChecker {
 public:
  RowChecker(Database& db, int paperNo) : db_(db), facts_(LoadBankFacts(db, paperNo)) {}

  Checked check(const ImportRow& row) const {
    Checked result;
    result.fault = fault(row, result);
    return result;
  }

  // The stem as stored, in the plain form compared for duplicates.
  static QString stemKey(const NewQuestion& question) { return PlainKey(RtfToPlainText(question.stem)); }
  bool inBank(const NewQuestion& question, const QString& key) {
    return StemsOfChapter(db_, facts_, question.chapter).contains(key);
  }

 private:
  QString fault(const ImportRow& row, Checked& out) const {
    if (row.stem.trimmed().isEmpty()) return QStringLiteral("题干为空");
    const QString tooLong = overlongColumn(row);
    if (!tooLong.isEmpty()) return tooLong + QStringLiteral("过长");
    const auto type = facts_.typeByName.constFind(row.type.trimmed());
    if (type == facts_.typeByName.cend()) return QStringLiteral("题型不存在");
    const QString chapter = ChapterCode(row.chapter);
    if (!facts_.chapters.contains(chapter)) return QStringLiteral("章节代码不存在");
    if (chapter.size() == 2) return QStringLiteral("章节代码不是具体章节");
    const QString keyFault = answerFault(*type, row, out);
    if (!keyFault.isEmpty()) return keyFault;
    const QString pointFault = pointsFault(row.points, out.question.pointIds);
    if (!pointFault.isEmpty()) return pointFault;
    out.question.chapter = chapter;
    out.question.typeCode = *type;
    out.question.options = QString::number(out.optionCount);
    out.question.stem = LinesAsRtf(StemWithOptions(row.stem, row.options, optionsShown(*type, row)));
    if (!row.analysis.trimmed().isEmpty()) out.question.analysis = LinesAsRtf(row.analysis.trimmed());
    return {};
  }

  static QString overlongColumn(const ImportRow& row) {
    const QPair<QString, QString> cells[] = {{kStemColumn, row.stem}, {kAnswerColumn, row.answer},
                                             {kAnalysisColumn, row.analysis}, {kPointsColumn, row.points}};
    for (const auto& [column, text] : cells)
      if (text.size() > kImportCellLimit) return column;
    for (int i = 0; i < row.options.size(); ++i)
      if (row.options[i].size() > kImportCellLimit) return OptionColumn(i);
    return {};
  }

  int optionsShown(int type, const ImportRow& row) const {
    return facts_.subjectiveTypes.contains(type) ? 0 : qMax(0, OptionCount(row.options));
  }

  // Subjective types take one option and the key "1", as in question entry.
  QString answerFault(int type, const ImportRow& row, Checked& out) const {
    if (facts_.subjectiveTypes.contains(type)) {
      out.optionCount = 1;
      out.question.answer = QStringLiteral("1");
      return {};
    }
    const int given = OptionCount(row.options);
    if (given < 0) return QStringLiteral("选项不连续");
    const QString answer = row.answer.trimmed().toUpper();
    if (answer.isEmpty()) return QStringLiteral("答案为空");
    const QString mismatch = QStringLiteral("答案与选项不符");
    switch (AnswerPageOfType(type)) {
      case kPageTrueFalse:
        out.optionCount = given == 0 ? 2 : given;
        out.question.answer = TrueFalseKey(answer);
        return out.question.answer.isEmpty() || out.optionCount < 2 ? mismatch : QString();
      case kPageSingle:
      case kPageMultiple:
      case kPageIndefinite: {
        out.optionCount = given;
        out.question.answer = ChoiceKey(answer, given);
        const qsizetype letters = out.question.answer.size();
        const int page = AnswerPageOfType(type);
        const bool fits = letters > 0 && (page != kPageSingle || letters == 1) && (page != kPageMultiple || letters >= 2);
        return fits ? QString() : mismatch;
      }
      default:
        out.optionCount = qMax(1, given);
        out.question.answer = answer.left(100);
        return {};
    }
  }

  QString pointsFault(const QString& cell, QStringList& ids) const {
    QStringList given = cell.split(kListSeparators, Qt::SkipEmptyParts);
    given.removeDuplicates();
    if (given.size() > kImportPointLimit) return QStringLiteral("考点超过%1个").arg(kImportPointLimit);
    for (const QString& id : given) {
      const auto article = facts_.articles.constFind(id.toUpper());
      if (article == facts_.articles.cend()) return QStringLiteral("考点不存在：") + id;
      ids.append(*article);
    }
    return {};
  }

  Database& db_;
  BankFacts facts_;
};

}  // namespace

QStringList ImportColumnNames() {
  QStringList names = {kTypeColumn, kChapterColumn, kStemColumn};
  for (int i = 0; i < kImportOptionCount; ++i) names.append(OptionColumn(i));
  names << kAnswerColumn << kAnalysisColumn << kPointsColumn;
  return names;
}

QByteArray ImportTemplateCsv(Database& db, int paperNo) {
  // The example names a type and a chapter the bank has, so it imports as it stands.
  BankFacts facts;
  LoadTypes(db, paperNo, facts);
  QString type;
  for (auto it = facts.typeByName.cbegin(); it != facts.typeByName.cend(); ++it)
    if (AnswerPageOfType(it.value()) == kPageSingle && it.key() != QString::number(it.value())) type = it.key();
  const QString chapter =
      db.scalar(QStringLiteral("select C1 from tab_kmmc where len(C1)=6 order by C1")).toString().trimmed();
  const QStringList example = {type,
                               chapter,
                               QStringLiteral("从业人员发现直接危及人身安全的紧急情况时，有权（  ）。"),
                               QStringLiteral("停止作业或者在采取可能的应急措施后撤离作业场所"),
                               QStringLiteral("继续作业"),
                               QStringLiteral("等待领导指示"),
                               QStringLiteral("拒绝报告"),
                               QString(),
                               QString(),
                               QStringLiteral("A"),
                               QStringLiteral("见《安全生产法》从业人员的权利。"),
                               QString()};
  auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells)
      quoted.append(QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  return QByteArray("\xEF\xBB\xBF") + (line(ImportColumnNames()) + line(example)).toUtf8();
}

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

QVector<ImportRow> ReadImportXlsx(const QString& path) {
  const XlsxPackage package(path);
  const QString sheet = FirstSheetEntry(package);
  const QStringList shared = ReadSharedStrings(package);
  return RowsOfTable(ReadSheet(package.read(sheet), shared));
}

QVector<ImportRow> ReadImportFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw ImportFileError(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path));
  if (file.size() > kImportByteLimit) throw ImportFileError(QStringLiteral("文件过大，无法导入。"));
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xls"))
    throw ImportFileError(QStringLiteral("不支持旧版 .xls 文件，请在 Excel 中另存为 .xlsx 或 CSV 后再导入。"));
  const bool zipped = file.peek(4) == QByteArray("PK\x03\x04", 4);
  if (suffix == QLatin1String("xlsx") || (suffix != QLatin1String("csv") && zipped)) {
    file.close();
    return ReadImportXlsx(path);
  }
  return ReadImportCsv(file.readAll());
}

int ImportPlan::readyCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Ready; }));
}

int ImportPlan::faultyCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Faulty; }));
}

int ImportPlan::duplicateCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Duplicate; }));
}

QString ImportPlan::summary() const {
  return QStringLiteral("可导入 %1 道，有误 %2 行，重复 %3 行").arg(readyCount()).arg(faultyCount()).arg(duplicateCount());
}

ImportPlan PlanImport(Database& db, int paperNo, const QVector<ImportRow>& rows) {
  RowChecker checker(db, paperNo);
  int number = NextUserQuestionNumber(db);
  QHash<QString, QSet<QString>> inFile;  // stems by chapter
  ImportPlan plan;
  for (const ImportRow& row : rows) {
    ImportCandidate candidate;
    candidate.row = row;
    const Checked checked = checker.check(row);
    candidate.verdictText = checked.fault;
    if (checked.fault.isEmpty()) {
      const QString key = checker.stemKey(checked.question);
      QSet<QString>& seen = inFile[checked.question.chapter];
      if (checker.inBank(checked.question, key)) candidate.verdictText = QStringLiteral("重复：本章节已有此题");
      else if (seen.contains(key)) candidate.verdictText = QStringLiteral("重复：文件中已有此题");
      else if (number > kMaxUserQuestionNumber) candidate.verdictText = kLimitMessage;
      if (candidate.verdictText.isEmpty()) {
        seen.insert(key);
        ++number;
        candidate.verdict = ImportVerdict::Ready;
        candidate.verdictText = kReady;
        candidate.question = checked.question;
        candidate.optionCount = checked.optionCount;
      } else if (candidate.verdictText.startsWith(QStringLiteral("重复"))) {
        candidate.verdict = ImportVerdict::Duplicate;
      }
    }
    plan.rows.append(candidate);
  }
  return plan;
}

int ImportQuestions(Database& db, const ImportPlan& plan) {
  Transaction transaction(db);
  int number = NextUserQuestionNumber(db);
  int stored = 0;
  for (const ImportCandidate& candidate : plan.rows) {
    if (candidate.verdict != ImportVerdict::Ready) continue;
    if (number > kMaxUserQuestionNumber) throw ImportFileError(kLimitMessage);
    const NewQuestion& q = candidate.question;
    InsertNewQuestion(db, UserQuestionId(q.chapter, q.typeCode, candidate.optionCount, number++), q);
    ++stored;
  }
  transaction.commit();
  return stored;
}
