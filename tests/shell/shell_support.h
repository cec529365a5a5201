#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QTest>

#include "toolkit/modal_responder.h"

// Clicks the named button of the window a modal question shows, and lets the window
// give its own result.
inline QVariant ClickIn(const ModalResponder::Question& q, const char* buttonName) {
  auto* button = q.window ? q.window->findChild<QAbstractButton*>(QString::fromLatin1(buttonName)) : nullptr;
  if (button) QTest::mouseClick(button, Qt::LeftButton);
  return {};
}
