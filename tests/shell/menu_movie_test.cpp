/*
 * Tests the widget that plays the program's QML menu. It must load the menu and refuse bad files,
 * and its buttons must match a fixed table of command words and captions. Clicks and accessibility
 * presses must emit the command signal, on-screen texts must appear on the accessibility tree,
 * buttons must fit each window size, and the date must move on after midnight. Buttons are found
 * by walking the item tree for object names that begin with "btn_". The ShownMenu fixture shows
 * the window, loads the menu and waits for every button to be fully visible before a test touches
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include "program_files.h"
#include "shell/menu_movie.h"
#include "toolkit/clock.h"

namespace {

// Handed to each MenuMovie, and reused as the expected captions of the five mnks entries, so those
// buttons are checked against exactly the titles the menu was given.
const QStringList kPaperTitles = {QStringLiteral("第一套模拟试卷"), QStringLiteral("第二套模拟试卷"),
                                  QStringLiteral("第三套模拟试卷"), QStringLiteral("第四套模拟试卷"),
                                  QStringLiteral("2024年全真模拟考试试卷（第五套·最新版）")};

// The word is the button's object name after "btn_" and also the first argument of the command
// signal. The caption is the button's expected accessible name.
struct Entry {
  const char* word;
  QString caption;
};

// The complete menu: ButtonsAreExactlyTheMenuEntries compares sorted lists, so a button added to
// or dropped from the QML must be added or dropped here too.
const Entry kEntries[] = {
    {"lx", QStringLiteral("法律法规练习")},   {"lx2", QStringLiteral("管理知识练习")},
    {"lx3", QStringLiteral("技术基础练习")},  {"lx4", QStringLiteral("案例分析练习")},
    {"lx5", QStringLiteral("专业实务练习")},  {"review", QStringLiteral("今日复习")},
    {"mnks", kPaperTitles[0]},
    {"mnks2", kPaperTitles[1]},               {"mnks3", kPaperTitles[2]},
    {"mnks4", kPaperTitles[3]},               {"mnks5", kPaperTitles[4]},
    {"ksdg", QStringLiteral("法规考点")},     {"szjh", QStringLiteral("学习计划")},
    {"szks", QStringLiteral("考试设置")},     {"rz", QStringLiteral("学习日志")},
    {"tj", QStringLiteral("统计图表")},       {"cj", QStringLiteral("试卷档案")},
    {"sj", QStringLiteral("题库升级")},       {"backup", QStringLiteral("数据备份")},
    {"music", QStringLiteral("背景音乐")},
    {"sztime", QStringLiteral("答题时间")},   {"fg", QStringLiteral("法规汇编")},
    {"help", QStringLiteral("帮助")},         {"about", QStringLiteral("关于")},
    {"quit", QStringLiteral("退出")},
};

// Depth first, the item before its children, so buttons nested in any container are found too.
void CollectButtons(QQuickItem* item, QList<QQuickItem*>& buttons) {
  if (item->objectName().startsWith(QLatin1String("btn_"))) buttons << item;
  for (QQuickItem* child : item->childItems()) CollectButtons(child, buttons);
}

// Gives an empty list when no root is loaded, which Show turns into a failure.
QList<QQuickItem*> ButtonsOf(const MenuMovie& movie) {
  QList<QQuickItem*> buttons;
  if (movie.rootObject()) CollectButtons(movie.rootObject(), buttons);
  return buttons;
}

// Multiplies opacities up the parent chain, and a hidden item counts as zero. For example, a
// button at 1 inside a group fading at 0.5 gives 0.5, so the wait goes on until every enclosing
// fade has ended.
qreal ShownOpacity(const QQuickItem* item) {
  qreal opacity = 1;
  for (; item; item = item->parentItem()) opacity *= item->isVisible() ? item->opacity() : 0;
  return opacity;
}

// Scene coordinates put every button in one frame, both for the overlap checks and for the click
// points.
QRectF SceneRect(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// A menu shown in a window of the given size, after its opening animation.
class ShownMenu : public testing::Test {
 protected:
  // Resizes before showing so the layout starts at the requested size. The window is exposed
  // before loading, so the opening plays at once instead of waiting to be seen. Each call reloads
  // and collects buttons afresh, so it may run more than once on one fixture.
  void Show(QSize size) {
    movie.resize(size);
    movie.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&movie));
    ASSERT_TRUE(movie.load(ProgramMenuFile()));
    buttons = ButtonsOf(movie);
    ASSERT_FALSE(buttons.isEmpty());
    // Requires an opacity of exactly 1 for every button within QTest's default wait; a fade that
    // stops short fails Show.
    const bool settled = QTest::qWaitFor([&] {
      return std::all_of(buttons.begin(), buttons.end(), [](QQuickItem* b) { return ShownOpacity(b) == 1; });
    });
    ASSERT_TRUE(settled) << "buttons never became fully visible";
  }

  // Linear search by full object name; returns nullptr for an unknown word, and callers assert on
  // that.
  QQuickItem* Button(const char* word) const {
    const QString name = QStringLiteral("btn_") + QLatin1String(word);
    for (QQuickItem* b : buttons)
      if (b->objectName() == name) return b;
    return nullptr;
  }

  MenuMovie movie{kPaperTitles};
  QList<QQuickItem*> buttons;
};

TEST(MenuPlayer, QtQuickIsAvailable) { EXPECT_TRUE(IsMenuPlayerInstalled()); }

// An empty path means no menu file was found beside the executable, which the message names.
TEST(MenuMovieLoading, TheProgramsMenuLoads) {
  const QString path = ProgramMenuFile();
  ASSERT_FALSE(path.isEmpty()) << "no pic/main.qml beside " << qPrintable(QCoreApplication::applicationDirPath());
  MenuMovie movie(kPaperTitles);
  EXPECT_TRUE(movie.load(path));
  EXPECT_NE(movie.rootObject(), nullptr);
  EXPECT_EQ(movie.resizeMode(), QQuickWidget::SizeRootObjectToView);
}

// Each case starts from a freshly loaded good menu, so it also checks that a failed load drops the
// menu shown before instead of keeping it.
TEST(MenuMovieLoading, BadFilesAreRefusedAndLeaveNothingShown) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* name;
    const char* text;  // null: the file is not created
  } cases[] = {
      {"missing.qml", nullptr},
      {"syntax.qml", "import QtQuick\nItem { width: }\n"},
      {"unknown_type.qml", "import QtQuick\nNoSuchThing {}\n"},
      {"missing_module.qml", "import NoSuchModule\nItem {}\n"},
      {"empty.qml", ""},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(QLatin1String(c.name));
    // An empty string still creates an empty file, unlike the null text of the missing case.
    if (c.text) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.text);
    }
    MenuMovie movie(kPaperTitles);
    ASSERT_TRUE(movie.load(ProgramMenuFile()));
    EXPECT_FALSE(movie.load(path)) << c.name;
    EXPECT_EQ(movie.rootObject(), nullptr) << c.name << ": the previous menu is still shown";
  }
}

TEST_F(ShownMenu, ButtonsAreExactlyTheMenuEntries) {
  Show({1024, 768});
  QStringList found;
  // mid(4) strips the four characters of "btn_".
  for (QQuickItem* b : buttons) found << b->objectName().mid(4);
  QStringList expected;
  for (const Entry& e : kEntries) expected << QLatin1String(e.word);
  // Both lists are sorted, so the order of the tree walk does not matter, while a duplicate button
  // still shows up as an extra entry.
  found.sort();
  expected.sort();
  EXPECT_EQ(found, expected);
}

TEST_F(ShownMenu, ClickingAButtonSendsItsWord) {
  Show({1024, 768});
  QSignalSpy commands(&movie, &MenuMovie::command);
  for (const Entry& e : kEntries) {
    QQuickItem* button = Button(e.word);
    ASSERT_NE(button, nullptr) << e.word;
    // Clicks the centre of each button in turn through a real mouse event on the widget.
    QTest::mouseClick(&movie, Qt::LeftButton, {}, SceneRect(button).center().toPoint());
    // takeFirst empties the spy, so each entry must produce exactly one signal, with the word and
    // an empty second argument.
    ASSERT_EQ(commands.size(), 1) << e.word;
    EXPECT_EQ(commands.takeFirst(), QVariantList({QLatin1String(e.word), QString()})) << e.word;
  }
}

// For each button: the role is Button, the name is the caption, the description is the word, and
// the press action emits the same command a click does.
TEST_F(ShownMenu, ButtonsSpeakTheirCaptionAndPressThroughAccessibility) {
  Show({1024, 768});
  QSignalSpy commands(&movie, &MenuMovie::command);
  for (const Entry& e : kEntries) {
    QQuickItem* button = Button(e.word);
    ASSERT_NE(button, nullptr) << e.word;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr) << e.word;
    EXPECT_EQ(face->role(), QAccessible::Button) << e.word;
    EXPECT_EQ(face->text(QAccessible::Name), e.caption) << e.word;
    EXPECT_EQ(face->text(QAccessible::Description), QLatin1String(e.word)) << e.word;
    ASSERT_NE(face->actionInterface(), nullptr) << e.word;
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(commands.size(), 1) << e.word;
    EXPECT_EQ(commands.takeFirst().first().toString(), QLatin1String(e.word));
  }
}

// What a screen reader finds under the menu: the static texts by their names.
void CollectStaticTexts(QAccessibleInterface* face, QStringList& texts, int depth = 0) {
  // The depth limit stops the walk on a deep or looping tree, and a null child just ends its
  // branch.
  if (!face || depth > 40) return;
  if (face->role() == QAccessible::StaticText) texts.append(face->text(QAccessible::Name));
  for (int i = 0; i < face->childCount(); ++i) CollectStaticTexts(face->child(i), texts, depth + 1);
}

TEST_F(ShownMenu, EveryTextItShowsIsOnTheAccessibilityTreeAndKeptCurrent) {
  Show({1024, 768});
  movie.setStatusLine(QStringLiteral("今日目标：新题 40 道 · 复习 0 道"));
  QStringList texts;
  CollectStaticTexts(QAccessible::queryAccessibleInterface(&movie), texts);
  // The date text is read from the menuDate item itself, so the expected list holds whatever day
  // the test runs on.
  const QQuickItem* date = movie.rootObject()->findChild<QQuickItem*>(QStringLiteral("menuDate"));
  ASSERT_NE(date, nullptr);
  const QStringList shown = {QStringLiteral("Quorvane"), QStringLiteral("安全生产考试学习与模拟考试系统"),
                             date->property("text").toString(), QStringLiteral("安全第一 · 预防为主 · 综合治理"),
                             QStringLiteral("今日目标：新题 40 道 · 复习 0 道"), QStringLiteral("章节练习"),
                             QStringLiteral("模拟考试"), QStringLiteral("学习管理"), QStringLiteral("设置与帮助")};
  for (const QString& text : shown) EXPECT_TRUE(texts.contains(text)) << qPrintable(text) << " among " << qPrintable(texts.join(QLatin1Char('|')));
  // Guards against an empty date passing only because some unnamed static text also reads as
  // empty.
  EXPECT_FALSE(date->property("text").toString().isEmpty());

  // A second walk after changing the status line shows the tree follows the new text rather than a
  // copy taken at load.
  movie.setStatusLine(QStringLiteral("已完成 12 道"));
  texts.clear();
  CollectStaticTexts(QAccessible::queryAccessibleInterface(&movie), texts);
  EXPECT_TRUE(texts.contains(QStringLiteral("已完成 12 道"))) << qPrintable(texts.join(QLatin1Char('|')));
}

TEST_F(ShownMenu, NewPaperTitlesReachTheMockExamButtons) {
  Show({1024, 768});
  const QStringList renamed = {QStringLiteral("甲卷"), QStringLiteral("乙卷"), QStringLiteral("丙卷"),
                               QStringLiteral("丁卷"), QStringLiteral("戊卷")};
  // Renaming after load must update the accessible names of the five mock-exam buttons, in the
  // order given.
  movie.setPaperTitles(renamed);
  const char* words[] = {"mnks", "mnks2", "mnks3", "mnks4", "mnks5"};
  for (int i = 0; i < 5; ++i) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Button(words[i]));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), renamed[i]) << words[i];
  }
}

// Both window sizes the program offers: every button inside the window, none on another.
TEST_F(ShownMenu, ButtonsFitWithoutOverlapAtEachWindowSize) {
  // Show runs once per size on the same fixture; SCOPED_TRACE names the width in any failure.
  for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
    SCOPED_TRACE(size.width());
    Show(size);
    const QRectF window(QPointF(0, 0), size);
    // Each button must lie inside the window, and each pair is compared once, since j starts after
    // i.
    for (int i = 0; i < buttons.size(); ++i) {
      const QRectF rect = SceneRect(buttons[i]);
      EXPECT_TRUE(window.contains(rect)) << qPrintable(buttons[i]->objectName());
      for (int j = i + 1; j < buttons.size(); ++j)
        EXPECT_FALSE(rect.intersects(SceneRect(buttons[j])))
            << qPrintable(buttons[i]->objectName()) << " overlaps " << qPrintable(buttons[j]->objectName());
    }
  }
}


// The text has no zero padding (1月4日) and two spaces before the weekday. The cases cross a year
// end.
TEST(MenuDate, NamesTheDayAndItsWeekday) {
  const QPair<QDate, QString> cases[] = {
      {QDate(2026, 12, 12), QStringLiteral("2026年12月12日  星期六")},
      {QDate(2026, 12, 13), QStringLiteral("2026年12月13日  星期日")},
      {QDate(2027, 1, 4), QStringLiteral("2027年1月4日  星期一")},
  };
  for (const auto& [day, text] : cases) EXPECT_EQ(MenuDateText(day), text) << day.toString(Qt::ISODate).toStdString();
}

// A menu left open overnight shows the new day once its minute check runs.
TEST(MenuDate, TheShownDateMovesOnPastMidnight) {
  // The guard restores the system clock when the test ends, including early returns from a failed
  // ASSERT.
  AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 30)));
  const struct SystemClockAfter {
    ~SystemClockAfter() { AppClock::useSystem(); }
  } systemClockAfter;
  MenuMovie movie(kPaperTitles);
  ASSERT_TRUE(movie.load(ProgramMenuFile()));
  const QObject* line = movie.rootObject()->findChild<QObject*>(QStringLiteral("menuDate"));
  ASSERT_NE(line, nullptr);
  const auto shown = [&] { return line->property("text").toString(); };
  // The day-watch timer must be running and due at least once a minute.
  auto* watch = movie.findChild<QTimer*>(QStringLiteral("dayWatch"));
  ASSERT_NE(watch, nullptr);
  EXPECT_TRUE(watch->isActive());
  EXPECT_LE(watch->interval(), 60 * 1000);
  // A QTimerEvent with the timer's own id makes QTimer emit its timeout now, without waiting in
  // real time.
  const auto check = [&] {
    QTimerEvent due(watch->timerId());
    QCoreApplication::sendEvent(watch, &due);
  };

  EXPECT_EQ(shown(), QStringLiteral("2026年12月12日  星期六"));
  // 23:59:30 plus 20 s is 23:59:50, still Saturday; another 20 s gives 00:00:10 on Sunday.
  AppClock::advance(20);
  check();
  EXPECT_EQ(shown(), QStringLiteral("2026年12月12日  星期六"));
  AppClock::advance(20);
  check();
  EXPECT_EQ(shown(), QStringLiteral("2026年12月13日  星期日"));
}

}  // namespace
