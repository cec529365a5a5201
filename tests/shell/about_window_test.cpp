#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    window = std::make_unique<TFrmStart>(*dm);
    window->show();
  }
  void TearDown() override { ResetStopRequest(); }

  void install(const Page& page) {
    const QString target = bank.programDir() + QLatin1String(page.path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    ASSERT_TRUE(QFile::copy(ProgramFilesDir() + QLatin1Char('/') + QLatin1String(page.path), target));
  }

  FixtureBank bank;
  std::unique_ptr<TDM1> dm;
  std::unique_ptr<TFrmStart> window;
};

}  // namespace

TEST_F(ProgramPagesTest, ADesktopWithoutABrowserShowsThePageInTheProgramsViewer) {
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
        if (q.kind == QLatin1String("open-url")) return false;
        const auto* browser = q.window->findChild<QTextBrowser*>();
        if (browser) shownText = browser->toPlainText();
        way.leave(q.window);
        closed = !q.window->isVisible();
        return {};
      });
      window->ShockwaveFlash1FSCommand(QString::fromLatin1(page.word), {});
      const auto asked = responder.asked();
      ASSERT_EQ(asked.size(), 2);
      EXPECT_EQ(asked[0].kind, QStringLiteral("open-url"));
      EXPECT_EQ(asked[1].kind, QStringLiteral("dialog"));
      EXPECT_EQ(asked[1].caption, page.title);
      ASSERT_NE(asked[1].window, nullptr);
      EXPECT_TRUE(shownText.contains(page.heading)) << shownText.left(200).toStdString();
      EXPECT_TRUE(closed);
    }
  }
}

TEST_F(ProgramPagesTest, APageTheDesktopOpensAsksNothingMoreAndAMissingOneIsReported) {
  const Page& page = kPages[0];
  for (const bool desktopOpens : {true, false}) {
    SCOPED_TRACE(desktopOpens);
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("open-url")) return desktopOpens;
      return 3;
    });
    window->ShockwaveFlash1FSCommand(QString::fromLatin1(page.word), {});
    const auto asked = responder.asked();
    ASSERT_EQ(asked.size(), desktopOpens ? 1 : 2);
    if (desktopOpens) continue;
    EXPECT_EQ(asked[1].caption, QStringLiteral("错误"));
    EXPECT_EQ(asked[1].text, QStringLiteral("找不到文件 mxhelp.htm，请重新安装本软件！"));
  }
}
