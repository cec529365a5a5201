#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "fixture_bank.h"
#include "shell/services/app_lifecycle.h"
#include "shell/start_window.h"
#include "shell_support.h"
#include "program_files.h"

namespace {

struct Page {
  const char* word;
  const char* path;  // in the program folder and the source tree alike
  QString title;
  QString heading;   // a line the page shows
};

const Page kPages[] = {
    {"help", "mxhelp.htm", QStringLiteral("帮助"), QStringLiteral("Quorvane 使用帮助")},
    {"fg", "htm/fg.htm", QStringLiteral("法规汇编"), QStringLiteral("法规汇编")},
};

class ProgramPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPictures(bank.programDir());
    ResetStopRequest();
    dm = bank.open();
    window = std::make_unique<StartWindow>(*dm);
    window->show();
  }
  void TearDown() override { ResetStopRequest(); }

  void install(const Page& page) {
    const QString target = bank.programDir() + QLatin1String(page.path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(ProgramFilesDir() + QLatin1Char('/') + QLatin1String(page.path), target));
  }

  FixtureBank bank;
  std::unique_ptr<Bank> dm;
  std::unique_ptr<StartWindow> window;
};

}  // namespace

TEST_F(ProgramPagesTest, EveryPageOpensInTheProgramsViewerWhateverTheDesktopCanDo) {
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.word);
    install(page);
    const struct {
      const char* name;
      std::function<void(QDialog*)> leave;
    } ways[] = {
        {"关闭", [](QDialog* viewer) {
           QTest::mouseClick(viewer->findChild<QAbstractButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
         }},
        {"Esc", [](QDialog* viewer) { QTest::keyClick(viewer, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      QString shownText;
      bool closed = false;
      ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
        const auto* browser = q.window->findChild<QTextBrowser*>();
        if (browser) shownText = browser->toPlainText();
        way.leave(q.window);
        closed = !q.window->isVisible();
        return {};
      });
      window->runMenuCommand(QString::fromLatin1(page.word), {});
      const auto asked = responder.asked();
      ASSERT_EQ(asked.size(), 1) << "the desktop is not asked first";
      EXPECT_EQ(asked[0].kind, QStringLiteral("dialog"));
      EXPECT_EQ(asked[0].caption, page.title);
      ASSERT_NE(asked[0].window, nullptr);
      EXPECT_TRUE(shownText.contains(page.heading)) << shownText.left(200).toStdString();
      EXPECT_TRUE(closed);
    }
  }
}

// xdg-open may take the page and show nothing; the viewer says what it asked and stays.
TEST_F(ProgramPagesTest, TheBrowserButtonHandsThePageOnAndTheViewerStays) {
  install(kPages[0]);
  for (const bool desktopOpens : {true, false}) {
    SCOPED_TRACE(desktopOpens);
    QString status;
    QString handed;
    bool stayed = false;
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("open-url")) {
        handed = q.text;
        return desktopOpens;
      }
      QTest::mouseClick(q.window->findChild<QAbstractButton*>(QStringLiteral("openInBrowser")), Qt::LeftButton);
      stayed = q.window->isVisible();
      status = q.window->findChild<QLabel*>(QStringLiteral("status"))->text();
      q.window->close();
      return {};
    });
    window->runMenuCommand(QStringLiteral("help"), {});
    EXPECT_TRUE(handed.endsWith(QStringLiteral("/mxhelp.htm"))) << handed.toStdString();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(status.startsWith(desktopOpens ? QStringLiteral("已请系统的浏览器打开本页")
                                               : QStringLiteral("本机没有可以打开网页的浏览器")))
        << status.toStdString();
  }
}

TEST_F(ProgramPagesTest, AMissingPageIsReported) {
  ScriptedResponder responder([](const ModalResponder::Question&) -> QVariant { return 3; });
  window->runMenuCommand(QStringLiteral("help"), {});
  const auto asked = responder.asked();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].caption, QStringLiteral("错误"));
  EXPECT_EQ(asked[0].text, QStringLiteral("找不到文件 mxhelp.htm，请重新安装本软件！"));
}
