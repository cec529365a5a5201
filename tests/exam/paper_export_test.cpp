/*
 * Tests export of a paper table to an OpenDocument text file. The fixture bank gets five question
 * types, two regulations with articles and a shared case stem. SetUp then fills tab_exam1 from
 * Questions(), putting the stems of own questions in tab_exer. ExportPaper runs under a scripted
 * responder, and the written .odt is read back by pulling its XML parts out with a python3 zipfile
 * one-liner and parsing them with QXmlStreamReader. The checks cover paragraph order, carried
 * formatting, the default Chinese face and language, the failure paths, and the dialog that offers
 * to open the document or its folder.
 */
#include "exam/paper_export.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>

#include "bank_source.h"
#include "exam/paper_assembly.h"
#include "store/schema.h"
#include "fixture_bank.h"
#include "shell/services/app_state.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

const QString kPaper = QStringLiteral("tab_exam1");
// Used both as the document's title and as the file's base name.
const QString kPaperName = QStringLiteral("第1套模拟试卷（2026-12-12）");

// One paper row: id goes to A1, key to A2, type to A13, analysis to jx and points to K3 to K12,
// while the stem lives in the bank or in tab_exer.
struct PaperQuestion {
  QString id;
  int type;
  QString key;
  QString stem;        // HTML; empty stores no stem
  QVariant analysis;   // null, or HTML
  QStringList points;  // K3 … in order; a null QString leaves the column NULL
};

// Ids starting with US mark own questions, whose stems are stored in tab_exer instead of the
// bank's question rows.
bool IsOwnQuestion(const PaperQuestion& q) { return q.id.startsWith(QStringLiteral("US")); }

// Paper order is by type, then id; the rows are listed in that order here.
const QList<PaperQuestion>& Questions() {
  // The first row has a bold stem and an analysis, with four points including a null and a blank
  // one. Next come a row with a null analysis and only K4 set, and one with an empty stem and an
  // empty but non-null analysis. Then follow a true/false pair, three subquestions sharing one
  // stem id, two own questions, and a type 99 that the type table does not hold.
  static const QList<PaperQuestion> questions = {
      {QStringLiteral("0102031100000001"),
       11,
       QStringLiteral("B"),
       QStringLiteral("<b>题干一</b>"),
       QStringLiteral("解析<i>一</i>"),
       {QStringLiteral("A00001001"), QString(), QStringLiteral(" "), QStringLiteral("B00002001")}},
      {QStringLiteral("0102031100000002"),
       11,
       QStringLiteral("A"),
       QStringLiteral("题干二"),
       QVariant(),
       {QString(), QStringLiteral("A00001002")}},
      {QStringLiteral("0102032100000001"), 21, QStringLiteral("ABD"), QString(), QString(), {}},
      {QStringLiteral("0102034100000001"), 41, QStringLiteral("A"), QStringLiteral("判断一"), QVariant(), {}},
      {QStringLiteral("0102034100000002"), 41, QStringLiteral("B"), QStringLiteral("判断二"), QVariant(), {}},
      {QStringLiteral("0102035100000001-1"), 51, QStringLiteral("A"), QStringLiteral("小题一"), QVariant(), {}},
      {QStringLiteral("0102035100000001-2"), 51, QStringLiteral("B"), QStringLiteral("小题二"), QVariant(), {}},
      {QStringLiteral("0102035100000001-3"), 51, QStringLiteral("C"), QStringLiteral("小题三"), QVariant(), {}},
      // Own questions: a 6-character chapter with serial 1000, and a 4-character chapter.
      {QStringLiteral("US0102036111000"), 61, QStringLiteral("1"), QStringLiteral("自编简答"), QVariant(), {}},
      {QStringLiteral("US010261100001"), 61, QStringLiteral("1"), QStringLiteral("自编简答二"), QVariant(), {}},
      {QStringLiteral("0102039900000001"), 99, QStringLiteral("X"), QStringLiteral("未知类型题"), QVariant(), {}},
  };
  return questions;
}

