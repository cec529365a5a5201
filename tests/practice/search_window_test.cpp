/*
 * Tests SearchWindow alone and as opened from ChapterBrowser and RegulationBrowser, on a bank
 * opened from DemoProgram. The helpers find the window's widgets by object name: the status label,
 * the result list, and the markup each hit carries under MarkedRowDelegate::kMarkupRole. Tests
 * that open modal screens handle them through a ScriptedResponder. It inspects the search window,
 * picks a hit, and then checks where that choice leads: the practice set or the article view.
 * Other tests feed hostile text, close the window in each way, and damage the search index. That
 * last test checks both the rebuild and the message shown when another program holds the bank.
 */
#include "practice/search_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "bank_snapshot.h"
#include "damaged_search_index.h"
#include "demo_program.h"
#include "practice/chapter_browser.h"
#include "regulations/regulation_browser.h"
#include "store/bank.h"
#include "toolkit/marked_rows.h"
#include "toolkit/modal_responder.h"

namespace {

// The label named status holds the line that reports hits or the reason for none.
QString Status(QWidget* window) { return window->findChild<QLabel*>(QStringLiteral("status"))->text(); }

QListView* Results(QWidget* window) { return window->findChild<QListView*>(QStringLiteral("results")); }

// The result model's row count, 0 after a search that finds nothing.
int HitCount(QWidget* window) { return Results(window)->model()->rowCount(); }

void DoubleClickHit(QWidget* window, int row) {
  QListView* list = Results(window);
  const QModelIndex index = list->model()->index(row, 0);
  // Scrolling first makes the row's visualRect a point inside the viewport, where the clicks land.
  list->scrollTo(index);
  // The view takes a double click only on the row it saw pressed first.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

QString HitMarkup(QWidget* window, int row) {
  // The raw markup, including the span tags that mark the matched words.
  return Results(window)->model()->index(row, 0).data(MarkedRowDelegate::kMarkupRole).toString();
}

// The text a hit shows, markup left out.
QString HitText(QWidget* window, int row) {
  QTextDocument document;
  document.setHtml(HitMarkup(window, row));
  // QTextDocument parses the markup, so the plain text can be searched for the words alone.
  return document.toPlainText();
}

class SearchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = demo.open();
    ASSERT_TRUE(dm->connected());
  }
  void type(QWidget* screen, const char* box, const QString& text) {
    // Finds the line edit by object name, so the same helper serves the browsers' boxes and the
    // window's own.
    auto* edit = screen->findChild<QLineEdit*>(QString::fromLatin1(box));
    // Typed as an input method commits it: the test keyboard knows no Chinese keys.
    edit->clear();
    edit->insert(text);
  }

  DemoProgram demo;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(SearchWindowTest, TheChapterBrowserListsMarkedHitsAndPractisesFromTheChosenOne) {
  QStringList hitIds;
  QString practisedFirst;
  int practisedCount = 0;
  QStringList shownStatus;
  // On the search screen it checks every hit, double-clicks the second and presses Escape. On the
  // practice screen that follows, it records the current a1 and the record count.
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    // Message boxes get Ok, so only screens are examined.
    if (q.kind != QLatin1String("screen")) return QMessageBox::Ok;
    if (auto* search = qobject_cast<SearchWindow*>(q.window)) {
      shownStatus << Status(search);
      hitIds = search->hitIds();
      EXPECT_GE(hitIds.size(), 2);
      for (int row = 0; row < hitIds.size(); ++row) {
        // An excerpt around the first match, the words marked.
        const QString text = HitText(search, row);
        EXPECT_TRUE(text.contains(QStringLiteral("安全生产")) || text.contains(QStringLiteral("责任")))
            << text.toStdString();
        EXPECT_TRUE(HitMarkup(search, row).contains(QStringLiteral("<span"))) << text.toStdString();
      }
      // Choosing a hit leaves the search window open, and the Escape below closes it.
      DoubleClickHit(search, 1);
      EXPECT_TRUE(search->isVisible()) << "the hits stay for the next one";
      QTest::keyClick(search, Qt::Key_Escape);
      return {};
    }
    // The practice screen, on the hits with the chosen one first.
    practisedFirst = dm->Cn1Query_tm.text(QStringLiteral("a1"));
    practisedCount = dm->Cn1Query_tm.recordCount();
    q.window->close();
    return {};
  });
  ChapterBrowser browser(*dm);
  browser.show();
  type(&browser, "searchBox", QStringLiteral("安全生产 责任"));
  QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
  // The search screen must have come up exactly once.
  ASSERT_EQ(shownStatus.size(), 1);
  EXPECT_TRUE(shownStatus.first().startsWith(QStringLiteral("找到 %1 条试题").arg(hitIds.size())))
      << shownStatus.first().toStdString();
  // Practice starts on hit index 1, the one double-clicked, and holds every hit.
  EXPECT_EQ(practisedFirst, hitIds.value(1));
  EXPECT_EQ(practisedCount, hitIds.size());
  EXPECT_TRUE(browser.isVisible());
}

