/*
 * Drives ImportWindow, alone or opened from ChapterBrowser, through choosing a file, previewing,
 * importing and closing, over a bank built with ImportContent. Every modal question goes to a
 * ScriptedResponder built by answering(). File dialogs get a path, a screen question may run a
 * callback that works the import window while it is open, and anything else is answered 1. SetUp
 * writes a shared-string xlsx of MixedRows into a temporary directory, so any test can choose it
 * at once. Results are compared through CounterDump and single-column queries on ADOCn1.
 */
#include "authoring/import_window.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "import_files.h"
#include "practice/chapter_browser.h"
#include "shell/services/app_state.h"
#include "store/bank.h"
#include "test_files.h"
#include "toolkit/modal_responder.h"

namespace {

using ModalResponder::Question;

// The two option texts most rows use.
const QStringList kTwo = {QStringLiteral("对的"), QStringLiteral("错的")};

// Two good rows, a row whose stem is already in the chapter and a faulty one.
QVector<Cells> MixedRows() {
  // Besides two good rows, the third row repeats 题干2, a stem already stored in chapter 010203, and
  // the fourth names chapter 0199, which the bank does not have. The second row links article
  // A00001002.
  return {QuestionCells("单选题", "010203", "导入的第一题。", kTwo, "A"),
          QuestionCells("多选题", "010203", "导入的第二题。", kTwo, "AB", "A00001002"),
          QuestionCells("计算", "010203", "题干2", {}, ""),
          QuestionCells("单选题", "0199", "章节不存在。", kTwo, "A")};
}

class ImportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState::currentPaperNo = 1;
    AppState::screenMode = QStringLiteral("1024");
    dm = bank.open();
    // An assertion in SetUp stops the test before its body if the workbook cannot be written.
    ASSERT_TRUE(WriteZip(file, XlsxEntries(WithHeader(MixedRows()), XlsxStrings::Shared)));
  }
  void TearDown() override { AppState::screenMode = QStringLiteral("1024"); }

  Database& db() { return dm->ADOCn1; }
  static QPushButton* button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static void click(QWidget* window, const char* name) { QTest::mouseClick(button(window, name), Qt::LeftButton); }
  // Answers the file chooser with `chosen`, message dialogs with their button.
  ModalResponder::Script answering(const QString& chosen, const std::function<QVariant(const Question&)>& screen = {}) {
    // `chosen` and `screen` are captured by value because the script outlives this call.
    return [chosen, screen](const Question& q) -> QVariant {
      if (q.kind == QLatin1String("open-file") || q.kind == QLatin1String("save-file")) return chosen;
      if (q.kind == QLatin1String("screen") && screen) return screen(q);
      // 1 answers every other dialog or message box with its accepting button.
      return 1;
    };
  }
  // Returns -1 when no header matches, which `shown` turns into a readable mismatch instead of
  // reading a missing column.
  static int columnNamed(QTableWidget* table, const QString& header) {
    for (int c = 0; c < table->columnCount(); ++c)
      if (table->horizontalHeaderItem(c)->text() == header) return c;
    return -1;
  }
  static QStringList dialogTexts(const QList<Question>& asked) {
    QStringList texts;
    for (const Question& q : asked)
      if (q.kind == QLatin1String("dialog")) texts.append(q.text);
    return texts;
  }

  FixtureBank bank{ImportContent};
  std::unique_ptr<Bank> dm;
  QTemporaryDir dir;
  // `dir` is declared before `file`, so it already exists when this initializer calls
  // dir.filePath.
  QString file = dir.filePath(QStringLiteral("试题.xlsx"));
};

}  // namespace

