/*
 * Tests question import from end to end. Files in five encodings are written to a temporary folder
 * and read by ReadImportFile or ReadImportCsv into ImportRow values. PlanImport judges those rows
 * against a fixture bank, and ImportQuestions stores the ready ones. One shared list of row cases,
 * each with the exact verdict it must get, drives the verdict, storage and rollback tests. Its
 * order matters, because some cases depend on earlier rows in the same file. Other tests build odd
 * or hostile files byte by byte and check the ImportFileError messages.
 */
#include "authoring/question_import.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QTemporaryDir>
#include <functional>

#include "import_files.h"
#include "program_files.h"
#include "store/bank.h"
#include "test_files.h"

namespace {

// Four options reused by most cases; an empty list gives a case with no options, and a shortened
// copy lets a key point past the last option.
const QStringList kFour = {QStringLiteral("安全第一"), QStringLiteral("预防为主"), QStringLiteral("综合治理"),
                           QStringLiteral("以人为本")};

// One row of the shared table: a label for failure output, the cells as written to the file, and
// the exact verdict text PlanImport must give it.
struct RowCase {
  const char* what;
  Cells cells;
  const char* verdict;
};

// Every verdict a row can get, with the rows before it in the same file.
QVector<RowCase> RowCases() {
  // One character more than kImportCellLimit, the shortest stem that must be refused as too long.
  const QString longStem(kImportCellLimit + 1, QChar(u'长'));
  // The first seven cases are the only ready rows and are numbered 1 to 7 when stored. "stem twice
  // in the file" repeats case one with a leading space and must still be caught. "stem already in
  // the chapter" matches a stem the fixture bank already holds. The example row counts in none of
  // the three groups, so the summary reads 7 ready, 15 faulty (cases 8 to 23 less the example) and
  // 2 duplicate.
  return {
      {"single choice, key typed in lower case",
       QuestionCells("单选题", "010203", "安全生产工作的方针是什么？", kFour, "b"), "可导入"},
      {"multiple choice, letters with commas",
       QuestionCells("多选题", "010203", "哪些属于从业人员的权利？", kFour, "D,a,C", "A00001001、a00002002"), "可导入"},
      {"subjective type without options or key", QuestionCells("计算", "010203", "计算事故损失。", {}, ""), "可导入"},
      {"true/false answered in words", QuestionCells("判断题", "010203", "生产经营单位可以不培训。", {}, "错"), "可导入"},
      {"type given by its code", QuestionCells("11", "010203", "按代码给出题型。", kFour, "A"), "可导入"},
      {"chapter typed as a number", QuestionCells("单选题", "10203", "章节代码丢了前导零。", kFour, "C"), "可导入"},
      {"stem with a comma, quotes and a line break",
       QuestionCells("单选题", "010203", "含有,逗号和\"引号\"\n第二行", kFour, "D"), "可导入"},
      {"unknown type", QuestionCells("论述题", "010203", "题型不对。", kFour, "A"), "题型不存在"},
      {"unknown chapter", QuestionCells("单选题", "0199", "章节不对。", kFour, "A"), "章节代码不存在"},
      {"subject", QuestionCells("单选题", "01", "章节是大类。", kFour, "A"), "只能导入到最末一级章节"},
      {"section with chapters under it", QuestionCells("单选题", "0102", "章节是一节。", kFour, "A"),
       "只能导入到最末一级章节"},
      {"section typed as a number", QuestionCells("单选题", "102", "章节是一节，丢了前导零。", kFour, "A"),
       "只能导入到最末一级章节"},
      {"the template's example row", QuestionCells("单选题", "010203", "【示例，不导入】从业人员有权……", kFour, "A"),
       "模板示例行，不导入"},
      {"key beyond the options", QuestionCells("单选题", "010203", "只有两个选项。", kFour.mid(0, 2), "C"),
       "答案与选项不符"},
      {"single choice with two letters", QuestionCells("单选题", "010203", "单选给了两个。", kFour, "AB"),
       "答案与选项不符"},
      {"multiple choice with one letter", QuestionCells("多选题", "010203", "多选只给一个。", kFour, "A"),
       "答案与选项不符"},
      {"true/false with another word", QuestionCells("判断题", "010203", "判断给了C。", {}, "C"), "答案与选项不符"},
      {"options with a gap",
       QuestionCells("单选题", "010203", "选项B空着。", {QStringLiteral("甲"), QString(), QStringLiteral("丙")}, "A"),
       "选项不连续"},
      {"no key", QuestionCells("单选题", "010203", "没有答案。", kFour, " "), "答案为空"},
      {"unknown article", QuestionCells("单选题", "010203", "考点不对。", kFour, "A", "A00001001,A00009001"),
       "考点不存在：A00009001"},
      {"eight articles",
       QuestionCells("单选题", "010203", "考点太多。", kFour, "A", "A1 A2 A3 A4 A5 A6 A7 A8"), "考点超过7个"},
      {"empty stem", QuestionCells("单选题", "010203", "  ", kFour, "A"), "题干为空"},
      {"huge stem", QuestionCells("单选题", "010203", longStem, kFour, "A"), "题干过长"},
      {"stem already in the chapter", QuestionCells("计算", "010203", "题干1", {}, ""), "重复：本章节已有此题"},
      {"stem twice in the file", QuestionCells("单选题", "010203", " 安全生产工作的方针是什么？", kFour, "A"),
       "重复：文件中已有此题"},
  };
}

// Drops labels and verdicts so the same cells can be written into any file kind or passed to
// plan().
QVector<Cells> CaseRows() {
  QVector<Cells> rows;
  for (const RowCase& c : RowCases()) rows.append(c.cells);
  return rows;
}

// Ways of writing the same rows into a file.
struct FileKind {
  // The name is both the file name in the temporary folder and the trace label; write reports
  // whether the file was written.
  const char* name;
  std::function<bool(const QString& path, const QVector<Cells>& rows)> write;
};

// The CSV kinds differ only in their bytes: plain UTF-8, UTF-8 with a byte-order mark, and GBK.
// The workbook kinds pass the rows through WithHeader and keep text either in the shared-string
// table or inline in each cell.
const FileKind kFileKinds[] = {
    {"utf-8.csv", [](const QString& p, const QVector<Cells>& rows) { return WriteTestFile(p, CsvText(rows).toUtf8()); }},
    {"bom.csv",
     [](const QString& p, const QVector<Cells>& rows) {
       return WriteTestFile(p, QByteArray("\xEF\xBB\xBF") + CsvText(rows).toUtf8());
     }},
    {"gbk.csv", [](const QString& p, const QVector<Cells>& rows) { return WriteTestFile(p, Gbk(CsvText(rows))); }},
    {"shared.xlsx",
     [](const QString& p, const QVector<Cells>& rows) { return WriteZip(p, XlsxEntries(WithHeader(rows), XlsxStrings::Shared)); }},
    {"inline.xlsx",
     [](const QString& p, const QVector<Cells>& rows) { return WriteZip(p, XlsxEntries(WithHeader(rows), XlsxStrings::Inline)); }},
};

// Each test gets a fresh fixture bank opened in SetUp and its own temporary folder, so stored
// questions and counters never carry over between tests.
class QuestionImportTest : public ::testing::Test {
 protected:
  void SetUp() override { dm = bank.open(); }

