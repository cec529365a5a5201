/*
 * Checks the QuestionPoints window and the ShowQuestionPoints helper against a small bank built by
 * PointsContent, which holds three regulations, three articles and four questions in one chapter.
 * Each test opens the bank in SetUp and builds a fresh window over *dm. It then loads one question
 * and reads back one of these: the point ids, the listed lines, the shown article text and
 * regulation heading, the modal flow, or the sizes. AppState::screenMode is a shared static, so
 * SetUp and TearDown both set it to "1024"; the size test can then change it without affecting
 * later tests.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "bank_source.h"
#include "fixture_bank.h"
#include "regulations/question_points.h"
#include "shell/services/app_state.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

namespace {

const QString kWithGap = QStringLiteral("0102031100000001");   // k3 化学品第三条, k4 empty, k5 第二条
const QString kOnePoint = QStringLiteral("0102031100000002");  // 第二条
const QString kNoPoints = QStringLiteral("0102031100000003");
const QString kDanglingPoint = QStringLiteral("0102031100000004");  // 第一条 and an id without article

void PointsContent(BankWriter& w) {
  w.addRegulation(QStringLiteral("A"), QStringLiteral("法律"));
  w.addRegulation(QStringLiteral("A10001"), QStringLiteral("中华人民共和国安全生产法"));
  w.addRegulation(QStringLiteral("B10001"), QStringLiteral("危险化学品安全管理条例"));
  w.addArticle(QStringLiteral("A10001001"), QStringLiteral("第一条"), SourceRichText(QStringLiteral("加强安全生产工作")));
  w.addArticle(QStringLiteral("A10001002"), QStringLiteral("第二条"), SourceRichText(QStringLiteral("适用范围")));
  w.addArticle(QStringLiteral("B10001003"), QStringLiteral("化学品第三条"), SourceRichText(QStringLiteral("危险化学品的定义")));
  // Every question below is filed under this chapter code.
  w.addChapter({QStringLiteral("010203"), QStringLiteral("章"), {}, QStringLiteral("0"), {}});
  const QList<QPair<QString, QStringList>> questions = {
      {kWithGap, {"B10001003", "A10001001", "A10001002"}},
      {kOnePoint, {"A10001002"}},
      {kNoPoints, {}},
      {kDanglingPoint, {"A10001001"}},
  };
  for (const auto& [id, points] : questions) {
    QuestionRow q;
    q.id = id;
    q.chapter = QStringLiteral("010203");
    q.key = QStringLiteral("A");
    q.stem = SourceRichText(QStringLiteral("题干"));
    q.points = points;
    w.addQuestion(q);
  }
  // Runs after addQuestion has written the rows and blanks kWithGap's middle slot, so the read
  // must skip an empty slot: of B10001003, A10001001 and A10001002, only the first and last come
  // back, still in that order.
  w.database().exec(QStringLiteral("update tab_answ set K4='' where A1=?"), {kWithGap});
  // Puts an id with no article row into kDanglingPoint's second slot; pointIds still returns it,
  // but the window lists only 第一条, as the dangling-id test expects.
  w.database().exec(QStringLiteral("update tab_answ set K4='Z99999999' where A1=?"), {kDanglingPoint});
}

class QuestionPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState::screenMode = QStringLiteral("1024");
    // dm is declared after bank, so it is destroyed first; each window takes *dm by reference and
    // lives only inside one test body.
    dm = bank.open();
  }
  void TearDown() override { AppState::screenMode = QStringLiteral("1024"); }

  static QString heading(const QWidget* w) { return w->findChild<QLabel*>(QStringLiteral("heading"))->text(); }
  static QString text(const QWidget* w) {
    return w->findChild<RichTextView*>(QStringLiteral("articleText"))->toPlainText().trimmed();
  }
  static void clickLine(QListWidget* list, int line) {
    // Clicks the centre of the item's rectangle on the viewport, so the row changes through the
    // list's own mouse handling, as a user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(line)).center());
  }

  FixtureBank bank{PointsContent};
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(QuestionPointsTest, ReadsThePointsOfAQuestionInSlotOrder) {
  const struct {
    QString question;
    bool found;
    QStringList points;
  } cases[] = {
      {kWithGap, true, {"B10001003", "A10001002"}},
      {kOnePoint, true, {"A10001002"}},
      {kDanglingPoint, true, {"A10001001", "Z99999999"}},
      {kNoPoints, false, {}},
      {QStringLiteral("no-such-question"), false, {}},
      {QStringLiteral("' or '1'='1"), false, {}},
  };
  // A new window for each case, so ids loaded for one question cannot show up in the next; a
  // question with no points, an unknown id and a quoted string all return false and leave no ids.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    QuestionPoints window(*dm);
    EXPECT_EQ(window.LoadQuestionPoints(c.question), c.found);
    EXPECT_EQ(window.pointIds(), c.points);
  }
}

TEST_F(QuestionPointsTest, EachLineShowsItsOwnArticleAndRegulation) {
  // Keyed by line text, so the checks hold whatever order the two articles are listed in.
  const QHash<QString, QPair<QString, QString>> expected = {
      {QStringLiteral("第二条"), {QStringLiteral("适用范围"), QStringLiteral("中华人民共和国安全生产法")}},
      {QStringLiteral("化学品第三条"), {QStringLiteral("危险化学品的定义"), QStringLiteral("危险化学品安全管理条例")}},
  };
  QuestionPoints window(*dm);
  ASSERT_TRUE(window.LoadQuestionPoints(kWithGap));
  window.show();
  QListWidget* list = window.articleList();
  ASSERT_EQ(list->count(), 2);
  // Loading alone makes row 0 current and shows its article before any click.
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(heading(&window), expected.value(list->item(0)->text()).second);
  EXPECT_EQ(text(&window), expected.value(list->item(0)->text()).first);
  // Whatever order the articles arrive in, each line brings its own regulation.
  for (int line : {1, 0, 1}) {
    SCOPED_TRACE(line);
    // Visiting 1, then 0, then 1 again shows that a revisited line reloads its own pair instead of
    // keeping the last one shown.
    clickLine(list, line);
    const auto& [articleText, regulation] = expected.value(list->item(line)->text());
    EXPECT_EQ(text(&window), articleText);
    EXPECT_EQ(heading(&window), regulation);
  }
}

TEST_F(QuestionPointsTest, OnePointOpensOnItsArticleAndDanglingIdsAreLeftOut) {
  const struct {
    QString question;
    QString line;
    QString text;
    QString regulation;
  } cases[] = {
      {kOnePoint, "第二条", "适用范围", "中华人民共和国安全生产法"},
      {kDanglingPoint, "第一条", "加强安全生产工作", "中华人民共和国安全生产法"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    QuestionPoints window(*dm);
    ASSERT_TRUE(window.LoadQuestionPoints(c.question));
    window.show();
    // kDanglingPoint holds two ids but only one has an article, so both questions expect exactly
    // one line.
    ASSERT_EQ(window.articleList()->count(), 1);
    EXPECT_EQ(window.articleList()->item(0)->text(), c.line);
    EXPECT_EQ(text(&window), c.text);
    EXPECT_EQ(heading(&window), c.regulation);
  }
}

TEST_F(QuestionPointsTest, IsShownOnlyForAQuestionWithPointsAndClosesOnItsButton) {
  QString seenHeading;
  bool closedByButton = false;
  // Stands in for the modal loop: when the window comes up, it records the heading, clicks the
  // close button, notes whether that hid the window, and returns no answer.
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    seenHeading = heading(q.window);
    QTest::mouseClick(q.window->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    closedByButton = !q.window->isVisible();
    return {};
  });
  QWidget caller;
  // With no points, or no such question, nothing is shown, so the responder is never asked.
  EXPECT_FALSE(ShowQuestionPoints(*dm, kNoPoints, &caller));
  EXPECT_FALSE(ShowQuestionPoints(*dm, QStringLiteral("missing"), &caller));
  EXPECT_TRUE(responder.asked().isEmpty());

  // One point is enough to show the window once, captioned 相关考点 and headed by that point's
  // regulation.
  EXPECT_TRUE(ShowQuestionPoints(*dm, kOnePoint, &caller));
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("相关考点"));
  EXPECT_EQ(seenHeading, QStringLiteral("中华人民共和国安全生产法"));
  EXPECT_TRUE(closedByButton);
  EXPECT_TRUE(caller.isVisible());  // the caller comes back
}

TEST_F(QuestionPointsTest, SizesFollowTheScreenMode) {
  const struct {
    const char* mode;
    QSize window;
    QSize list;
    QSize text;
  } cases[] = {
      {"1024", {917, 585}, {401, 516}, {513, 516}},
      {"800", {657, 421}, {185, 352}, {469, 352}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set before the window is built, since the expected sizes differ between the two modes;
    // TearDown puts 1024 back.
    AppState::screenMode = QString::fromLatin1(c.mode);
    QuestionPoints window(*dm);
    ASSERT_TRUE(window.LoadQuestionPoints(kWithGap));
    window.show();
    EXPECT_EQ(window.size(), c.window);
    EXPECT_EQ(window.articleList()->size(), c.list);
    EXPECT_EQ(window.findChild<RichTextView*>(QStringLiteral("articleText"))->size(), c.text);
  }
}
