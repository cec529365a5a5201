#include "practice/rule_practice_screen.h"

PracticeScreenTraits RulePracticeScreen::Traits() {
  PracticeScreenTraits t;
  t.objectName = QStringLiteral("RulePracticeScreen");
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

RulePracticeScreen::RulePracticeScreen(Bank& dm, QWidget* parent) : PracticeEngine(dm, Traits(), parent) {}