  Database& db() { return dm->ADOCn1; }
  QString path(const QString& name) const { return dir.filePath(name); }
  // A failed write is reported with the kind's name but does not stop the test; the rows read back
  // are returned either way.
  QVector<ImportRow> readRows(const FileKind& kind, const QVector<Cells>& rows) {
    const QString file = path(QString::fromLatin1(kind.name));
    EXPECT_TRUE(kind.write(file, rows)) << kind.name;
    return ReadImportFile(file).rows;
  }
  // CSV path with no file on disk: the rows go through CsvText as UTF-8 and straight into the
  // parser.
  ImportPlan plan(const QVector<Cells>& rows) { return PlanImport(db(), ReadImportCsv(CsvText(rows).toUtf8())); }
  // Returns the ImportFileError message, or a marker text when nothing was thrown, so a missing
  // error shows up as a visible mismatch. Other exception types pass through.
  QString fileError(const std::function<void()>& read) {
    try {
      read();
    } catch (const ImportFileError& error) {
      return error.message();
    }
    return QStringLiteral("(no error)");
  }
  // Writes the given zip entries as a workbook and returns the message that reading it raises.
  QString xlsxError(const QMap<QString, QByteArray>& entries) {
    const QString file = path(QStringLiteral("hostile.xlsx"));
    EXPECT_TRUE(WriteZip(file, entries));
    return fileError([&] { ReadImportFile(file); });
  }
  // Column and table are spliced into the statement, so only the test's own constants go there;
  // the id is bound as a parameter.
  QVariant stored(const QString& column, const QString& id, const QString& table = QStringLiteral("tab_answ")) {
    return db().scalar(QStringLiteral("select %1 from %2 where a1=?").arg(column, table), {id});
  }
  // Question count for a chapter code, as CounterOf reports it from tab_kmmc.
  qint64 chapterCount(const QString& code) {
    return CounterOf(db(), QStringLiteral("tab_kmmc"), QStringLiteral("C1"), code, QStringLiteral("C3"));
  }