// The import window opens from the browser's import button as a screen question. The callback does
// the whole session inside it and records what it saw, and afterwards the browser's counter1 must
// have risen by the two imported rows.
TEST_F(ImportWindowTest, ImportsFromTheChapterBrowserAndRaisesItsTotal) {
  ChapterBrowser browser(*dm);
  QStringList verdicts;
  QString summary;
  bool importEnabled = false;
  ScriptedResponder responder(answering(file, [&](const Question& q) {
    auto* window = qobject_cast<ImportWindow*>(q.window);
    EXPECT_TRUE(window);
    // Stops early when the window is not an ImportWindow, so the clicks below never run on null.
    if (!window) return QVariant(0);
    click(window, "chooseFile");
    auto* preview = window->findChild<QTableWidget*>(QStringLiteral("preview"));
    const int verdictColumn = columnNamed(preview, QStringLiteral("结果"));
    for (int r = 0; r < preview->rowCount(); ++r) verdicts.append(preview->item(r, verdictColumn)->text());
    // Every field that will be stored is there to see before importing.
    auto shown = [&](int row, const QString& header) {
      const int column = columnNamed(preview, header);
      return column < 0 ? QStringLiteral("(no column %1)").arg(header) : preview->item(row, column)->text();
    };
    EXPECT_EQ(shown(1, QStringLiteral("答案")), QStringLiteral("AB"));
    EXPECT_EQ(shown(1, QStringLiteral("考点")), QStringLiteral("A00001002"));
    EXPECT_TRUE(shown(1, QStringLiteral("选项")).startsWith(QStringLiteral("A．"))) << qPrintable(shown(1, QStringLiteral("选项")));
    EXPECT_EQ(shown(1, QStringLiteral("章节代码")), QStringLiteral("010203"));
    summary = window->findChild<QLabel*>(QStringLiteral("summary"))->text();
    importEnabled = button(window, "startImport")->isEnabled();
    // The faulty row stands out from the good ones.
    EXPECT_NE(preview->item(3, verdictColumn)->foreground().color(), preview->item(0, verdictColumn)->foreground().color());
    click(window, "startImport");
    EXPECT_FALSE(button(window, "startImport")->isEnabled());  // nothing is left to import
    click(window, "close");
    return QVariant();
  }));
  browser.show();
  // Read before importing, so the check afterwards can compare with total plus 2.
  const int total = browser.findChild<QLCDNumber*>(QStringLiteral("counter1"))->intValue();
  click(&browser, "import");

  EXPECT_EQ(verdicts, (QStringList{QStringLiteral("可导入"), QStringLiteral("可导入"), QStringLiteral("重复：本章节已有此题"),
                                   QStringLiteral("章节代码不存在")}));
  EXPECT_EQ(summary, QStringLiteral("可导入 2 道，有误 1 行，重复 1 行"));
  EXPECT_TRUE(importEnabled);
  EXPECT_EQ(dialogTexts(responder.asked()), QStringList{QStringLiteral("已导入 2 道试题，跳过重复 1 行，有误 1 行未导入。")});
  EXPECT_EQ(browser.findChild<QLCDNumber*>(QStringLiteral("counter1"))->intValue(), total + 2);
  // The second imported row is looked up by the id it was stored under; it keeps answer AB and has
  // its point in k3.
  EXPECT_EQ(db().scalar(QStringLiteral("select a2 from tab_answ where a1='US01020321200002'")).toString(), QStringLiteral("AB"));
  EXPECT_EQ(db().scalar(QStringLiteral("select k3 from tab_answ where a1='US01020321200002'")).toString(),
            QStringLiteral("A00001002"));
}

