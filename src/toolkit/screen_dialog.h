#pragma once

#include <QDialog>
#include <QPointer>

// The one way a window of the program closes. Whatever closes it — its own button,
// Esc, the window manager, close(), reject(), accept(), done(), or the window it
// belongs to going away — the window first gets its say (mayClose, for a screen that
// asks before it lets the learner go), then its closing step runs exactly once.
class ScreenDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ScreenDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);

  void reject() override;          // Esc, the window manager, close(): escapeResult()
  void done(int result) override;  // every way out ends here
  // Shown, the window fits its screen and sits centred on its owner, fully visible.
  void setVisible(bool visible) override;

 protected:
  // False keeps the window open; a window may close itself from here (it is asked
  // again then, and must say yes).
  virtual bool mayClose() { return true; }
  // What the window must leave behind: answers judged, settings stored, handles closed.
  virtual void closingStep() {}
  // The result of leaving without a button (Esc, the window manager).
  virtual int escapeResult() const { return Rejected; }

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchOwner();

  bool shown_ = false;
  bool closingStepRan_ = false;
  QPointer<QWidget> owner_;
};