  // Declared before dm, so dm is destroyed first and the opened handle never outlives its bank.
  FixtureBank bank{ImportContent};
  std::unique_ptr<Bank> dm;
  QTemporaryDir dir;
};

}  // namespace

// Every file kind must give the same verdicts in the same order, so neither encoding nor format
// changes how a row is judged.
TEST_F(QuestionImportTest, GivesEveryRowItsVerdictInEveryFileKind) {
  const QVector<RowCase> cases = RowCases();
  for (const FileKind& kind : kFileKinds) {
    SCOPED_TRACE(kind.name);
    const ImportPlan result = PlanImport(db(), readRows(kind, CaseRows()));
    // ASSERT stops this kind before indexing past the end when a row was lost or added.
    ASSERT_EQ(result.rows.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
      EXPECT_EQ(result.rows[i].verdictText, QString::fromUtf8(cases[i].verdict)) << cases[i].what;
      // The header is file row 1, so case i sits on row i + 2.
      EXPECT_EQ(result.rows[i].row.rowNumber, i + 2) << cases[i].what;
    }
    // 7 + 15 + 2 = 24 of the 25 rows; the template example row is counted in none of the groups.
    EXPECT_EQ(result.summary(), QStringLiteral("可导入 7 道，有误 15 行，重复 2 行"));
    for (const ImportCandidate& c : result.rows) {
      // The code as the import reads it, shown in the preview.
      if (c.row.chapter == QLatin1String("10203")) { EXPECT_EQ(c.chapterCode, QStringLiteral("010203")); }
      // "102" is padded to "0102" in the preview even though that row is still refused as a
      // section with chapters under it.
      if (c.row.chapter == QLatin1String("102")) { EXPECT_EQ(c.chapterCode, QStringLiteral("0102")); }
      // The Example verdict and its text must go together both ways: no other row is flagged as
      // the example, and the example never shows another text.
      EXPECT_EQ(c.verdict == ImportVerdict::Example, c.verdictText == QStringLiteral("模板示例行，不导入"));
    }
  }
}

