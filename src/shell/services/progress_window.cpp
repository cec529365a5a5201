/*
 * Provides a frameless, always-on-top progress window and one shared instance of it. A caller may
 * install its own window first; otherwise ShowProgress creates one on demand. ShowProgress sets
 * the stage text, shows and fits the window on first display, repaints it at once and processes
 * pending events without user input, so the text updates during long work on the calling thread.
 */
#include "shell/services/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "shell/services/app_state.h"
#include "toolkit/fonts.h"
#include "toolkit/screen_fit.h"

namespace {
// A QPointer clears itself when an installed window is destroyed, so the next ShowProgress makes a
// fresh one.
QPointer<ProgressWindow> sharedWindow;
}

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ProgressWindow"));
  setWindowTitle(QStringLiteral("进度条"));
  setFixedSize(358, 63);
  setCursor(Qt::WaitCursor);
  label_ = new QLabel(QStringLiteral("请等待..."), this);
  label_->setObjectName(QStringLiteral("stage"));
  label_->setFont(InterfaceFont(16, true));
  label_->setStyleSheet(QStringLiteral("color: #8b0000;"));
  label_->setGeometry(16, 24, 358 - 32, 20);
}

QString ProgressWindow::stage() const { return label_->text(); }

void ProgressWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(193, 209, 227));
  const QPixmap frame(AppState::programDir + QStringLiteral("pic/progress_back.png"));
  if (!frame.isNull()) {
    painter.drawPixmap(rect(), frame);
  } else {
    painter.setPen(QColor(255, 255, 255));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void InstallProgressWindow(ProgressWindow* window) { sharedWindow = window; }

ProgressWindow* InstalledProgressWindow() {
  // Created without a parent, so it is not destroyed with any screen.
  if (!sharedWindow) sharedWindow = new ProgressWindow;
  return sharedWindow;
}

void ShowProgress(const QString& stageText) {
  ProgressWindow* window = InstalledProgressWindow();
  window->label_->setText(stageText);
  if (!window->isVisible()) {
    window->show();
    FitWindowToScreen(window);
  }
  window->repaint();
  // User input is left out, so clicks during the step cannot start other commands while it runs.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideProgress() {
  // Does nothing when no window exists.
  if (sharedWindow) sharedWindow->hide();
}