// Enter in the box runs the search and nothing else: no practice starts when the search
// window closes, and the list stays on the chapter it was on.
TEST_F(SearchWindowTest, EnterInTheChapterBrowsersBoxOnlySearches) {
  QStringList shown;
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    // Screens are logged by class name and other modals by text, so a one-entry log proves only
    // SearchWindow appeared.
    shown << (q.kind == QLatin1String("screen") ? q.window->metaObject()->className() : q.text);
    if (q.window && q.kind == QLatin1String("screen")) q.window->close();
    return QMessageBox::Ok;
  });
  ChapterBrowser browser(*dm);
  browser.show();
  const int chapterRow = 2;
  // A chapter row is selected first, so the checks can show that Enter neither moves the grid nor
  // changes C1.
  browser.grid()->selectRow(chapterRow);
  const QString chapter = dm->Cn1Table_kmmc.text(QStringLiteral("C1"));
  ASSERT_GT(chapter.size(), 2) << "a chapter row, not a subject";
  type(&browser, "searchBox", QStringLiteral("安全生产"));
  // Return and keypad Enter are separate keys, so both are tried.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    shown.clear();
    QTest::keyClick(browser.findChild<QLineEdit*>(QStringLiteral("searchBox")), key);
    EXPECT_EQ(shown, QStringList{QStringLiteral("SearchWindow")});
    EXPECT_EQ(browser.grid()->currentIndex().row(), chapterRow);
    EXPECT_EQ(dm->Cn1Table_kmmc.text(QStringLiteral("C1")), chapter);
  }
}

TEST_F(SearchWindowTest, HostileTextIsSearchedAsWrittenAndNothingBreaks) {
  SearchWindow window(*dm, SearchKind::Question);
  window.show();
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("heading"))->text(), QStringLiteral("搜索试题"));
  const struct {
    const char* text;
    const char* status;
  } cases[] = {
      {"'; drop table tab_answ; --", "没有找到包含“'; drop table tab_answ; --”的试题。"},
      {"\" OR \"", "没有找到包含“\" OR \"”的试题。"},
      {"%*[]", "没有找到包含“%*[]”的试题。"},
      {"<b>安全</b>", "没有找到包含“<b>安全</b>”的试题。"},
      {"   ", "请输入要搜索的文字。"},
  };
  // Each text comes back whole in the not-found status, quotes, SQL and tags included, and yields
  // no hits. Blank input gets a prompt instead.
  for (const auto& c : cases) {
    type(&window, "searchText", QString::fromUtf8(c.text));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
    EXPECT_EQ(Status(&window), QString::fromUtf8(c.status)) << c.text;
    EXPECT_EQ(HitCount(&window), 0) << c.text;
  }
  // tab_answ still has rows after the text that contains a drop.
  EXPECT_GT(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ")).toInt(), 0);
  // With no hits, the button that opens one stays disabled.
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("openHit"))->isEnabled());
}

