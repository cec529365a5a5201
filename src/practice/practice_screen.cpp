#include "practice/practice_screen.h"

PracticeScreenTraits TFrmLxxt::Traits() {
  PracticeScreenTraits t;
  t.objectName = QStringLiteral("TFrmLxxt");
  t.normalSize = {923, 585};
  t.compactSize = {780, 490};
  t.voidCaption = QStringLiteral("题目作废");
  t.missingAnswerText = QStringLiteral("请先做出答案！");
  t.clockCaption = QStringLiteral("时钟");
  return t;
}

TFrmLxxt::TFrmLxxt(TDM1& dm, QWidget* parent) : PracticeEngine(dm, Traits(), parent) {}
