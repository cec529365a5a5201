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

#include <QAbstractButton>
#include <QLineEdit>

#include "practice/answer_area.h"
#include "store/codes.h"

// Gives some answer on whatever page the question shows, through its own control.
inline void AnswerSomething(QWidget* screen, const AnswerArea* area) {
  const auto click = [&](const char* name) {
    QTest::mouseClick(screen->findChild<QAbstractButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  };
  switch (area->page()) {
    case kPageSingle: return click("singleA");
    case kPageMultiple: return click("multipleA");
    case kPageIndefinite: return click("indefiniteA");
    case kPageTrueFalse: return click("true");
    case kPageSubjective: return SelfAssess(screen, true);
    default: QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("fillIn")), QStringLiteral("3"));
  }
}
