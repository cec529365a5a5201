#pragma once

#include <QAccessible>
#include <QWidget>

// Presses a control the way a screen reader or on-screen keyboard does: through the
// press action of its accessibility interface. False when it offers no such action.
inline bool PressThroughAccessibility(QWidget* control) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
  QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  return true;
}