TEST_F(QuestionImportTest, StoresReadyRowsAsEntryDoesAndRaisesTheCounters) {
  // Snapshot of all counters, used only to prove the import changed some of them.
  const QString before = CounterDump(db());
  const qint64 chapter = chapterCount(QStringLiteral("010203"));
  const qint64 middle = chapterCount(QStringLiteral("0102"));
  const qint64 top = chapterCount(QStringLiteral("01"));
  const qint64 article = CounterOf(db(), QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00002002"));
  const qint64 group = CounterOf(db(), QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A"));

  // Only the plan's ready rows are stored, so seven of the 25 go in.
  const ImportPlan ready = plan(CaseRows());
  EXPECT_EQ(ImportQuestions(db(), ready), 7);
  EXPECT_NE(CounterDump(db()), before);

  // Numbered on in file order: chapter, type code, option count, sequence.
  const QString single = QStringLiteral("US01020311400001");
  // The lower-case key "b" is stored as "B", and a2_1 holds the four options.
  EXPECT_EQ(stored(QStringLiteral("a2"), single).toString(), QStringLiteral("B"));
  EXPECT_EQ(stored(QStringLiteral("a2_1"), single).toString(), QStringLiteral("4"));
  EXPECT_EQ(stored(QStringLiteral("f1"), single).toInt(), 2);
  // The stem goes to tab_exer as RTF, with each option on its own line after it, prefixed by its
  // letter.
  const QString stem = RtfToPlainText(stored(QStringLiteral("a15"), single, QStringLiteral("tab_exer")).toByteArray());
  EXPECT_EQ(stem, QStringLiteral("安全生产工作的方针是什么？\nA．安全第一\nB．预防为主\nC．综合治理\nD．以人为本"));
  // Written as the delivered bank writes a stem with its options, so the practice screens show it alike.
  EXPECT_EQ(stored(QStringLiteral("a15"), single, QStringLiteral("tab_exer")).toByteArray(),
            HtmlToRtf(QStringLiteral("安全生产工作的方针是什么？<br>A．安全第一<br>B．预防为主<br>C．综合治理<br>D．以人为本")));
  // jx stays null because row one has no analysis.
  EXPECT_TRUE(stored(QStringLiteral("jx"), single, QStringLiteral("tab_exer")).isNull());

  // Type 21, four options, sequence 00002. "D,a,C" comes back sorted and upper case as "ACD", and
  // the two article codes land in k3 and k4, the lower-case one in upper case.
  const QString multiple = QStringLiteral("US01020321400002");
  EXPECT_EQ(stored(QStringLiteral("a2"), multiple).toString(), QStringLiteral("ACD"));
  EXPECT_EQ(stored(QStringLiteral("k3"), multiple).toString(), QStringLiteral("A00001001"));
  EXPECT_EQ(stored(QStringLiteral("k4"), multiple).toString(), QStringLiteral("A00002002"));
  // Type 64 with no options or key still stores "1" in both a2 and a2_1.
  const QString subjective = QStringLiteral("US01020364100003");
  EXPECT_EQ(stored(QStringLiteral("a2"), subjective).toString(), QStringLiteral("1"));
  EXPECT_EQ(stored(QStringLiteral("a2_1"), subjective).toString(), QStringLiteral("1"));
  // The true/false row, sequence 00004, where the word answer "错" is stored as "B".
  EXPECT_EQ(stored(QStringLiteral("a2"), QStringLiteral("US01020341200004")).toString(), QStringLiteral("B"));
  // Row seven keeps its comma, quotes and line break through CSV quoting; only its first two lines
  // are compared because the options follow.
  EXPECT_EQ(RtfToPlainText(stored(QStringLiteral("a15"), QStringLiteral("US01020311400007"), QStringLiteral("tab_exer"))
                               .toByteArray())
                .section(QLatin1Char('\n'), 0, 1),
            QStringLiteral("含有,逗号和\"引号\"\n第二行"));

  // All seven went to 010203 (the only last-level chapter); they count for 0102 and 01 too.
  EXPECT_EQ(chapterCount(QStringLiteral("010203")), chapter + 7);
  EXPECT_EQ(chapterCount(QStringLiteral("0102")), middle + 7);
  EXPECT_EQ(chapterCount(QStringLiteral("01")), top + 7);
  // Only the multiple-choice row names A00002002, so that counter rises by one.
  EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_rule"), QStringLiteral("ftid"), QStringLiteral("A00002002")), article + 1);
  // Two articles of group A in one question raise the group once.
  EXPECT_EQ(CounterOf(db(), QStringLiteral("tab_fgmc"), QStringLiteral("id"), QStringLiteral("A")), group + 1);

  // The same file again finds every stored row already in its chapter.
  const ImportPlan again = plan(CaseRows());
  // Nine duplicates: the seven stored rows now match their chapter, plus the two duplicate cases.
  EXPECT_EQ(again.readyCount(), 0);
  EXPECT_EQ(again.duplicateCount(), 9);
}

TEST_F(QuestionImportTest, FindsColumnsByNameInAnyOrder) {
  // Reversing both header and cells puts every value at a new position but keeps it under its own
  // name; the extra column is unknown to the importer and must be ignored.
  QStringList header = ImportColumnNames();
  Cells row = QuestionCells("单选题", "010203", "列的顺序打乱。", kFour, "A", {}, "解析文字");
  std::reverse(header.begin(), header.end());
  std::reverse(row.begin(), row.end());
  header.append(QStringLiteral("备注"));
  row.append(QStringLiteral("不读"));
  const QVector<ImportRow> rows = ReadImportCsv(CsvText({row}, header).toUtf8());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].stem, QStringLiteral("列的顺序打乱。"));
  // The fourth option is found by its column name after the reversal.
  EXPECT_EQ(rows[0].options.value(3), QStringLiteral("以人为本"));
  EXPECT_EQ(rows[0].analysis, QStringLiteral("解析文字"));
  const ImportPlan result = PlanImport(db(), rows);
  ASSERT_EQ(result.readyCount(), 1);
  // The analysis reaches the planned question as RTF and is compared here as trimmed plain text.
  EXPECT_EQ(RtfToPlainText(result.rows[0].question.analysis).trimmed(), QStringLiteral("解析文字"));
}

