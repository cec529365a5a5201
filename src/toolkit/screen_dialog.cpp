#include "toolkit/screen_dialog.h"

#include <QEvent>
#include <QShowEvent>

#include "toolkit/screen_fit.h"

ScreenDialog::ScreenDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void ScreenDialog::reject() { done(escapeResult()); }

void ScreenDialog::done(int result) {
  if (shown_ && !closingStepRan_) {
    if (!mayClose()) return;
    closingStepRan_ = true;
    closingStep();
  }
  QDialog::done(result);
}

void ScreenDialog::setVisible(bool visible) {
  const bool appearing = visible && !isVisible();
  QDialog::setVisible(visible);
  // After the window's own show step, which may set its size.
  if (appearing && isVisible()) FitWindowToScreen(this);
}

void ScreenDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Shown again after it closed: a new visit with a closing step of its own.
  closingStepRan_ = false;
  shown_ = true;
  watchOwner();
}

// A modal window outlives the hiding of the window it belongs to; it closes with it.
void ScreenDialog::watchOwner() {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (owner == owner_) return;
  if (owner_) owner_->removeEventFilter(this);
  owner_ = owner;
  if (owner_) owner_->installEventFilter(this);
}

bool ScreenDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && event->type() == QEvent::Hide && !event->spontaneous() && isVisible()) close();
  return QDialog::eventFilter(watched, event);
}