void FillPaperBank(BankWriter& writer) {
  writer.addUpgradeId(QStringLiteral("FIX-BASE"), QStringLiteral("QV-FIX"));
  writer.setPlan({0, 30, 60, QDate(2027, 6, 20), 60, 9000});
  // Each section heading in the export shows the count, the points per question and their product
  // from these rows, so type 51 with 3 questions at 4 points shows a total of 12.
  writer.addType(1, {11, QStringLiteral("单项选择题"), 10, 1, 1.0});
  writer.addType(1, {21, QStringLiteral("多项选择题"), 5, 2, 1.0});
  writer.addType(1, {41, QStringLiteral("判断题"), 10, 1, 1.0});
  writer.addType(1, {51, QStringLiteral("案例分析题"), 3, 4, 1.0});
  writer.addType(1, {61, QStringLiteral("简答题"), 1, 5, 1.0});
  writer.addRegulation(QStringLiteral("A00001"), QStringLiteral("中华人民共和国安全生产法"));
  // B00002 is removed again in SetUp, so its article is printed without a regulation name; that
  // article also has no text.
  writer.addRegulation(QStringLiteral("B00002"), QStringLiteral("已删除的条例"));
  writer.addArticle(QStringLiteral("A00001001"), QStringLiteral("第一条"),
                    SourceRichText(QStringLiteral("为了加强<b>安全生产</b>工作")));
  writer.addArticle(QStringLiteral("A00001002"), QStringLiteral("第二条"), SourceRichText(QStringLiteral("适用范围")));
  writer.addArticle(QStringLiteral("B00002001"), QStringLiteral("第九条"), QByteArray());
  // The shared stem is keyed by the subquestion ids without their -1 to -3 suffix and is printed
  // before each subquestion.
  writer.addSharedStem(QStringLiteral("0102035100000001"), SourceRichText(QStringLiteral("案例：某厂发生事故")));
  for (const PaperQuestion& q : Questions()) {
    if (IsOwnQuestion(q)) continue;  // never delivered: entered in the bank afterwards
    QuestionRow row;
    row.id = q.id;
    row.type = q.type;
    row.key = q.key;
    row.chapter = QStringLiteral("010203");
    // An empty stem leaves the row without one, so question 3 prints as its number alone.
    if (!q.stem.isEmpty()) row.stem = SourceRichText(q.stem);
    writer.addQuestion(row);
  }
}

// Paragraphs of an .odt read back from its content.xml; a paragraph that starts a
// page is marked "<page>", bold runs are collected.
struct OdtText {
  QStringList paragraphs;
  QStringList boldRuns;
};

// Runs python3's zipfile to write one archive member to standard output, waiting up to 30 seconds.
// If the process fails or the member is missing, the result is empty and the readers find no
// elements.
QByteArray OdtPart(const QString& odt, const QString& part) {
  QProcess unzip;
  unzip.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
       odt, part});
  unzip.waitForFinished(30000);
  return unzip.readAllStandardOutput();
}

QByteArray ContentXml(const QString& odt) { return OdtPart(odt, QStringLiteral("content.xml")); }

