#include "shell/backup_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "bank_snapshot.h"
#include "fixture_bank.h"
#include "program_files.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/progress_window.h"
#include "shell/start_window.h"
#include "shell_support.h"
#include "store/bank_backup.h"
#include "test_files.h"
#include "toolkit/clock.h"

namespace {

using Question = ModalResponder::Question;

const QString kConfirmation =
    QStringLiteral("恢复后当前的学习记录将被备份文件中的内容取代，确定要恢复吗？\n（恢复前会自动备份当前的题库）");

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

void Click(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  ASSERT_TRUE(button->isEnabled()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The kind and text of each question asked, in order; the opened window by its title.
QStringList Asked(const QList<Question>& asked) {
  QStringList lines;
  for (const Question& q : asked)
    lines.append(q.kind + QLatin1Char(':') + (q.kind == QLatin1String("screen") ? q.caption : q.text));
  return lines;
}

class BackupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPictures(bank.programDir());
    AppClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    ResetStopRequest();
    previousAutoFolder = AutoBackupFolder();
    SetAutoBackupFolder(autoFolder.path());
    dm = bank.open();
    ASSERT_TRUE(dm->connected());
  }
  void TearDown() override {
    SetAutoBackupFolder(previousAutoFolder);
    AppClock::useSystem();
    ResetStopRequest();
  }

  QString filePath(const QString& name) const { return QDir(files.path()).filePath(name); }
  void makeProgress() {
    dm->RecordChapterAnswer(QStringLiteral("010203"), 2, 2);
    dm->RecordDayAnswer(2, 2, 2);
  }
  // Automatic backups made an hour apart, the clock left an hour after the last.
  void makeAutoBackups(int count) {
    AppClock::advance(-3600 * (count + 1));
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(WriteAutoBackup(dm->ADOCn1, autoFolder.path(), AutoBackupKind::OnQuit).ok());
      AppClock::advance(3600);
    }
    AppClock::advance(3600);
  }

  FixtureBank bank;
  QTemporaryDir files;
  QTemporaryDir autoFolder;
  QString previousAutoFolder;
  std::unique_ptr<Bank> dm;
};

}  // namespace

TEST_F(BackupWindowTest, TheMenuWordOpensTheWindowThatBacksUpAndRestores) {
  StartWindow menu(*dm);
  menu.show();
  const QString target = filePath(QStringLiteral("题库备份-20261213.qvbak"));
  const auto before = BankDataSnapshot(dm->ADOCn1);
  ScriptedResponder responder([&](const Question& q) -> QVariant {
    if (q.kind == QLatin1String("screen")) {
      Click(q.window, "backupButton");
      makeProgress();
      Click(q.window, "restoreButton");
      Click(q.window, "closeButton");
      return {};
    }
    if (q.kind == QLatin1String("save-file") || q.kind == QLatin1String("open-file")) return target;
    return 1;  // 确定
  });
  menu.runMenuCommand(QStringLiteral("backup"), {});

  EXPECT_EQ(Asked(responder.asked()),
            QStringList(
                {QStringLiteral("screen:数据备份"), QStringLiteral("save-file:题库备份(*.qvbak);;所有文件(*)"),
                 QStringLiteral("dialog:备份完成：") + QDir::toNativeSeparators(target),
                 QStringLiteral("open-file:题库备份(*.qvbak);;所有文件(*)"), QStringLiteral("dialog:") + kConfirmation,
                 QStringLiteral("dialog:恢复完成：题库已恢复为“%1”中的内容。").arg(QDir::toNativeSeparators(target))}));
  EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), before);
  ASSERT_EQ(ListAutoBackups(autoFolder.path()).size(), 1);
  EXPECT_EQ(ListAutoBackups(autoFolder.path()).first().kind, AutoBackupKind::BeforeRestore);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(InstalledProgressWindow()->isVisible());
  EXPECT_TRUE(menu.isVisible());
}

TEST_F(BackupWindowTest, AnAutomaticBackupIsRestoredOnlyAfterTheLearnerAgrees) {
  const struct {
    const char* name;
    int answer;  // 1 确定, 2 取消
    bool restores;
  } cases[] = {{"确定", 1, true}, {"取消", 2, false}};
  makeAutoBackups(2);
  const auto saved = BankDataSnapshot(dm->ADOCn1);
  makeProgress();
  const auto progressed = BankDataSnapshot(dm->ADOCn1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList autoBefore = FilesIn(autoFolder.path());
    BackupWindow window(*dm);
    window.show();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("autoBackups"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), int(autoBefore.size()));
    const QString oldest = list->item(list->count() - 1)->text();
    EXPECT_TRUE(oldest.startsWith(QStringLiteral("2026-12-13 07:00:00    退出时"))) << qPrintable(oldest);
    EXPECT_FALSE(window.findChild<QAbstractButton*>(QStringLiteral("restoreAutoButton"))->isEnabled());
    list->setCurrentRow(0);
    ScriptedResponder responder([&](const Question& q) -> QVariant { return q.text == kConfirmation ? c.answer : 1; });
    Click(&window, "restoreAutoButton");
    const QStringList asked = Asked(responder.asked());
    ASSERT_GE(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("dialog:") + kConfirmation);
    EXPECT_EQ(asked.size(), c.restores ? 2 : 1);
    EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), c.restores ? saved : progressed);
    // The copy made before restoring is listed at once.
    EXPECT_EQ(list->count(), int(FilesIn(autoFolder.path()).size()));
    EXPECT_EQ(FilesIn(autoFolder.path()).size(), autoBefore.size() + (c.restores ? 1 : 0));
    window.close();
    if (c.restores) makeProgress();
  }
}