TEST_F(QuestionImportTest, RefusesFilesItCannotRead) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* suffix;
    const char* message;
  };
  // Two required columns are taken out; the message must name both, type first.
  QStringList withoutAnswer = ImportColumnNames();
  withoutAnswer.removeAll(QStringLiteral("答案"));
  withoutAnswer.removeAll(QStringLiteral("题型"));
  // Messages are compared with startsWith, so detail appended after them is allowed.
  const Case cases[] = {
      {"missing columns", CsvText({}, withoutAnswer).toUtf8(), "csv", "文件缺少必需的列：题型、答案。"},
      {"header only", CsvText({}).toUtf8(), "csv", "文件中没有试题。"},
      {"empty", QByteArray(), "csv", "文件是空的"},
      {"neither UTF-8 nor GBK", QByteArray("\x81\x20\xff\xfe,", 5), "csv", "无法识别文件的编码"},
      {"not a zip", QByteArray("PK\x03\x04 broken", 11), "xlsx", "文件不是有效的 Excel（.xlsx）文件。"},
      {"old binary workbook", QByteArray("\xD0\xCF\x11\xE0", 4), "xls", "不支持旧版 .xls 文件"},
  };
  for (const Case& c : cases) {
    const QString file = path(QStringLiteral("bad.") + QLatin1String(c.suffix));
    ASSERT_TRUE(WriteTestFile(file, c.bytes));
    EXPECT_TRUE(fileError([&] { ReadImportFile(file); }).startsWith(QString::fromUtf8(c.message))) << c.what;
  }
  // A file that was never written must fail on opening.
  EXPECT_TRUE(fileError([&] { ReadImportFile(path(QStringLiteral("absent.csv"))); }).startsWith(QStringLiteral("无法打开文件")));
}

TEST_F(QuestionImportTest, ReadsGbkAndUtf8Alike) {
  const QString text = QStringLiteral("题型,章节代码\r\n单选题,010203\r\n");
  // A byte-order mark is dropped, and GBK bytes decode to the same text as UTF-8.
  EXPECT_EQ(DecodeImportText(text.toUtf8()), text);
  EXPECT_EQ(DecodeImportText(QByteArray("\xEF\xBB\xBF") + text.toUtf8()), text);
  EXPECT_EQ(DecodeImportText(Gbk(text)), text);
}

TEST_F(QuestionImportTest, WithstandsHostileWorkbooks) {
  const QVector<Cells> good = WithHeader({QuestionCells("单选题", "010203", "正常的一题。", kFour, "A")});
  // Builds a valid workbook minus one named entry.
  auto without = [&](const QString& entry) {
    QMap<QString, QByteArray> entries = XlsxEntries(good, XlsxStrings::Shared);
    entries.remove(entry);
    return entries;
  };
  // A workbook whose sheet list is empty.
  QMap<QString, QByteArray> noSheets = XlsxEntries(good, XlsxStrings::Shared);
  noSheets[QStringLiteral("xl/workbook.xml")] = "<workbook><sheets/></workbook>";
  // A sheet whose v element is never closed, so the XML cannot be parsed.
  QMap<QString, QByteArray> broken = XlsxEntries(good, XlsxStrings::Shared);
  broken[QStringLiteral("xl/worksheets/data.xml")] = "<worksheet><sheetData><row><c><v>1</c></row>";
  // A sheet one byte over kImportByteLimit, all spaces, which must be refused by size before it is
  // parsed.
  QMap<QString, QByteArray> bomb = XlsxEntries(good, XlsxStrings::Shared);
  bomb[QStringLiteral("xl/worksheets/data.xml")] = QByteArray(kImportByteLimit + 1, ' ');

  // Each way of losing the sheet gives the same message: no sheet file, no workbook, no workbook
  // relationships, or an empty sheet list.
  EXPECT_EQ(xlsxError(without(QStringLiteral("xl/worksheets/data.xml"))), QStringLiteral("Excel 文件中没有工作表。"));
  EXPECT_EQ(xlsxError(without(QStringLiteral("xl/workbook.xml"))), QStringLiteral("Excel 文件中没有工作表。"));
  EXPECT_EQ(xlsxError(without(QStringLiteral("xl/_rels/workbook.xml.rels"))), QStringLiteral("Excel 文件中没有工作表。"));
  EXPECT_EQ(xlsxError(noSheets), QStringLiteral("Excel 文件中没有工作表。"));
  EXPECT_EQ(xlsxError(broken), QStringLiteral("Excel 文件内容已损坏，无法读取。"));
  EXPECT_EQ(xlsxError(bomb), QStringLiteral("Excel 文件解压后过大，已拒绝读取。"));
}