TEST_F(SearchWindowTest, ANoteIsFoundAndEveryWayOutClosesTheWindow) {
  const QString id = dm->ADOCn1.scalar(QStringLiteral("select min(A1) from tab_answ")).toString();
  // The note goes into A14 of the lowest A1, making that question the only hit for its words.
  dm->ADOCn1.exec(QStringLiteral("update tab_answ set A14=? where A1=?"), {QStringLiteral("考前再看一遍这道题"), id});
  const std::function<void(SearchWindow&)> ways[] = {
      [](SearchWindow& w) { QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton); },
      [](SearchWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
      [](SearchWindow& w) { w.close(); },
  };
  for (const auto& closeIt : ways) {
    SearchWindow window(*dm, SearchKind::Question);
    window.show();
    window.search(QStringLiteral("考前再看"));
    EXPECT_EQ(window.hitIds(), QStringList{id});
    closeIt(window);
    EXPECT_FALSE(window.isVisible());
    // Leaving by any route chooses no article.
    EXPECT_TRUE(window.chosenArticle().isEmpty());
  }
}

TEST_F(SearchWindowTest, TheRegulationBrowserOpensTheChosenArticle) {
  QString chosen;
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    auto* search = qobject_cast<SearchWindow*>(q.window);
    if (!search) return QMessageBox::Ok;
    EXPECT_FALSE(search->hitIds().isEmpty()) << Status(search).toStdString();
    // The last hit is chosen, and unlike in the chapter browser, double-clicking it closes the
    // search window.
    chosen = search->hitIds().value(search->hitIds().size() - 1);
    DoubleClickHit(search, search->hitIds().size() - 1);
    EXPECT_FALSE(search->isVisible());
    return {};
  });
  RegulationBrowser browser(*dm);
  browser.show();
  type(&browser, "searchBox", QStringLiteral("生产经营单位"));
  QTest::mouseClick(browser.findChild<QPushButton*>(QStringLiteral("fullTextButton")), Qt::LeftButton);
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(browser.view(), RegulationBrowser::View::Articles);
  EXPECT_EQ(dm->m_queryDetail.text(QStringLiteral("ftid")), chosen);
  ASSERT_NE(browser.articleList(), nullptr);
  // currentRow counts from 0 and recNo from 1, so the list row and the detail record match.
  EXPECT_EQ(browser.articleList()->currentRow() + 1, dm->m_queryDetail.recNo());
}

TEST_F(SearchWindowTest, ADamagedIndexIsRebuiltForTheSearchOrTheLearnerIsToldWhyNot) {
  Database& bank = dm->ADOCn1;
  DamageSearchIndex(bank);
  // The check confirms that only the index is damaged before any search runs.
  ASSERT_TRUE(OnlyTheSearchIndexIsFoundDamaged(bank));
  // A snapshot taken now shows later whether the failed rebuild left the bank untouched.
  const std::vector<std::string> before = BankSnapshot(bank);
  SearchWindow window(*dm, SearchKind::Question);
  window.show();
  const auto search = [&] {
    type(&window, "searchText", QStringLiteral("安全生产 责任"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("searchButton")), Qt::LeftButton);
  };
  QStringList said;
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    said << q.caption + QLatin1Char('|') + q.text;
    return QVariant(QMessageBox::Ok);
  });
  {
    // Another program writing: the index cannot be made again now.
    Database other;
    ASSERT_TRUE(other.open(demo.programDir() + BankRelativePath(), BankKey()));
    // Another connection holds the write lock, so the rebuild cannot write, and the 50 ms busy
    // wait makes it fail quickly.
    other.exec(QStringLiteral("begin immediate"));
    bank.setBusyTimeout(50);
    search();
    // One prompt explains why no search ran.
    EXPECT_EQ(said, QStringList{QStringLiteral("提示|搜索索引已损坏，重建未能完成：题库正被其他程序使用，请稍后再试！")});
    EXPECT_EQ(HitCount(&window), 0);
    EXPECT_EQ(BankSnapshot(bank), before);
    other.exec(QStringLiteral("rollback"));
  }
  said.clear();
  // With the lock released, the rebuild runs without a prompt and the status reports it before the
  // count.
  search();
  EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Status(&window).startsWith(QStringLiteral("搜索索引已损坏，已重新建立。找到 %1 条试题").arg(window.hitIds().size())))
      << Status(&window).toStdString();
  EXPECT_FALSE(window.hitIds().isEmpty());
  const QStringList hits = window.hitIds();
  // A third search finds the index sound: a plain status and the same hits.
  search();
  EXPECT_TRUE(Status(&window).startsWith(QStringLiteral("找到 "))) << Status(&window).toStdString();
  EXPECT_EQ(window.hitIds(), hits);
}