TEST_F(BackupWindowTest, BadChoicesGetAClearMessageAndChangeNothing) {
  WriteTestFile(filePath(QStringLiteral("notes.txt")), "not a bank");
  const struct {
    const char* name;
    const char* button;
    QString chosen;   // what the file dialog answers; empty: cancelled
    QString message;  // empty: nothing more asked
  } cases[] = {
      {"backup into a missing folder", "backupButton", filePath(QStringLiteral("gone/a.qvbak")),
       QStringLiteral("dialog:文件夹“%1”不存在，请另选保存位置。")
           .arg(QDir::toNativeSeparators(filePath(QStringLiteral("gone"))))},
      {"backup cancelled", "backupButton", {}, {}},
      {"restore from a text file", "restoreButton", filePath(QStringLiteral("notes.txt")),
       QStringLiteral("dialog:文件“%1”不是本软件的题库备份，或已损坏，不能用于恢复。")
           .arg(QDir::toNativeSeparators(filePath(QStringLiteral("notes.txt"))))},
      {"restore from a missing file", "restoreButton", filePath(QStringLiteral("none.qvbak")),
       QStringLiteral("dialog:找不到备份文件“%1”。")
           .arg(QDir::toNativeSeparators(filePath(QStringLiteral("none.qvbak"))))},
      {"restore cancelled", "restoreButton", {}, {}},
  };
  const auto bankBefore = BankDataSnapshot(dm->ADOCn1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackupWindow window(*dm);
    window.show();
    ScriptedResponder responder([&](const Question& q) -> QVariant {
      return q.kind.endsWith(QLatin1String("-file")) ? QVariant(c.chosen) : QVariant(1);
    });
    Click(&window, c.button);
    const QStringList asked = Asked(responder.asked());
    ASSERT_EQ(asked.size(), c.message.isEmpty() ? 1 : 2);
    if (!c.message.isEmpty()) { EXPECT_EQ(asked.last(), c.message); }
    EXPECT_EQ(FilesIn(files.path()), QStringList{QStringLiteral("notes.txt")});
    EXPECT_TRUE(FilesIn(autoFolder.path()).isEmpty());
    EXPECT_EQ(BankDataSnapshot(dm->ADOCn1), bankBefore);
    EXPECT_TRUE(window.isVisible());
  }
}

TEST_F(BackupWindowTest, EveryWayOfClosingLeavesTheBankOpenAndNothingBehind) {
  enum class Way { Button, Esc, WindowManager, OwnerCloses };
  const QPair<Way, const char*> ways[] = {{Way::Button, "its button"},
                                          {Way::Esc, "Esc"},
                                          {Way::WindowManager, "the window manager"},
                                          {Way::OwnerCloses, "its owner closing"}};
  for (const auto& [way, name] : ways) {
    SCOPED_TRACE(name);
    QWidget owner;
    owner.show();
    BackupWindow window(*dm, &owner);
    window.show();
    switch (way) {
      case Way::Button:
        Click(&window, "closeButton");
        break;
      case Way::Esc:
        QTest::keyClick(&window, Qt::Key_Escape);
        break;
      case Way::WindowManager: {
        QCloseEvent event;
        QCoreApplication::sendEvent(&window, &event);
        break;
      }
      case Way::OwnerCloses:
        owner.close();
        break;
    }
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(dm->ADOCn1.isOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(FilesIn(autoFolder.path()).isEmpty());
  }
}

TEST_F(BackupWindowTest, QuittingTheMainWindowLeavesOneNewAutomaticBackupAndAtMostFive) {
  for (const int earlier : {0, kKeptAutoBackups}) {
    SCOPED_TRACE(earlier);
    QDir(autoFolder.path()).removeRecursively();
    makeAutoBackups(earlier);
    const QStringList before = FilesIn(autoFolder.path());
    {
      StartWindow menu(*dm);
      menu.show();
      ScriptedResponder responder([](const Question&) { return QVariant(QMessageBox::Ok); });
      menu.runMenuCommand(QStringLiteral("quit"), {});
      EXPECT_FALSE(menu.isVisible());
    }
    EXPECT_FALSE(dm->ADOCn1.isOpen());
    const QList<AutoBackup> kept = ListAutoBackups(autoFolder.path());
    ASSERT_EQ(kept.size(), std::min(earlier + 1, kKeptAutoBackups));
    EXPECT_EQ(kept.first().made, AppClock::now());
    EXPECT_EQ(kept.first().kind, AutoBackupKind::OnQuit);
    EXPECT_FALSE(before.contains(QFileInfo(kept.first().path).fileName()));
    if (earlier > 0) { EXPECT_FALSE(FilesIn(autoFolder.path()).contains(before.first())); }  // the oldest went
    dm = bank.open();
  }
}