// Each way of closing is tried after a file is chosen and two rows are ready. None may import a
// row, leave a transaction open or change CounterDump.
TEST_F(ImportWindowTest, ClosesEveryWayWithoutImporting) {
  struct Way {
    const char* name;
    std::function<void(ImportWindow&, QDialog& owner)> close;
  };
  const Way ways[] = {
      {"its button", [](ImportWindow& w, QDialog&) { click(&w, "close"); }},
      {"Esc", [](ImportWindow& w, QDialog&) { QTest::keyClick(&w, Qt::Key_Escape); }},
      {"window manager", [](ImportWindow& w, QDialog&) { w.close(); }},
      {"owner closing", [](ImportWindow&, QDialog& owner) { owner.close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ScriptedResponder responder(answering(file));
    const QString before = CounterDump(db());
    // A ScreenDialog owns the window, so closing the owner is one of the ways the window can go.
    ScreenDialog owner;
    owner.show();
    ImportWindow window(*dm, &owner);
    window.show();
    click(&window, "chooseFile");
    ASSERT_EQ(window.plan().readyCount(), 2);
    way.close(window, owner);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.importedCount(), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(CounterDump(db()), before);
  }
}

// After a paper-2 exam (whose type table has no single choice), as at any time: the
// types a row may name come from its chapter's subject, never from the last paper.
TEST_F(ImportWindowTest, SavesATemplateWhoseExampleIsPassedOverAndWhoseRowsImportAfterAnyExam) {
  AppState::currentPaperNo = 2;
  // The name is chosen without an extension; the window saves under that name plus .csv.
  const QString chosen = dir.filePath(QStringLiteral("模板"));
  ScriptedResponder responder(answering(chosen));
  ImportWindow window(*dm);
  window.show();
  click(&window, "saveTemplate");
  const QString saved = chosen + QStringLiteral(".csv");
  const QByteArray bytes = ReadTestFile(saved);
  // The saved template starts with the UTF-8 byte order mark.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(dialogTexts(responder.asked()), QStringList{QStringLiteral("模板已保存！")});
  // The three BOM bytes are skipped before decoding and splitting on CRLF, and exactly two lines
  // are expected: the header and the example row.
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"单选题\",\"010203\",\"【示例，不导入】"))) << qPrintable(lines[1]);

  ScriptedResponder again(answering(saved));
  click(&window, "chooseFile");
  ASSERT_EQ(window.plan().rows.size(), 1);
  // Reading the unchanged template marks its only row Example, which is not ready to import, so
  // the import button stays disabled.
  EXPECT_EQ(window.plan().rows[0].verdict, ImportVerdict::Example);
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("startImport"))->isEnabled());

  // The learner's own row in its place imports.
  ASSERT_TRUE(WriteTestFile(saved, QString(lines[0] + QStringLiteral("\r\n") + QString(lines[1]).remove(QStringLiteral("【示例，不导入】"))).toUtf8()));
  ScriptedResponder edited(answering(saved));
  click(&window, "chooseFile");
  ASSERT_EQ(window.plan().rows.size(), 1);
  EXPECT_EQ(window.plan().rows[0].verdictText, QStringLiteral("可导入"));
}

TEST_F(ImportWindowTest, ExplainsWhatItCannotImport) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;  // empty: the rows are listed
    const char* summary;
  };
  QStringList withoutStem = ImportColumnNames();
  withoutStem.removeAll(QStringLiteral("题干"));
  // The first case drops the 题干 column from the header, so the file is refused with a message and
  // no summary. The second has only a row of an unknown type, so the rows are listed with none
  // importable.
  const Case cases[] = {
      {"missing column", CsvText({}, withoutStem).toUtf8(), "文件缺少必需的列：题干。请使用“保存模板”得到的格式。", ""},
      {"only faulty rows", CsvText({QuestionCells("论述题", "010203", "题型不对。", kTwo, "A")}).toUtf8(), "",
       "可导入 0 道，有误 1 行，重复 0 行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString csv = dir.filePath(QStringLiteral("bad.csv"));
    ASSERT_TRUE(WriteTestFile(csv, c.bytes));
    ScriptedResponder responder(answering(csv));
    ImportWindow window(*dm);
    window.show();
    click(&window, "chooseFile");
    // c.message[0] is the terminating zero for an empty text, meaning no message is expected.
    EXPECT_EQ(dialogTexts(responder.asked()), c.message[0] ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("summary"))->text(), QString::fromUtf8(c.summary));
    EXPECT_FALSE(button(&window, "startImport")->isEnabled());
  }
}

