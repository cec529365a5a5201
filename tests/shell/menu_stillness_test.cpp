#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QApplication>
#include <QQuickItem>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "fixture_bank.h"
#include "shell/menu_movie.h"
#include "shell/services/app_lifecycle.h"
#include "shell/start_window.h"
#include "program_files.h"
#include "toolkit/modal_responder.h"

namespace {

// Animation time that moves only when the test moves it, so the opening can be
// played to its end without waiting for it.
class ManualAnimationClock : public QAnimationDriver {
 public:
  ManualAnimationClock() { install(); }
  ~ManualAnimationClock() override { uninstall(); }

  qint64 elapsed() const override { return ms_; }

  void advanceBy(qint64 ms) {
    QCoreApplication::processEvents();  // animations started since are registered now
    ms_ += ms;
    advance();
  }

 protected:
  // Counts from zero each time animations start running, as the system clock does.
  void start() override {
    ms_ = 0;
    QAnimationDriver::start();
  }

 private:
  qint64 ms_ = 0;
};

bool Moves(const QObject* object) {
  return (object->inherits("QQuickAbstractAnimation") || object->inherits("QQmlTimer")) &&
         object->property("running").toBool() && !object->property("paused").toBool();
}

// The scene's animations and timers that are moving now, wherever they sit: in an
// item, in a group, in a behaviour, or in a repeated delegate.
void CollectMoving(const QQuickItem* item, QSet<const QObject*>& moving) {
  for (const QObject* object : item->findChildren<QObject*>())
    if (Moves(object)) moving.insert(object);
  for (const QQuickItem* child : item->childItems()) CollectMoving(child, moving);
}

QSet<const QObject*> MovingParts(const MenuMovie& movie) {
  QSet<const QObject*> moving;
  if (movie.rootObject()) CollectMoving(movie.rootObject(), moving);
  return moving;
}

QStringList Names(const QSet<const QObject*>& objects) {
  QStringList names;
  for (const QObject* object : objects) names << QString::fromLatin1(object->metaObject()->className());
  return names;
}

class MenuOpening : public testing::Test {
 protected:
  void SetUp() override { movie.resize(1024, 768); }

  // Plays the opening for up to ten minutes of animation time.
  void playOpening() {
    for (int step = 0; step < 6000 && !MovingParts(movie).isEmpty(); ++step) clock.advanceBy(100);
  }
  QVariant root(const char* name) const { return movie.rootObject()->property(name); }

  ManualAnimationClock clock;
  MenuMovie movie;
};

TEST_F(MenuOpening, PlaysOnceThenStandsStill) {
  movie.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&movie));
  ASSERT_TRUE(movie.load(ProgramMenuFile()));
  EXPECT_FALSE(root("paused").toBool());
  EXPECT_FALSE(MovingParts(movie).isEmpty()) << "the menu opens without any motion";

  playOpening();
  const QSet<const QObject*> moving = MovingParts(movie);
  EXPECT_TRUE(moving.isEmpty()) << "still moving: " << Names(moving).join(QLatin1Char(' ')).toStdString();
}

// A menu loaded before it is shown waits with its opening until somebody can see it.
TEST_F(MenuOpening, WaitsWhileHiddenAndPlaysOnceShown) {
  ASSERT_TRUE(movie.load(ProgramMenuFile()));
  EXPECT_TRUE(root("paused").toBool());
  const qreal start = root("t").toReal();
  for (int step = 0; step < 100; ++step) clock.advanceBy(100);
  EXPECT_EQ(root("t").toReal(), start);
  EXPECT_TRUE(MovingParts(movie).isEmpty());

  movie.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&movie));
  EXPECT_FALSE(root("paused").toBool());
  EXPECT_FALSE(MovingParts(movie).isEmpty());
  playOpening();
  EXPECT_TRUE(MovingParts(movie).isEmpty());
  EXPECT_GT(root("t").toReal(), start);
}

// The main window with its menu, on a small bank.
class MenuUnderScreens : public testing::Test {
 protected:
  void SetUp() override {
    InstallPictures(bank.programDir());
    ResetStopRequest();
    dm = bank.open();
    ASSERT_TRUE(dm->connected());
    window.emplace(*dm);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&*window));
    movie = window->movie();
    ASSERT_NE(movie->rootObject(), nullptr);
  }
  void TearDown() override { ResetStopRequest(); }

  bool paused() const { return movie->rootObject()->property("paused").toBool(); }

  // Opens a modal window and reports whether the menu stood paused while it was up.
  std::optional<bool> pausedWhile(const std::function<void()>& openModal) {
    std::optional<bool> seen;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      seen = paused() && MovingParts(*movie).isEmpty();
      modal->close();
    });
    openModal();
    return seen;
  }

  FixtureBank bank;
  std::unique_ptr<Bank> dm;
  std::optional<StartWindow> window;
  MenuMovie* movie = nullptr;
};

TEST_F(MenuUnderScreens, AModalWindowPausesTheMenuUntilItCloses) {
  const struct {
    const char* name;
    std::function<void(StartWindow&)> open;
  } cases[] = {
      {"about", [](StartWindow& w) { w.runMenuCommand(QStringLiteral("about"), {}); }},
      {"answer time", [](StartWindow& w) { w.runMenuCommand(QStringLiteral("sztime"), {}); }},
      {"study plan", [](StartWindow& w) { w.runMenuCommand(QStringLiteral("szjh"), {}); }},
      {"message box",
       [](StartWindow& w) {
         ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请稍候"),
                                    QMessageBox::Ok, &w);
       }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(paused()) << c.name << ": paused before";
    const std::optional<bool> during = pausedWhile([&] { c.open(*window); });
    ASSERT_TRUE(during.has_value()) << c.name << ": no modal window opened";
    EXPECT_TRUE(*during) << c.name << ": still playing under the modal window";
    EXPECT_FALSE(paused()) << c.name << ": still paused after it closed";
  }
}

TEST_F(MenuUnderScreens, AMenuOutOfSightIsPausedUntilShownAgain) {
  const struct {
    const char* name;
    void (QWidget::*away)();
    void (QWidget::*back)();
  } cases[] = {
      {"hidden", &QWidget::hide, &QWidget::show},
      {"minimised", &QWidget::showMinimized, &QWidget::showNormal},
  };
  for (const auto& c : cases) {
    (*window.*c.away)();
    EXPECT_TRUE(paused()) << c.name;
    (*window.*c.back)();
    EXPECT_FALSE(paused()) << c.name;
  }
}

}  // namespace
