#include "exam/paper_catalog.h"

QStringList PaperTitles() {
  return {QStringLiteral("法律法规试卷"), QStringLiteral("管理知识试卷"), QStringLiteral("技术基础试卷"),
          QStringLiteral("案例分析试卷"), QStringLiteral("专业实务试卷")};
}

QString PaperTitle(int paperNo) { return PaperTitles().value(paperNo - 1); }
