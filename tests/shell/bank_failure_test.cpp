#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <sqlcipher/sqlite3.h>

#include "exam/exam_settings_window.h"
#include "practice/chapter_browser.h"
#include "practice/practice_screen.h"
#include "practice_fixture.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/guarded_application.h"
#include "shell/start_window.h"
#include "store/bank.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"

namespace {

const QString kBusy = QStringLiteral("题库正被其他程序使用，请稍后再试！");

// Each handler runs while another program holds the bank's write lock: it says what
// did not happen, throws nothing, and the bank keeps what it held.
class BankFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppState::currentPaperNo = 1;
    ResetStopRequest();
    dm = bank.openForScreens();
    dm->ADOCn1.setBusyTimeout(50);
    ASSERT_TRUE(other.open(bank.bankPath(), BankKey()));
  }
  void TearDown() override {
    AppClock::useSystem();
    ResetStopRequest();
  }

  std::unique_ptr<PracticeScreen> openPractice() {
    AppState::practiceSql = ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010203"));
    auto screen = std::make_unique<PracticeScreen>(*dm);
    EXPECT_TRUE(screen->OpenPracticeSet());
    screen->show();
    return screen;
  }
  QString bankText(const QString& statement) { return dm->ADOCn1.scalar(statement).toString(); }
  static QString answerRow(int n) {
    return QStringLiteral("select coalesce(E2_1,'') || '/' || coalesce(E2,'') || '/' || f1 || '/' || coalesce(A14,'') || "
                          "'/' || (select count(*) from tab_zf) from tab_answ where A1='%1'")
        .arg(PracticeFixture::SingleId(n));
  }
  static void click(QWidget* window, const char* name) {
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  // Messages are recorded and answered with their only button; screens are worked by
  // onScreen, which closes them by default.
  ModalResponder::Script script() {
    return [this](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("screen")) return onScreen ? onScreen(q) : QVariant(0);
      said << q.text;
      return 3;
    };
  }

  PracticeFixture bank;
  std::unique_ptr<Bank> dm;
  Database other;
  std::unique_ptr<PracticeScreen> practice;
  QStringList said;
  ModalResponder::Script onScreen;
};

}  // namespace

TEST_F(BankFailureTest, HandlersHitByALockedBankSayWhatDidNotHappenAndChangeNothing) {
  struct Case {
    const char* name;
    QString kept;                    // a statement whose value the handler must leave
    std::function<void()> prepare;   // before the lock
    std::function<void()> handle;    // under the lock
    QString message;
  };
  const Case cases[] = {
      {"menu: 今日复习", answerRow(2),
       [&] { dm->ADOCn1.exec(QStringLiteral("update tab_answ set E2_1='C' where A1=?"), {PracticeFixture::SingleId(2)}); },
       [&] {
         StartWindow menu(*dm);
         menu.runMenuCommand(QStringLiteral("review"), {});
       },
       QStringLiteral("无法开始练习：") + kBusy},
      {"menu: 模拟考试",
       QStringLiteral("select (select count(*) from tab_cj) || '/' || (select count(*) from sqlite_master)"), {},
       [&] {
         StartWindow menu(*dm);
         menu.runMenuCommand(QStringLiteral("mnks"), {});
       },
       QStringLiteral("无法开始模拟考试：") + kBusy},
      {"button: 题目作废", answerRow(1), [&] { practice = openPractice(); },
       [&] {
         click(practice.get(), "void");
         EXPECT_EQ(practice->findChild<QPushButton*>(QStringLiteral("void"))->text(), QStringLiteral("题目作废"));
         EXPECT_TRUE(practice->isVisible());
       },
       QStringLiteral("本题未能作废：") + kBusy},
      {"closing: the practice screen's study time", QStringLiteral("select count(*) || group_concat(D1) from tab_rz"),
       [&] { practice = openPractice(); },
       [&] {
         AppClock::advance(90);  // a minute and a half of study
         click(practice.get(), "close");
         EXPECT_FALSE(practice->isVisible());  // the time is lost, nothing the learner made
       },
       QStringLiteral("本次学习时间未能记入学习日志：") + kBusy},
      {"closing: the note editor", answerRow(1), [&] { practice = openPractice(); },
       [&] {
         bool stayed = false;
         onScreen = [&](const ModalResponder::Question& q) -> QVariant {
           q.window->findChild<QPlainTextEdit*>(QStringLiteral("note"))->setPlainText(QStringLiteral("我的笔记"));
           click(q.window, "closeButton");
           stayed = q.window->isVisible();  // with the note on it
           return {};
         };
         click(practice.get(), "note");
         EXPECT_TRUE(stayed);
         EXPECT_EQ(practice->findChild<QPushButton*>(QStringLiteral("note"))->text(), QStringLiteral("笔记"));
       },
       QStringLiteral("笔记未能保存：") + kBusy},
      {"closing: the exam settings", QStringLiteral("select LeastMark || '/' || ExamTime from tab_plan"), {},
       [&] {
         ExamSettingsWindow settings(*dm);
         settings.show();
         settings.findChild<QLineEdit*>(QStringLiteral("examMinutes"))->setText(QStringLiteral("45"));
         click(&settings, "closeButton");
         EXPECT_TRUE(settings.isVisible());  // with the boxes as typed
       },
       QStringLiteral("设置未能保存：") + kBusy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    onScreen = nullptr;
    ScriptedResponder responder(script());
    if (c.prepare) c.prepare();
    const QString before = bankText(c.kept);
    other.exec(QStringLiteral("begin immediate"));
    EXPECT_NO_THROW(c.handle());
    other.exec(QStringLiteral("rollback"));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.first(), c.message);
    said.removeAll(c.message);  // a window asked to close twice says it twice
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bankText(c.kept), before);
    if (practice) practice->close();
    practice.reset();
  }
}

namespace {

const auto kCareless = QEvent::Type(QEvent::User);
const auto kCareful = QEvent::Type(QEvent::User + 1);

// A handler that lets the bank's refusal through, as one the screens forgot to guard.
class CarelessHandler : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == kCareless) throw SqlError(QStringLiteral("database is locked"), SQLITE_BUSY);
    return event->type() == kCareful || QObject::event(event);
  }
};

}  // namespace

TEST(GuardedApplication, AnExceptionFromAHandlerBecomesAMessageInsteadOfReachingTheEventLoop) {
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  CarelessHandler handler;
  QEvent poke(kCareless);
  bool delivered = true;
  EXPECT_NO_THROW(delivered = DeliverGuarded([&] { return QApplication::instance()->notify(&handler, &poke); }));
  EXPECT_FALSE(delivered);
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("操作未能完成：") + kBusy);

  QEvent other(kCareful);
  EXPECT_TRUE(DeliverGuarded([&] { return QApplication::instance()->notify(&handler, &other); }));
  EXPECT_EQ(responder.asked().size(), 1);  // a handler that did its work says nothing
}
