#pragma once

#include <QWidget>

class QLabel;

// Please-wait box shown while a long operation keeps the user-interface thread busy.
class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWindow(QWidget* parent = nullptr);
  QString stage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  friend void ShowProgress(const QString&);
  QLabel* label_;
};

// Shows the shared progress window with a stage text and paints it at once.
void ShowProgress(const QString& stageText);
void HideProgress();
void InstallProgressWindow(ProgressWindow* window);
ProgressWindow* InstalledProgressWindow();