// The text properties of the default paragraph style, with the Asian face's family
// looked up among the declared faces.
QHash<QString, QString> DefaultTextProperties(const QString& odt) {
  QHash<QString, QString> faces, properties;
  QXmlStreamReader xml(OdtPart(odt, QStringLiteral("styles.xml")));
  // True only between the start and end of the paragraph family's default style, so only its text
  // properties are collected.
  bool inDefault = false;
  while (!xml.atEnd()) {
    xml.readNext();
    // End elements are tested before the start-only filter below, which would skip them.
    if (xml.isEndElement() && xml.qualifiedName() == QLatin1String("style:default-style")) inDefault = false;
    if (!xml.isStartElement()) continue;
    const auto attr = xml.attributes();
    if (xml.qualifiedName() == QLatin1String("style:font-face"))
      faces.insert(attr.value(QLatin1String("style:name")).toString(), attr.value(QLatin1String("svg:font-family")).toString());
    if (xml.qualifiedName() == QLatin1String("style:default-style"))
      inDefault = attr.value(QLatin1String("style:family")) == QLatin1String("paragraph");
    if (inDefault && xml.qualifiedName() == QLatin1String("style:text-properties"))
      for (const QXmlStreamAttribute& a : attr) properties.insert(a.qualifiedName().toString(), a.value().toString());
  }
  // The default style names the Asian face, not its family, hence the lookup; the entry is empty
  // if the face is undeclared.
  properties.insert(QStringLiteral("asian face"), faces.value(properties.value(QStringLiteral("style:font-name-asian"))));
  return properties;
}

OdtText ReadOdt(const QString& odt) {
  OdtText text;
  QSet<QString> pageStyles, boldStyles;
  // In content.xml the automatic styles precede the body, so page and bold style names are known
  // before any paragraph refers to them.
  QString currentStyle, span;
  // Counts open p and h elements; characters and spaces outside any paragraph are ignored.
  int depth = 0;  // inside a paragraph
  bool inBoldSpan = false;
  QXmlStreamReader xml(ContentXml(odt));
  while (!xml.atEnd()) {
    xml.readNext();
    const QStringView name = xml.name();
    if (xml.isStartElement()) {
      const auto attr = xml.attributes();
      if (name == QLatin1String("style")) currentStyle = attr.value(QLatin1String("style:name")).toString();
      if (name == QLatin1String("paragraph-properties") &&
          attr.value(QLatin1String("fo:break-before")) == QLatin1String("page"))
        pageStyles.insert(currentStyle);
      if (name == QLatin1String("text-properties") &&
          attr.value(QLatin1String("fo:font-weight")) == QLatin1String("bold"))
        boldStyles.insert(currentStyle);
      if (name == QLatin1String("p") || name == QLatin1String("h")) {
        ++depth;
        const bool page = pageStyles.contains(attr.value(QLatin1String("text:style-name")).toString());
        // Every paragraph is appended, empty ones included, which is why the expected lists hold
        // empty strings.
        text.paragraphs.append(page ? QStringLiteral("<page>") : QString());
      }
      if (name == QLatin1String("span")) {
        // Each span start decides afresh whether its text counts as bold, and restarts the
        // collected run.
        inBoldSpan = boldStyles.contains(attr.value(QLatin1String("text:style-name")).toString());
        span.clear();
      }
      // A text:s element stands for a run of spaces; a missing or zero text:c counts as one.
      if (name == QLatin1String("s") && depth)
        text.paragraphs.last() += QString(qMax(1, attr.value(QLatin1String("text:c")).toInt()), QLatin1Char(' '));
    } else if (xml.isEndElement()) {
      if (name == QLatin1String("p") || name == QLatin1String("h")) --depth;
      // A bold run is recorded when its span ends, holding all paragraph text since that span
      // began.
      if (name == QLatin1String("span") && inBoldSpan) text.boldRuns.append(span);
    } else if (xml.isCharacters() && depth) {
      text.paragraphs.last() += xml.text();
      span += xml.text();
    }
  }
  return text;
}

class PaperExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // programDir is set before the bank opens and before any export runs.
    AppState::currentPaperNo = 1;
    AppState::programDir = bank.programDir();
    dm = bank.open();
    ASSERT_TRUE(dm->connected());
    // The regulation of B00002001 is gone from the catalogue.
    dm->ADOCn1.exec(QStringLiteral("delete from tab_fgmc where id='B00002'"));
    dm->ADOCn1.exec(PaperTableStatement(kPaper));
    for (const PaperQuestion& q : Questions()) {
      // The analysis goes in as rich text bytes, or as a null of byte-array type when the question
      // has none.
      QVariantList values = {q.id, q.key, q.type,
                             q.analysis.isNull() ? QVariant(QMetaType::fromType<QByteArray>())
                                                 : QVariant(SourceRichText(q.analysis.toString()))};
      // All ten point columns, K3 to K12, are bound; entries past a short list and null QStrings
      // are left NULL.
      for (int k = 0; k < 10; ++k)
        values.append(k < q.points.size() && !q.points[k].isNull() ? QVariant(q.points[k]) : QVariant());
      dm->ADOCn1.exec(QStringLiteral("insert into tab_exam1 (A1,A2,A13,jx,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12) "
                                     "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      SqlArgs::List(values));
      if (IsOwnQuestion(q))
        dm->ADOCn1.exec(QStringLiteral("insert into tab_exer (A1,A15) values (?,?)"), {q.id, SourceRichText(q.stem)});
    }
  }

  QString exportPaper(QStringList* asked, int paperNo = 1) {
    ScriptedResponder responder([](const ModalResponder::Question& q) {
      // Every request to open a URL is reported as done and every other question is answered Ok,
      // so an export never waits. The recorded questions come back as kind|caption|text.
      return q.kind == QLatin1String("open-url") ? QVariant(true) : QVariant(int(QMessageBox::Ok));
    });
    // A null parent is passed, and the returned path is empty when the export fails.
    const QString path = ExportPaper(*dm, kPaper, kPaperName, paperNo, nullptr);
    for (const auto& q : responder.asked())
      asked->append(q.kind + QLatin1Char('|') + q.caption + QLatin1Char('|') + q.text);
    return path;
  }

  FixtureBank bank{FillPaperBank};
  std::unique_ptr<Bank> dm;
};

}  // namespace

// Sections 1 to 5 get Chinese ordinals, while 0, 6, 7 and negative numbers all get --, which is
// what heads the type 99 section in the export.
TEST(PaperExportTexts, SectionNumerals) {
  const QStringList expected = {QStringLiteral("--"),   QStringLiteral("一、"), QStringLiteral("二、"),
                                QStringLiteral("三、"), QStringLiteral("四、"), QStringLiteral("五、"),
                                QStringLiteral("--"),   QStringLiteral("--")};
  for (int n = 0; n < expected.size(); ++n) EXPECT_EQ(SectionNumeral(n), expected[n]) << n;
  EXPECT_EQ(SectionNumeral(-1), QStringLiteral("--"));
}