TEST_F(ImportWindowTest, AFailedImportKeepsNothingAndSaysSo) {
  // The trigger aborts the insert of the second row's text into tab_exer, so the import fails
  // partway, after the first row was written. CounterDump matching `before` then shows that the
  // first row was undone as well.
  ASSERT_EQ(sqlite3_exec(db().handle(),
                         "create trigger refuse_second before insert on tab_exer when new.A1 = 'US01020321200002' "
                         "begin select raise(abort, 'refused'); end",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  const QString before = CounterDump(db());
  ScriptedResponder responder(answering(file));
  ImportWindow window(*dm);
  window.show();
  click(&window, "chooseFile");
  click(&window, "startImport");
  EXPECT_EQ(dialogTexts(responder.asked()), QStringList{QStringLiteral("未导入任何试题：题库暂时无法使用，请稍后再试！")});
  EXPECT_EQ(CounterDump(db()), before);
  EXPECT_EQ(window.importedCount(), 0);
  EXPECT_TRUE(button(&window, "startImport")->isEnabled());  // the learner may try again
}

TEST_F(ImportWindowTest, AnImportOnAFullDiskSaysTheDiskIsFullAndKeepsNothing) {
  // Far more than the pages a fresh bank has to spare.
  QVector<Cells> rows;
  // 300 rows, each with a stem of 400 repeated characters after its number.
  for (int i = 1; i <= 300; ++i)
    rows.append(QuestionCells("单选题", "010203", QStringLiteral("磁盘满时导入的第%1题：").arg(i) + QString(400, QChar(0x9898)),
                              kTwo, "A"));
  ASSERT_TRUE(WriteZip(file, XlsxEntries(WithHeader(rows), XlsxStrings::Shared)));
  ScriptedResponder responder(answering(file));
  ImportWindow window(*dm);
  window.show();
  click(&window, "chooseFile");
  ASSERT_TRUE(button(&window, "startImport")->isEnabled());
  const QString before = CounterDump(db());
  // max_page_count is capped at the current page count, so the bank cannot grow and SQLite reports
  // it full. The cap comes after the preview and after `before`, so only the import meets it.
  db().scalar(QStringLiteral("pragma max_page_count = %1").arg(db().scalar(QStringLiteral("pragma page_count")).toLongLong()));
  click(&window, "startImport");
  EXPECT_EQ(dialogTexts(responder.asked()),
            QStringList{QStringLiteral("未导入任何试题：磁盘空间已满，请删除不需要的文件、腾出磁盘空间后再试！")});
  EXPECT_EQ(CounterDump(db()), before);
  EXPECT_EQ(window.importedCount(), 0);
  EXPECT_TRUE(button(&window, "startImport")->isEnabled());  // to try again once there is room
}

// On each layout the browser's import button must lie inside the browser, be wide enough for its
// text and not overlap the entry, settings or close buttons. Every button of the import window
// must also fit inside the window and be wide enough for its text.
TEST_F(ImportWindowTest, ButtonsStayWholeOnBothLayouts) {
  for (const char* mode : {"800", "1024"}) {
    SCOPED_TRACE(mode);
    AppState::screenMode = QString::fromLatin1(mode);
    ChapterBrowser browser(*dm);
    browser.show();
    const QPushButton* import = button(&browser, "import");
    ASSERT_TRUE(import && import->isVisible());
    EXPECT_TRUE(browser.rect().contains(import->geometry()));
    // The rendered width of the text is the least width the button may have.
    EXPECT_GE(import->width(), import->fontMetrics().horizontalAdvance(import->text()));
    for (const char* face : {"entry", "settings", "close"})
      EXPECT_FALSE(import->geometry().intersects(button(&browser, face)->geometry())) << face;

    ImportWindow window(*dm);
    window.show();
    for (const QPushButton* b : window.findChildren<QPushButton*>()) {
      EXPECT_TRUE(window.rect().contains(b->geometry())) << b->objectName().toStdString();
      EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->objectName().toStdString();
    }
  }
}
