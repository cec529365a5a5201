/*
 * Drives RegulationBrowser through its two views over the RegulationBank fixture. The Catalogue
 * view is a grid of headings and regulations with padded counters and a search box; the Articles
 * view lists one regulation's articles with their text, a counter note, a key-article filter and a
 * practice button. Tests click named child widgets, press keys, and answer every modal prompt
 * through ScriptedResponder, whose asked() record they then check. Several tests write counters
 * straight into the bank's tables, either before opening or while a view is open, to show what the
 * browser reads back. TearDown restores the shared clock and screen mode.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include "practice/answer_area.h"
#include "regulation_fixture.h"
#include "regulations/regulation_browser.h"
#include "shell/services/app_state.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

namespace {

class RegulationBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = bank.openForScreens();
  }
  void TearDown() override {
    // AppClock and AppState are shared across tests, so both go back to their defaults here.
    AppClock::useSystem();
    AppState::screenMode = QStringLiteral("1024");
  }

  std::unique_ptr<RegulationBrowser> openBrowser() {
    // Shown at once, so visibility, layout and mouse clicks on children behave as they do on
    // screen.
    auto browser = std::make_unique<RegulationBrowser>(*dm);
    browser->show();
    return browser;
  }
  static QPushButton* button(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static void click(QWidget* w, const char* name) { QTest::mouseClick(button(w, name), Qt::LeftButton); }
  static QString label(QWidget* w, const char* name) {
    return w->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }
  // What a screen reader says for the label.
  static QString spoken(QWidget* w, const char* name) {
    QAccessibleInterface* face =
        QAccessible::queryAccessibleInterface(w->findChild<QLabel*>(QString::fromLatin1(name)));
    // A label with no accessible interface reads as an empty string.
    return face ? face->text(QAccessible::Name) : QString();
  }
  static QString articleText(QWidget* w) {
    return w->findChild<RichTextView*>(QStringLiteral("articleText"))->toPlainText().trimmed();
  }
  static QStringList lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static void openRegulation(RegulationBrowser& browser, const QString& id) {
    // Selects the grid row at the id's index in catalogueIds, which the catalogue test shows
    // matches the grid rows, then presses the select button as a user would.
    browser.grid()->selectRow(int(browser.catalogueIds().indexOf(id)));
    click(&browser, "selectButton");
  }
  static void clickLine(RegulationBrowser& browser, int line) {
    QListWidget* list = browser.articleList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
  }

  RegulationBank bank;
  std::unique_ptr<Bank> dm;
};

// Answers every prompt with Ok, for tests that only check what was asked.
QVariant AnswerOk(const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); }

}  // namespace

TEST_F(RegulationBrowserTest, ListsTheCatalogueInOrderWithPaddedCounters) {
  // Counters for A10003 (row 4): q=123 is right-aligned to nine characters as "      123", q1 has
  // ten digits and comes back unpadded, and a NULL q2 becomes nine spaces.
  dm->ADOCn1.exec(QStringLiteral("update tab_fgmc set q=123, q1=1234567890, q2=NULL where id='A10003'"));
  auto browser = openBrowser();
  EXPECT_EQ(browser->catalogueIds(),
            (QStringList{"A", "A1", "A10001", "A10002", "A10003", "B", "B10001"}));
  QTableWidget* grid = browser->grid();
  ASSERT_EQ(grid->rowCount(), 7);
  EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("中华人民共和国安全生产法"));
  // A10001's question count, right-aligned to the same nine-character width.
  EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("        9"));
  EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("      123"));
  EXPECT_EQ(grid->item(4, 2)->text(), QStringLiteral("1234567890"));
  EXPECT_EQ(grid->item(4, 3)->text(), QStringLiteral("         "));
  EXPECT_EQ(label(browser.get(), "title"), QStringLiteral("法规目录"));
  // In the catalogue the key and practice buttons are off and 返回 is hidden; the Articles tests
  // show these change.
  EXPECT_FALSE(button(browser.get(), "mostButton")->isEnabled());
  EXPECT_FALSE(button(browser.get(), "questionButton")->isEnabled());
  EXPECT_TRUE(button(browser.get(), "backButton")->isHidden());
}

TEST_F(RegulationBrowserTest, LaysOutBothScreenModes) {
  const struct {
    const char* mode;
    QSize window;
    int bottomRow;
    QString nameHeader;
    int nameWidth;
    int rowHeight;
  } cases[] = {
      {"1024", {900, 599}, 520, QStringLiteral("                             法 规 名 称"), 554, 35},
      {"800", {760, 504}, 425, QStringLiteral("                   法 规 名 称"), 410, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    AppState::screenMode = QString::fromLatin1(c.mode);
    auto browser = openBrowser();
    EXPECT_EQ(browser->size(), c.window);
    QTableWidget* grid = browser->grid();
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), c.nameHeader);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("  题  数"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), QStringLiteral(" 做错道次"));
    EXPECT_EQ(grid->columnWidth(0), c.nameWidth);
    EXPECT_EQ(grid->columnWidth(3), 80);
    EXPECT_EQ(grid->rowHeight(6), c.rowHeight);
    // The columns fit the grid: no sideways scrolling, nothing outside the window.
    QApplication::processEvents();
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(browser->rect().contains(grid->geometry()));
    // Both buttons keep their x position and size in either mode; only the bottom row's y moves,
    // 520 for 1024 and 425 for 800.
    EXPECT_EQ(button(browser.get(), "findButton")->geometry(), QRect(218, c.bottomRow, 75, 22));
    EXPECT_EQ(button(browser.get(), "exitButton")->geometry(), QRect(652, c.bottomRow, 75, 22));
    EXPECT_TRUE(browser->rect().contains(button(browser.get(), "exitButton")->geometry()));
  }
}

TEST_F(RegulationBrowserTest, SearchMakesTheTopmostMatchCurrentAndTreatsTextPlainly) {
  auto browser = openBrowser();
  auto* search = browser->findChild<QLineEdit*>(QStringLiteral("searchBox"));
  const struct {
    QString text;
    int currentRow;  // -1: the current row stays where it was
  } cases[] = {
      {"安全生产", 2},  // in rows 2 and 4: the upper one, every time
      {"许可证", 4},
      {"安全生产", 2},
      {"   ", -1},
      {"条例*", -1},
      {"'", -1},
      {"%", -1},
  };
  // Starts from row 5, so a search with no match can be seen to leave the current row alone.
  browser->grid()->selectRow(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const int before = browser->grid()->currentRow();
    search->setText(c.text);
    QTest::keyClick(search, Qt::Key_Return);
    // The test expects blank text, a trailing * and a lone ' or % to be taken as plain text and
    // match nothing, so the row stays wherever the previous case left it (row 2).
    EXPECT_EQ(browser->grid()->currentRow(), c.currentRow < 0 ? before : c.currentRow);
    EXPECT_EQ(browser->view(), RegulationBrowser::View::Catalogue);
  }
  search->setText(QStringLiteral("危险化学品"));
  // The find button searches like Return, and the browser's tooltip then carries the matched
  // regulation's full name.
  click(browser.get(), "findButton");
  EXPECT_EQ(browser->grid()->currentRow(), 6);
  EXPECT_EQ(browser->toolTip(), QStringLiteral("危险化学品安全管理条例"));
}

TEST_F(RegulationBrowserTest, HeadingRowsAndRegulationsWithoutArticlesAreRefused) {
  ScriptedResponder responder(AnswerOk);
  auto browser = openBrowser();
  // Heading rows A, A1 and B are each refused with a 提示 dialog, and the view stays on the
  // catalogue.
  for (const char* heading : {"A", "A1", "B"}) {
    openRegulation(*browser, QString::fromLatin1(heading));
    EXPECT_EQ(browser->view(), RegulationBrowser::View::Catalogue);
  }
  ASSERT_EQ(responder.asked().size(), 3);
  EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("dialog"));
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("提示"));
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("请选择具体章节!"));

  // A10002 has no articles: a message box says so, yet the view switches to an empty Articles list
  // with practice off.
  openRegulation(*browser, QStringLiteral("A10002"));
  ASSERT_EQ(responder.asked().size(), 4);
  EXPECT_EQ(responder.asked()[3].kind, QStringLiteral("messagebox"));
  EXPECT_EQ(responder.asked()[3].text, QStringLiteral("找不到法规!"));
  // The empty article view stays until 返回.
  EXPECT_EQ(browser->view(), RegulationBrowser::View::Articles);
  EXPECT_EQ(browser->articleList()->count(), 0);
  EXPECT_FALSE(button(browser.get(), "questionButton")->isEnabled());
  click(browser.get(), "backButton");
  EXPECT_EQ(browser->view(), RegulationBrowser::View::Catalogue);
  // 返回 lands back on A10002's own row, 3.
  EXPECT_EQ(browser->grid()->currentRow(), 3);
}

TEST_F(RegulationBrowserTest, OpeningARegulationListsItsArticlesWithTextAndCounters) {
  // Writes 2, 3 and 1 into the counters of 第二条; the note below shows these as done questions, done
  // attempts and wrong attempts, while its related count of 4 stays as the fixture set it.
  dm->ADOCn1.exec(QStringLiteral("update tab_rule set q1=2, q2=3, q4=1 where ftid='A10001002'"));
  auto browser = openBrowser();
  openRegulation(*browser, QStringLiteral("A10001"));
  EXPECT_EQ(browser->view(), RegulationBrowser::View::Articles);
  EXPECT_EQ(label(browser.get(), "title"), QStringLiteral("中华人民共和国安全生产法"));
  EXPECT_EQ(spoken(browser.get(), "title"), QStringLiteral("中华人民共和国安全生产法"));
  // The threshold here is 2; the key-article test shows the narrowed list keeping the lines that
  // count 5 and 4 and dropping the one that counts 1.
  EXPECT_EQ(browser->keyThreshold(), 2);
  // Each line is the title with its related count in brackets; 第三条's trailing spaces are gone, and
  // 第四条, with no questions, gets no count.
  EXPECT_EQ(lines(browser->articleList()),
            (QStringList{"第一条(5)", "第二条(适用范围)(4)", "第三条(1)", "第四条"}));
  EXPECT_EQ(browser->articleList()->currentRow(), 0);
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10001001"));
  EXPECT_TRUE(browser->findChild<QLineEdit*>(QStringLiteral("searchBox"))->isHidden());
  EXPECT_TRUE(button(browser.get(), "selectButton")->isHidden());
  EXPECT_TRUE(button(browser.get(), "mostButton")->isEnabled());

  const struct {
    int line;
    QString text;
    QString note;
    bool practice;
  } cases[] = {
      {1, "条文A10001002", "相关题数：4题  已做题数：2题  已做道次：3次  做错道次：1次", true},
      {3, "条文A10001004", "虽然针对该内容的习题没有，您仍要仔细阅读！", false},
      {0, "条文A10001001", "相关题数：5题  已做题数：0题  已做道次：0次  做错道次：0次", true},
  };
  // Row 3 (第四条) has no questions, so it shows a reading reminder and disables practice; going back
  // to row 0 afterwards shows its own zero counters, not 第二条's figures.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    clickLine(*browser, c.line);
    EXPECT_EQ(articleText(browser.get()), c.text);
    EXPECT_EQ(label(browser.get(), "articleNote"), c.note);
    EXPECT_EQ(spoken(browser.get(), "articleNote"), c.note);
    EXPECT_EQ(button(browser.get(), "questionButton")->isEnabled(), c.practice);
  }
}

TEST_F(RegulationBrowserTest, KeyArticlesNarrowTheListAndToggleBack) {
  ScriptedResponder responder(AnswerOk);
  auto browser = openBrowser();
  openRegulation(*browser, QStringLiteral("A10001"));
  QPushButton* most = button(browser.get(), "mostButton");
  // Moves off row 0 first, so the reset after toggling back is visible.
  clickLine(*browser, 2);

  click(browser.get(), "mostButton");
  EXPECT_EQ(lines(browser->articleList()), (QStringList{"第一条(5)", "第二条(适用范围)(4)"}));
  // The button now offers the full list, and keyFlag records the narrowed state.
  EXPECT_EQ(most->text(), QStringLiteral("全部(&A)"));
  EXPECT_EQ(browser->keyFlag(), 1);
  // Line and record stay paired in the narrowed list.
  clickLine(*browser, 1);
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10001002"));

  click(browser.get(), "mostButton");
  EXPECT_EQ(browser->articleList()->count(), 4);
  EXPECT_EQ(most->text(), QStringLiteral("重点(&M)"));
  // Toggling back restores all four lines and returns to the first article.
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10001001"));
  EXPECT_TRUE(responder.asked().isEmpty());

  // 安全生产许可证条例 has no article with questions.
  click(browser.get(), "backButton");
  // A10003's threshold is 1, but none of its articles has questions, so the key button only
  // prompts and leaves the button text, list and text as they were.
  openRegulation(*browser, QStringLiteral("A10003"));
  EXPECT_EQ(browser->keyThreshold(), 1);
  click(browser.get(), "mostButton");
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("此法规暂无重点内容！"));
  EXPECT_EQ(most->text(), QStringLiteral("重点(&M)"));
  EXPECT_EQ(lines(browser->articleList()), (QStringList{"许可第一条", "许可第二条"}));
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10003001"));
}

TEST_F(RegulationBrowserTest, ReturningReloadsTheCatalogueOnTheSameRow) {
  auto browser = openBrowser();
  openRegulation(*browser, QStringLiteral("A10001"));
  click(browser.get(), "mostButton");
  // Changed while the Articles view is open; reading 7 after 返回 shows the catalogue is reloaded
  // rather than kept.
  dm->ADOCn1.exec(QStringLiteral("update tab_fgmc set q2=7 where id='A10001'"));
  click(browser.get(), "backButton");
  // After returning, the title reads 考 点 目 录, not the 法规目录 shown on first opening.
  EXPECT_EQ(label(browser.get(), "title"), QStringLiteral("考 点 目 录"));
  EXPECT_EQ(spoken(browser.get(), "title"), QStringLiteral("考 点 目 录"));
  EXPECT_EQ(browser->articleList(), nullptr);
  EXPECT_EQ(browser->grid()->currentRow(), 2);
  EXPECT_EQ(browser->grid()->item(2, 3)->text(), QStringLiteral("        7"));
  EXPECT_EQ(browser->grid()->rowCount(), 7);
  // Returning clears the key state: the flag is 0, the button text is reset and the article list
  // is gone.
  EXPECT_EQ(browser->keyFlag(), 0);
  EXPECT_EQ(button(browser.get(), "mostButton")->text(), QStringLiteral("重点(&M)"));
  EXPECT_FALSE(button(browser.get(), "mostButton")->isEnabled());
  EXPECT_TRUE(button(browser.get(), "backButton")->isHidden());
  EXPECT_FALSE(browser->findChild<QLineEdit*>(QStringLiteral("searchBox"))->isHidden());
  // The same regulation opens again on a fresh key flag.
  openRegulation(*browser, QStringLiteral("A10001"));
  // All four lines show again, although the key filter was on before 返回.
  EXPECT_EQ(browser->articleList()->count(), 4);
}

TEST_F(RegulationBrowserTest, PracticeCoversEveryQuestionOfTheArticleAndMovesItsCounters) {
  QStringList practised;
  QString hint;
  // Plays the practice screen: it records the hint, reads a1 from every row of Cn1Query_tm,
  // answers the first question A and the second C, then closes. Every fixture question's key is A,
  // so this gives one right answer and one wrong one.
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    // Any prompt other than the practice screen is answered with 1.
    if (q.kind != QLatin1String("screen")) return 1;
    QDialog* screen = q.window;
    hint = screen->findChild<QLabel*>(QStringLiteral("hintBoard"))->text();
    Dataset& set = dm->Cn1Query_tm;
    for (set.first(); !set.eof(); set.next()) practised << set.text(QStringLiteral("a1"));
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("singleA")), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("next")), Qt::LeftButton);
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QStringLiteral("singleC")), Qt::LeftButton);
    screen->close();
    return {};
  });
  auto browser = openBrowser();
  openRegulation(*browser, QStringLiteral("A10001"));
  clickLine(*browser, 1);  // 第二条(适用范围)(4)
  click(browser.get(), "questionButton");

  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("screen"));
  // Sorted because the test does not fix the order in which rows arrive.
  practised.sort();
  EXPECT_EQ(practised, RegulationBank::SecondArticleQuestions());  // through k7, voided, any letter case
  EXPECT_EQ(hint, QStringLiteral("第二条"));
  // Back on the same article, with the answers counted.
  EXPECT_EQ(browser->view(), RegulationBrowser::View::Articles);
  EXPECT_EQ(browser->articleList()->currentRow(), 1);
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10001002"));
  // Counted from zero: two questions done, two attempts, one wrong (the C answer).
  EXPECT_EQ(label(browser.get(), "articleNote"),
            QStringLiteral("相关题数：4题  已做题数：2题  已做道次：2次  做错道次：1次"));
  EXPECT_TRUE(browser->isVisible());
}

TEST_F(RegulationBrowserTest, AnArticleWhoseQuestionsAreGoneReportsThemDone) {
  // Gives 第四条 a related count of 2 while no question links to it, so practice is enabled but finds
  // nothing; the browser shows a congratulation dialog and stays on the same article.
  dm->ADOCn1.exec(QStringLiteral("update tab_rule set q=2 where ftid='A10001004'"));
  ScriptedResponder responder(AnswerOk);
  auto browser = openBrowser();
  openRegulation(*browser, QStringLiteral("A10001"));
  clickLine(*browser, 3);
  ASSERT_TRUE(button(browser.get(), "questionButton")->isEnabled());
  click(browser.get(), "questionButton");
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].kind, QStringLiteral("dialog"));
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("恭喜你，习题已做完！"));
  EXPECT_EQ(browser->view(), RegulationBrowser::View::Articles);
  EXPECT_EQ(browser->articleList()->currentRow(), 3);
  EXPECT_EQ(articleText(browser.get()), QStringLiteral("条文A10001004"));
}

TEST_F(RegulationBrowserTest, EveryWayOutReleasesTheArticleHandle) {
  // The exit button and Escape are the two ways out checked, and each starts with the key filter
  // on.
  const std::function<void(RegulationBrowser&)> exits[] = {
      [](RegulationBrowser& b) { click(&b, "exitButton"); },
      [](RegulationBrowser& b) { QTest::keyClick(&b, Qt::Key_Escape); },
  };
  for (const auto& leave : exits) {
    auto browser = openBrowser();
    openRegulation(*browser, QStringLiteral("A10001"));
    click(browser.get(), "mostButton");
    leave(*browser);
    EXPECT_FALSE(browser->isVisible());
    // After leaving, m_queryDetail must be neither active nor filtered, even though the key filter
    // was on.
    EXPECT_FALSE(dm->m_queryDetail.active());
    EXPECT_FALSE(dm->m_queryDetail.filtered());
  }
}