TEST_F(PaperExportTest, DocumentHoldsQuestionsThenAnswersInPaperOrder) {
  QStringList asked;
  const QString path = exportPaper(&asked);
  ASSERT_FALSE(path.isEmpty());
  // The document goes to a fixed subfolder of the documents location and is named after the paper,
  // and one dialog reports its native path.
  EXPECT_EQ(path, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                      QStringLiteral("/Quorvane/") + kPaperName + QStringLiteral(".odt"));
  EXPECT_EQ(asked, QStringList{QStringLiteral("dialog|生成文档|试卷已导出到：") + QDir::toNativeSeparators(path)});

  const OdtText odt = ReadOdt(path);
  // Numbering runs on across sections from 1 to 11, and the shared case stem precedes each of its
  // subquestions. The answers start on a new page, type 41 keys A and B print as right and wrong,
  // and types 51, 61 and 99 list only their number. Question 1's points skip its null and blank
  // entries, but question 2, whose K3 is null, prints no points at all. A null analysis prints no
  // heading, while an empty one does.
  const QStringList expected = {
      kPaperName,
      QString(),
      QString(),
      QStringLiteral("一、单项选择题[共10题，每题1分，总计10分]"),
      QStringLiteral("1、题干一"),
      QStringLiteral("2、题干二"),
      QStringLiteral("二、多项选择题[共5题，每题2分，总计10分]"),
      QStringLiteral("3、"),
      QStringLiteral("三、判断题[共10题，每题1分，总计10分]"),
      QStringLiteral("4、判断一"),
      QStringLiteral("5、判断二"),
      QStringLiteral("四、案例分析题[共3题，每题4分，总计12分]"),
      QStringLiteral("案例：某厂发生事故"),
      QStringLiteral("6、小题一"),
      QStringLiteral("案例：某厂发生事故"),
      QStringLiteral("7、小题二"),
      QStringLiteral("案例：某厂发生事故"),
      QStringLiteral("8、小题三"),
      QStringLiteral("五、简答题[共1题，每题5分，总计5分]"),
      QStringLiteral("9、自编简答"),
      QStringLiteral("10、自编简答二"),
      QStringLiteral("--未知题型[共0题，每题0分，总计0分]"),
      QStringLiteral("11、未知类型题"),
      QStringLiteral("<page>答案："),
      QString(),
      QString(),
      QStringLiteral("第1题"),
      QStringLiteral("试题答案：B"),
      QStringLiteral("试题解析："),
      QStringLiteral("解析一"),
      QStringLiteral("考点："),
      QStringLiteral("中华人民共和国安全生产法 第一条；"),
      QStringLiteral("为了加强安全生产工作"),
      // The regulation is no longer in the catalogue and the article has no text.
      QStringLiteral("第九条；"),
      QString(),
      QStringLiteral("第2题"),
      QStringLiteral("试题答案：A"),
      QStringLiteral("第3题"),
      QStringLiteral("试题答案：ABD"),
      QStringLiteral("试题解析："),
      QString(),
      QStringLiteral("第4题"),
      QStringLiteral("试题答案：正确"),
      QStringLiteral("第5题"),
      QStringLiteral("试题答案：错误"),
      QStringLiteral("第6题"),
      QStringLiteral("第7题"),
      QStringLiteral("第8题"),
      QStringLiteral("第9题"),
      QStringLiteral("第10题"),
      QStringLiteral("第11题"),
      QString(),
  };
  EXPECT_EQ(odt.paragraphs, expected) << odt.paragraphs.join(QLatin1Char('\n')).toStdString();
  // Only the answers heading starts a page.
  EXPECT_EQ(odt.paragraphs.filter(QStringLiteral("<page>")).size(), 1);
  // The stored formatting comes along.
  EXPECT_TRUE(odt.boldRuns.contains(QStringLiteral("题干一"))) << odt.boldRuns.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(odt.boldRuns.contains(QStringLiteral("安全生产")));
}

// A reader draws the Chinese in the Song face's Simplified Chinese variant, in zh-CN,
// and finds the paper's title as its heading.
TEST_F(PaperExportTest, TheDocumentNamesItsChineseFaceLanguageAndTitle) {
  QStringList asked;
  const QString path = exportPaper(&asked);
  ASSERT_FALSE(path.isEmpty());
  const QHash<QString, QString> properties = DefaultTextProperties(path);
  // The family is compared with the single quotes the file puts around it.
  EXPECT_EQ(properties.value(QStringLiteral("asian face")), QLatin1Char('\'') + SongChineseFace() + QLatin1Char('\''));
  EXPECT_EQ(properties.value(QStringLiteral("style:language-asian")), QStringLiteral("zh"));
  EXPECT_EQ(properties.value(QStringLiteral("style:country-asian")), QStringLiteral("CN"));
  EXPECT_TRUE(OdtPart(path, QStringLiteral("META-INF/manifest.xml")).contains("styles.xml"));
  const QByteArray content = ContentXml(path);
  // The title must be the only level 1 heading and must come before the first ordinary paragraph.
  const qsizetype heading = content.indexOf("<text:h text:outline-level=\"1\"");
  ASSERT_GE(heading, 0);
  EXPECT_LT(heading, content.indexOf("<text:p ")) << "the title comes first";
  EXPECT_EQ(content.count("<text:h "), 1);
  EXPECT_EQ(ReadOdt(path).paragraphs.value(0), kPaperName);
}