TEST_F(QuestionImportTest, TakesCachedFormulaValuesAndNeverWorksThemOut) {
  // Row 2 of the sheet: the type and chapter come from formulas, one with a cached
  // value and one without; a huge shared string and a far-right cell follow.
  const QVector<Cells> rows = WithHeader({QuestionCells("", "", "公式单元格。", kFour, "A")});
  // K2 holds 200000 characters, far over kImportCellLimit, and XFD2 sits in the last column a
  // workbook allows.
  const QString hugeCell = QStringLiteral("<c r=\"K2\" t=\"inlineStr\"><is><t>") + QString(200000, QChar(u'解')) +
                           QStringLiteral("</t></is></c><c r=\"XFD2\"><v>7</v></c>");
  QMap<QString, QByteArray> entries = XlsxEntries(rows, XlsxStrings::Inline, hugeCell);
  QByteArray& sheet = entries[QStringLiteral("xl/worksheets/data.xml")];
  // Formulas are spliced into the sheet's second row: A2 carries a cached value, and B2 has only a
  // formula.
  sheet.replace("<row r=\"2\">",
                "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>LEFT(\"单选题\",3)</f><v>单选题</v></c>"
                "<c r=\"B2\"><f>10203</f></c>");
  const QString file = path(QStringLiteral("formulas.xlsx"));
  ASSERT_TRUE(WriteZip(file, entries));
  const QVector<ImportRow> read = ReadImportFile(file).rows;
  ASSERT_EQ(read.size(), 1);
  // The type comes from A2's cached value; B2's formula is not worked out, so the chapter reads
  // empty.
  EXPECT_EQ(read[0].type, QStringLiteral("单选题"));
  EXPECT_EQ(read[0].chapter, QString());
  // The huge cell is cut to one character over the limit, enough for planning to refuse it as too
  // long.
  EXPECT_EQ(read[0].analysis.size(), kImportCellLimit + 1);
  EXPECT_EQ(PlanImport(db(), read).rows[0].verdictText, QStringLiteral("解析过长"));

  // With a cached value the chapter is read, as a number that lost its leading zero.
  sheet.replace("<f>10203</f>", "<f>10203</f><v>10203</v>");
  // Drops the huge cell so the second read gets past the analysis check.
  sheet.replace(hugeCell.toUtf8(), "");
  ASSERT_TRUE(WriteZip(file, entries));
  const ImportPlan cached = PlanImport(db(), ReadImportFile(file).rows);
  EXPECT_EQ(cached.rows[0].row.chapter, QStringLiteral("10203"));
  EXPECT_EQ(cached.rows[0].verdictText, QStringLiteral("可导入"));
  // The planned question carries the padded code, so the lost leading zero is restored.
  EXPECT_EQ(cached.rows[0].question.chapter, QStringLiteral("010203"));
}

// A workbook LibreOffice Calc wrote (data/formats/README.md): every cell reads as the
// spreadsheet shows it, formulas by their cached value, and the learner is told that
// only the first of its two sheets was read.
TEST_F(QuestionImportTest, ReadsAWorkbookFromCalcAsTheSpreadsheetShowsIt) {
  // Row one of that workbook holds dates and times, and row two numbers, percentages and thousands
  // separators.
  const ImportFileRows read = ReadImportFile(TestDataDir() + QStringLiteral("/formats/calc-number-formats.xlsx"));
  ASSERT_EQ(read.rows.size(), 2);
  struct Shown {
    QString cell;
    const char* expected;
  };
  const ImportRow& dates = read.rows[0];
  const ImportRow& numbers = read.rows[1];
  const Shown cases[] = {
      {dates.chapter, "010203"},        {dates.options.value(0), "2021年9月1日"}, {dates.options.value(1), "2014-12-01"},
      {dates.options.value(2), "18:30"}, {dates.options.value(3), "2021"},        {numbers.options.value(0), "50%"},
      {numbers.options.value(1), "1,500"}, {numbers.options.value(2), "1,500,000"}, {numbers.options.value(3), "12.50%"},
      {numbers.options.value(4), "3.14"}, {numbers.options.value(5), "0.3"},
  };
  for (const Shown& c : cases) EXPECT_EQ(c.cell, QString::fromUtf8(c.expected));
  // The note gives the number of sheets and the name of the one that was read.
  EXPECT_EQ(read.sheetNote, QStringLiteral("工作簿有 2 个工作表，只读取了第一个工作表“试题”。"));
}

