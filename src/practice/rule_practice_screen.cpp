#include "practice/rule_practice_screen.h"

PracticeScreenTraits TFrmRuleLxxt::Traits() {
  PracticeScreenTraits t;
  t.objectName = QStringLiteral("TFrmRuleLxxt");
  t.normalSize = {905, 574};
  t.compactSize = {774, 489};
  t.voidCaption = QStringLiteral("本题作废");
  t.missingAnswerText = QStringLiteral("题还没做呢！");
  t.clockCaption = QStringLiteral("时 钟");
  t.editButton = false;
  t.pointsButtonAlways = true;
  t.analysisNeedsText = true;
  t.hintFromChapter = false;
  t.subjectiveLabelByType = false;
  t.firstPage = 4;
  return t;
}

TFrmRuleLxxt::TFrmRuleLxxt(TDM1& dm, QWidget* parent) : PracticeEngine(dm, Traits(), parent) {}
