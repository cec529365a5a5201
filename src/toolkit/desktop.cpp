#include "toolkit/desktop.h"

#include <QApplication>
#include <QWidget>

void ShowDesktop() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->showMinimized();
}
