#pragma once

#include <QComboBox>
#include <QTest>

// Answers a self-assessed question through its drop-down, by keyboard as a learner
// would: Home selects 不会, Down then 会.
inline void SelfAssess(QWidget* screen, bool knows) {
  auto* choice = screen->findChild<QComboBox*>(QStringLiteral("subjective"));
  QTest::keyClick(choice, Qt::Key_Home);
  if (knows) QTest::keyClick(choice, Qt::Key_Down);
}