TEST_F(PaperExportTest, APaperThatCannotBeMadeEndsWithOneWarning) {
  const QString warning = QStringLiteral("messagebox|警告|导出试题发生错误，请退出后重试！");
  QStringList asked;
  // A paper number with no type table and, below, a missing paper table each end in an empty path
  // and exactly one warning.
  EXPECT_TRUE(exportPaper(&asked, 9).isEmpty());  // no type table of that number
  EXPECT_EQ(asked, QStringList{warning});

  dm->ADOCn1.exec(QStringLiteral("drop table tab_exam1"));
  asked.clear();
  EXPECT_TRUE(exportPaper(&asked).isEmpty());
  EXPECT_EQ(asked, QStringList{warning});
}

// After every export the learner is told where the document is and may open it or its
// folder; the desktop may have nothing behind either, and the window says so and stays.
TEST_F(PaperExportTest, TheDocumentIsShownByItsPathWithOpenAndItsFolder) {
  // For each button the desktop either opens what it is handed or reports that it cannot; folder
  // tells whether the URL handed over is the document's folder or the document itself.
  const struct {
    const char* button;
    bool desktopOpens;
    bool folder;  // what is handed to the desktop: the folder, else the document
    const char* status;
  } cases[] = {
      {"openFile", true, false, "已请系统打开这个文件"},
      {"openFile", false, false, "本机没有可以打开这个文件的程序"},
      {"openFolder", true, true, "已请系统打开所在文件夹"},
      {"openFolder", false, true, "无法打开文件夹"},
  };
  QStringList paths;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.desktopOpens ? " opens" : " does not open"));
    QString handed, status;
    bool stayed = false;
    // Captures by reference. An open-url request records the URL and returns this case's result.
    // The dialog question is answered by clicking the case's button, noting whether the window is
    // still shown and what its status label says, then clicking close.
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("open-url")) {
        handed = q.text;
        return c.desktopOpens;
      }
      QTest::mouseClick(q.window->findChild<QAbstractButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
      stayed = q.window->isVisible();
      status = q.window->findChild<QLabel*>(QStringLiteral("status"))->text();
      QTest::mouseClick(q.window->findChild<QAbstractButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
      return {};
    });
    const QString path = ExportPaper(*dm, kPaper, kPaperName, 1, nullptr);
    ASSERT_TRUE(QFileInfo(path).isFile());
    paths.append(path);
    const auto asked = responder.asked();
    // Exactly two questions arrive: the dialog first, then the open request its button triggered.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, QStringLiteral("dialog"));
    EXPECT_TRUE(asked[0].text.endsWith(QDir::toNativeSeparators(path))) << asked[0].text.toStdString();
    // The dialog offers exactly three buttons: open, open folder and close.
    EXPECT_EQ(asked[0].buttons, (QStringList{QStringLiteral("打开"), QStringLiteral("打开所在文件夹"), QStringLiteral("关闭")}));
    EXPECT_EQ(handed, QUrl::fromLocalFile(c.folder ? QFileInfo(path).absolutePath() : path).toString());
    EXPECT_TRUE(stayed);
    // Only the start of the status text is compared.
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.status))) << status.toStdString();
  }
  // Each export is a document of its own: an earlier one the learner may have worked on stays.
  EXPECT_EQ(paths.size(), QSet<QString>(paths.begin(), paths.end()).size());
  for (const QString& path : paths) EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
  // The last path still ends with the paper name's closing bracket and .odt, so nothing is added
  // between the name and the extension.
  EXPECT_TRUE(paths.last().endsWith(QStringLiteral("）.odt"))) << paths.last().toStdString();
}
