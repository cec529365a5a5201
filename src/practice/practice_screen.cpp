#include "practice/practice_screen.h"

PracticeScreenTraits PracticeScreen::Traits() {
  PracticeScreenTraits t;
  t.objectName = QStringLiteral("PracticeScreen");
  t.normalSize = {923, 585};
  t.compactSize = {780, 490};
  t.voidCaption = QStringLiteral("题目作废");
  t.missingAnswerText = QStringLiteral("请先做出答案！");
  t.clockCaption = QStringLiteral("时钟");
  return t;
}

PracticeScreen::PracticeScreen(Bank& dm, QWidget* parent) : PracticeEngine(dm, Traits(), parent) {}
