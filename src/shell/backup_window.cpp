#include "shell/backup_window.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <functional>

#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/bank_backup.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/screen_style.h"

namespace {

const QString kFileFilter = QStringLiteral("题库备份(*.qvbak);;所有文件(*)");

QPushButton* AddButton(const QString& caption, const char* name, QWidget* parent, const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(caption);
  button->setCursor(Qt::PointingHandCursor);
  button->setGeometry(geometry);
  return button;
}

QString AutoBackupLine(const AutoBackup& backup) {
  const QString kind =
      backup.kind == AutoBackupKind::BeforeRestore ? QStringLiteral("恢复前") : QStringLiteral("退出时");
  return QStringLiteral("%1    %2    %3")
      .arg(backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kind,
           QLocale::system().formattedDataSize(backup.size, 1, QLocale::DataSizeTraditionalFormat));
}

// The long step under the hourglass and the please-wait box, both gone however it ends.
BackupOutcome WhileWaiting(const QString& stage, const std::function<BackupOutcome()>& step) {
  const BusyCursor busy;
  ShowProgress(stage);
  const auto hide = qScopeGuard([] { HideProgress(); });
  return step();
}

}  // namespace

BackupWindow::BackupWindow(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dm_(dm) {
  setObjectName(QStringLiteral("BackupWindow"));
  setWindowTitle(QStringLiteral("数据备份"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(12));
  setFixedSize(420, 330);
  buildControls();
  fillAutoBackups();
}

void BackupWindow::buildControls() {
  auto* advice = new QLabel(
      QStringLiteral("题库中保存着您的学习记录与考试成绩。请定期备份到其他位置，换电脑或重装后可从备份恢复。"), this);
  advice->setObjectName(QStringLiteral("advice"));
  advice->setWordWrap(true);
  advice->setStyleSheet(QStringLiteral("color: #13294b;"));
  advice->setGeometry(14, 8, 392, 40);

  connect(AddButton(QStringLiteral("备份到文件…"), "backupButton", this, {14, 54, 190, 30}), &QPushButton::clicked,
          this, [this] { backUpToFile(); });
  connect(AddButton(QStringLiteral("从备份恢复…"), "restoreButton", this, {216, 54, 190, 30}), &QPushButton::clicked,
          this, [this] { restoreFromFile(); });

  auto* group = new QGroupBox(QStringLiteral("自动备份（退出时自动保存，保留最近%1份）").arg(kKeptAutoBackups), this);
  group->setObjectName(QStringLiteral("autoGroup"));
  group->setGeometry(8, 94, 404, 190);
  autoBackups_ = new QListWidget(group);
  autoBackups_->setObjectName(QStringLiteral("autoBackups"));
  autoBackups_->setAccessibleName(QStringLiteral("自动备份列表"));
  autoBackups_->setGeometry(10, 24, 384, 122);
  restoreAuto_ = AddButton(QStringLiteral("恢复"), "restoreAutoButton", group, {304, 152, 90, 28});
  connect(restoreAuto_, &QPushButton::clicked, this, [this] { restoreSelectedAutoBackup(); });
  connect(autoBackups_, &QListWidget::currentRowChanged, this, [this](int row) { restoreAuto_->setEnabled(row >= 0); });

  connect(AddButton(QStringLiteral("关闭"), "closeButton", this, {316, 292, 90, 28}), &QPushButton::clicked, this,
          &QDialog::close);
}

void BackupWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void BackupWindow::fillAutoBackups() {
  autoBackups_->clear();
  for (const AutoBackup& backup : ListAutoBackups(AutoBackupFolder())) {
    auto* item = new QListWidgetItem(AutoBackupLine(backup), autoBackups_);
    item->setData(Qt::UserRole, backup.path);
    item->setToolTip(QDir::toNativeSeparators(backup.path));
  }
  restoreAuto_->setEnabled(autoBackups_->currentRow() >= 0);
}

void BackupWindow::backUpToFile() {
  const QString target = ModalResponder::saveFileName(this, QStringLiteral("备份到文件"),
                                                      QDir::home().filePath(SuggestedBackupName()), kFileFilter);
  if (target.isEmpty()) return;
  const BackupOutcome outcome =
      WhileWaiting(QStringLiteral("正在备份题库..."), [&] { return BackupBank(dm_.ADOCn1, target); });
  if (!outcome.ok()) {
    ShowMessageDialog(QStringLiteral("错误"), outcome.error, 1, 2);
    return;
  }
  ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("备份完成：") + QDir::toNativeSeparators(target), 1, 0);
}

void BackupWindow::restoreFromFile() {
  const QString path = ModalResponder::openFileName(this, QStringLiteral("从备份恢复"), QDir::homePath(), kFileFilter);
  if (!path.isEmpty()) restoreFrom(path);
}

void BackupWindow::restoreSelectedAutoBackup() {
  const QListWidgetItem* item = autoBackups_->currentItem();
  if (!item) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请先在列表中选择一份自动备份！"), 1, 0);
    return;
  }
  restoreFrom(item->data(Qt::UserRole).toString());
}

// Checked before the learner is asked: a file that cannot be restored is refused at once.
void BackupWindow::restoreFrom(const QString& path) {
  const BackupOutcome checked = CheckBackup(path);
  if (!checked.ok()) {
    ShowMessageDialog(QStringLiteral("错误"), checked.error, 1, 2);
    return;
  }
  if (ShowMessageDialog(QStringLiteral("确认"),
                        QStringLiteral("恢复后当前的学习记录将被备份文件中的内容取代，确定要恢复吗？\n"
                                       "（恢复前会自动备份当前的题库）"),
                        0, 1) != 1)
    return;
  const BackupOutcome outcome = WhileWaiting(QStringLiteral("正在恢复题库..."), [&] { return RestoreBank(dm_, path); });
  fillAutoBackups();  // the copy made before restoring is listed now
  if (!outcome.ok()) {
    ShowMessageDialog(QStringLiteral("错误"), outcome.error, 1, 2);
    return;
  }
  ShowMessageDialog(QStringLiteral("提示"),
                    QStringLiteral("恢复完成：题库已恢复为“%1”中的内容。").arg(QDir::toNativeSeparators(path)), 1, 0);
}

void ShowBackupWindow(Bank& dm, QWidget* parent) {
  BackupWindow window(dm, parent);
  ModalResponder::exec(&window, {QStringLiteral("screen"), window.windowTitle(), window.objectName(), {}});
}