TEST_F(QuestionImportTest, RefusesRowsBeyondTheLastNumber) {
  // Takes sequence 09998 for chapter 010203, type 11 with four options, so the next free number is
  // the last one allowed.
  db().exec(QStringLiteral("insert into tab_answ (a1,a2,a2_1,a10,a13,f1) values ('US01020311409998','A','4','010203',11,2)"));
  const ImportPlan result = plan({QuestionCells("单选题", "010203", "第9999题。", kFour, "A"),
                                  QuestionCells("单选题", "010203", "第10000题。", kFour, "A")});
  EXPECT_EQ(result.rows[0].verdictText, QStringLiteral("可导入"));
  // Numbers are given in file order within one plan, so the second row would need 10000 and is
  // marked Faulty.
  EXPECT_EQ(result.rows[1].verdictText, QStringLiteral("最多只能录入9999道题！"));
  EXPECT_EQ(result.rows[1].verdict, ImportVerdict::Faulty);
  // Only the ready row is stored.
  EXPECT_EQ(ImportQuestions(db(), result), 1);
  EXPECT_EQ(stored(QStringLiteral("a2"), QStringLiteral("US0102031149999")).toString(), QStringLiteral("A"));

  // A plan made before the bank filled up stores nothing.
  const QString before = CounterDump(db());
  // The numbers are checked again when storing, so the stale plan throws with the same text and
  // leaves every counter as it was.
  EXPECT_EQ(fileError([&] { ImportQuestions(db(), result); }), QStringLiteral("最多只能录入9999道题！"));
  EXPECT_EQ(CounterDump(db()), before);
}

TEST_F(QuestionImportTest, KeepsNothingWhenAWriteFails) {
  // The third stem is refused by the bank, after two questions went in.
  ASSERT_EQ(sqlite3_exec(db().handle(),
                         "create trigger refuse_third before insert on tab_exer when new.A1 = 'US01020364100003' "
                         "begin select raise(abort, 'refused'); end",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const QString before = CounterDump(db());
  const ImportPlan ready = plan(CaseRows());
  // The trigger aborts the subjective row, the third to be stored. The failure must leave no open
  // transaction, and counters and US rows as they were, so the first two questions were undone.
  EXPECT_THROW(ImportQuestions(db(), ready), SqlError);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(CounterDump(db()), before);
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from tab_answ where Left(a1,2)='US'")).toInt(), 0);
}

TEST_F(QuestionImportTest, ReadsFormattedSharedStringsWithoutPhoneticGuides) {
  const QVector<Cells> rows = WithHeader({QuestionCells("单选题", "010203", "富文本题干", kFour, "A")});
  QMap<QString, QByteArray> entries = XlsxEntries(rows, XlsxStrings::Shared);
  // The stem's shared string is swapped for two runs, the first bold, plus a phonetic guide. If
  // XlsxEntries writes the stem differently, replace finds nothing and the stem check fails.
  entries[QStringLiteral("xl/sharedStrings.xml")].replace(
      "<si><t xml:space=\"preserve\">富文本题干</t></si>",
      "<si><r><rPr><b/></rPr><t>加粗</t></r><r><t xml:space=\"preserve\"> 的题干</t></r>"
      "<rPh sb=\"0\" eb=\"2\"><t>ジャクゼン</t></rPh></si>");
  const QString file = path(QStringLiteral("rich.xlsx"));
  ASSERT_TRUE(WriteZip(file, entries));
  const QVector<ImportRow> read = ReadImportFile(file).rows;
  ASSERT_EQ(read.size(), 1);
  // Runs are joined in order and the guide's text is left out.
  EXPECT_EQ(read[0].stem, QStringLiteral("加粗 的题干"));
  // The other shared strings are still read at their own indices.
  EXPECT_EQ(read[0].options.value(0), QStringLiteral("安全第一"));
}
