/*
 * Keeps a process-wide stop flag and a replaceable ending hook, loads pictures from the program's
 * pic folder, and opens the question bank. ConnectBank opens the bank behind a progress window and
 * reports a format conversion when one happened. When opening fails, an unreadable format is only
 * reported. Any other failure leads to OfferRestore, which may swap in the newest usable automatic
 * backup, reopen it and say where the old file was kept.
 */
#include "shell/services/app_lifecycle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <cstdlib>

#include "shell/services/app_state.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/bank_backup.h"
#include "store/bank.h"
#include "toolkit/modal_responder.h"

namespace {
bool stopRequested = false;
void (*programEnding)() = nullptr;
}

void RequestStop() {
  stopRequested = true;
  // The quit is queued, so it runs only once the event loop processes it, after the pending steps.
  // Without an application object only the flag is set, and StopRequested reports it.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool StopRequested() { return stopRequested; }
void ResetStopRequest() { stopRequested = false; }

void SetProgramEnding(void (*ending)()) { programEnding = ending; }

void EndProgramNow() {
  // The hook runs first. If it returns, exit(1) still ends the process, so the call never comes
  // back.
  if (programEnding) programEnding();
  std::exit(1);
}

QPixmap ProgramPicture(const QString& name) { return QPixmap(AppState::programDir + QStringLiteral("pic/") + name); }

void RequirePictures(std::initializer_list<const QPixmap*> pictures) {
  for (const QPixmap* picture : pictures) {
    // Stops at the first picture that failed to load. Kind 1 shows the middle button alone, and
    // icon page 2 is the error icon.
    if (!picture->isNull()) continue;
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法提取资源文件！"), 1, 2);
    EndProgramNow();
  }
}

namespace {

const QString kCannotConnect = QStringLiteral("无法连接数据库！");

void SayCannotConnect(const QString& why) {
  ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("错误"), kCannotConnect + QLatin1Char('\n') + why,
                             QMessageBox::Ok);
}

bool LearnerWantsRestore(const QString& problem, const AutoBackup& backup) {
  const QString question =
      QStringLiteral("%1\n%2\n\n是否用%3的自动备份恢复题库？当前的题库文件会先另存一份，不会被删除。")
          .arg(kCannotConnect, problem, backup.made.toString(QStringLiteral("yyyy年M月d日 HH:mm")));
  return ModalResponder::messageBox(QMessageBox::Question, QStringLiteral("恢复题库"), question,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Offers the newest automatic backup in place of a bank that cannot be used; the
// module on the restored bank, or nothing when the learner declines or it fails.
std::unique_ptr<Bank> OfferRestore(const QString& programDir, const QString& bank, const QString& problem) {
  // A backup is looked up only when the bank file exists; a missing file goes straight to the
  // plain error.
  const std::optional<AutoBackup> backup =
      QFileInfo::exists(bank) ? NewestUsableBackup(AutoBackupFolder()) : std::nullopt;
  if (!backup) {
    SayCannotConnect(problem);
    return nullptr;
  }
  if (!LearnerWantsRestore(problem, *backup)) return nullptr;
  QString keptAs;
  // keptAs receives the path the unusable file was saved under, which the closing notice shows.
  if (const BackupOutcome outcome = ReplaceUnusableBank(bank, backup->path, &keptAs); !outcome.ok()) {
    SayCannotConnect(outcome.error);
    return nullptr;
  }
  // Reopens the same path, which now holds the restored backup.
  auto dm = std::make_unique<Bank>(programDir, nullptr, bank);
  if (!dm->connected()) {
    SayCannotConnect(dm->connectionProblem());
    return nullptr;
  }
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                             QStringLiteral("题库已用自动备份恢复。原来的题库文件另存为“%1”。")
                                 .arg(QDir::toNativeSeparators(keptAs)),
                             QMessageBox::Ok);
  return dm;
}

void SayConvertedFormat(const QString& keptAs) {
  ModalResponder::messageBox(
      QMessageBox::Information, QStringLiteral("提示"),
      QStringLiteral("题库文件原是 SQLCipher 4 的默认格式，已转换成各个系统（Debian 12 和 13 等）都能读的格式。"
                     "原来的文件另存为“%1”。")
          .arg(QDir::toNativeSeparators(keptAs)),
      QMessageBox::Ok);
}

// A bank an older version left, or one in another format, takes a while to open the
// first time: a window says so and how far it is, before any other is shown.
std::unique_ptr<Bank> OpenBankShowingProgress(const QString& programDir, const QString& bankPath) {
  ProgressWindow opening;
  InstallProgressWindow(&opening);
  auto dm = std::make_unique<Bank>(programDir, nullptr, bankPath, [](const QString& stage, int percent) {
    // A negative percent shows the stage text alone. For example, ("opening", 40) shows "opening
    // 40%".
    ShowProgress(percent < 0 ? stage : QStringLiteral("%1 %2%").arg(stage).arg(percent));
  });
  // The window is local to this function, so it is hidden and uninstalled before it goes out of
  // scope; a later ShowProgress then makes its own shared window.
  HideProgress();
  InstallProgressWindow(nullptr);
  return dm;
}

}  // namespace

std::unique_ptr<Bank> ConnectBank(const QString& programDir, const QString& bankPath) {
  auto dm = OpenBankShowingProgress(programDir, bankPath);
  if (dm->connected()) {
    if (!dm->convertedFrom().isEmpty()) SayConvertedFormat(dm->convertedFrom());
    return dm;
  }
  // These values are read out first because dm is released next, before the restore works on the
  // same file.
  const QString bank = dm->bankPath();
  const QString problem = dm->connectionProblem();
  const Bank::OpenFailure failure = dm->openFailure();
  dm.reset();
  // The file is sound, only this system's library cannot read it: a backup in its
  // place would hide the learner's newer progress.
  if (failure == Bank::OpenFailure::UnreadableFormat) {
    ModalResponder::messageBox(QMessageBox::Critical, QStringLiteral("错误"), problem, QMessageBox::Ok);
    return nullptr;
  }
  return OfferRestore(programDir, bank, problem);
}
