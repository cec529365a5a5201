/*
 * Holds the fixed catalogue of the five mock papers: their titles, the draw plan's groups and the
 * chapter-code prefixes each paper covers. PaperNumberOf maps an archived paper back to its
 * number, from the stored value or from the title its name carries. PapersOfChapter and
 * SubjectFilter are both derived from SubjectPrefixes, so changing a paper's prefixes changes the
 * chapter lookup and the candidate filter together.
 */
#include "exam/paper_catalog.h"

#include <algorithm>

#include "store/sql_database.h"

QStringList PaperTitles() {
  return {QStringLiteral("法律法规试卷"), QStringLiteral("管理知识试卷"), QStringLiteral("技术基础试卷"),
          QStringLiteral("案例分析试卷"), QStringLiteral("专业实务试卷")};
}

// QStringList::value returns an empty string for an index out of range, so paper 0, 6 or a
// negative number gives an empty title instead of failing.
QString PaperTitle(int paperNo) { return PaperTitles().value(paperNo - 1); }

int PaperNumberOf(const QVariant& stored, const QString& paperName) {
  bool read = false;
  const int number = stored.toInt(&read);
  // A stored value that converts to an integer outside 1 … 5 counts as absent and the name is
  // searched instead. For example, a stored 7 with a name containing 管理知识试卷 gives 2.
  if (read && number >= 1 && number <= 5) return number;
  const QStringList titles = PaperTitles();
  // When a name carries several titles, the first in title order wins.
  for (int i = 0; i < titles.size(); ++i)
    if (paperName.contains(titles[i])) return i + 1;
  return 1;
}

const QVector<DrawPlanGroup>& DrawPlan() {
  // Built once, on the first call. Each row is paper number, type code, subject prefix and count.
  // For example, paper 2 draws type 61 as 20 + 17 + 13 = 50 questions over its three prefixes.
  static const QVector<DrawPlanGroup> plan = {
      {1, 11, QStringLiteral("0"), 10},  {1, 21, QStringLiteral("0"), 10},  {1, 41, QStringLiteral("0"), 10},
      {1, 61, QStringLiteral("0"), 2},   {1, 62, QStringLiteral("0"), 5},
      {2, 61, QStringLiteral("10"), 20}, {2, 61, QStringLiteral("11"), 17}, {2, 61, QStringLiteral("04"), 13},
      {2, 62, QStringLiteral("10"), 12}, {2, 62, QStringLiteral("11"), 11}, {2, 62, QStringLiteral("04"), 7},
      {2, 65, QStringLiteral("10"), 8},  {2, 65, QStringLiteral("11"), 7},  {2, 65, QStringLiteral("04"), 5},
      {3, 61, QStringLiteral("05"), 23}, {3, 61, QStringLiteral("08"), 10}, {3, 61, QStringLiteral("07"), 17},
      {3, 62, QStringLiteral("05"), 14}, {3, 62, QStringLiteral("08"), 6},  {3, 62, QStringLiteral("07"), 10},
      {3, 65, QStringLiteral("05"), 8},  {3, 65, QStringLiteral("08"), 4},  {3, 65, QStringLiteral("07"), 8},
      {4, 70, QStringLiteral("10"), 2},  {4, 70, QStringLiteral("11"), 2},  {4, 70, QStringLiteral("05"), 2},
      {4, 70, QStringLiteral("08"), 1},  {4, 70, QStringLiteral("07"), 2},  {4, 70, QStringLiteral("04"), 1},
      {5, 64, QStringLiteral("05"), 6},
  };
  return plan;
}

QStringList SubjectPrefixes(int paperNo) {
  switch (paperNo) {
    case 1:
      return {QStringLiteral("0")};
    case 2:
      return {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("04")};
    case 3:
      return {QStringLiteral("05"), QStringLiteral("08"), QStringLiteral("07")};
    case 4:
      return {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("05"),
              QStringLiteral("08"), QStringLiteral("07"), QStringLiteral("04")};
    case 5:
      return {QStringLiteral("05")};
    default:
      return {};
  }
}

// A code matches a paper when it starts with any of that paper's prefixes. Because paper 1's
// prefix is "0", "0512" lands in papers 1, 3, 4 and 5, while "1001" lands in papers 2 and 4.
QVector<int> PapersOfChapter(const QString& chapterCode) {
  QVector<int> papers;
  for (int paperNo = 1; paperNo <= int(PaperTitles().size()); ++paperNo) {
    const QStringList prefixes = SubjectPrefixes(paperNo);
    if (std::any_of(prefixes.cbegin(), prefixes.cend(),
                    [&](const QString& prefix) { return chapterCode.startsWith(prefix); }))
      papers.append(paperNo);
  }
  return papers;
}

QString SubjectFilter(int paperNo) {
  QStringList tests;
  for (const QString& prefix : SubjectPrefixes(paperNo))
    tests.append(PrefixRangeCondition(QStringLiteral("A10"), prefix));
  if (tests.isEmpty()) return {};
  // Each prefix becomes one condition on column A10, and the conditions are joined by "or". The
  // trailing "and" lets the caller append its own condition. A paper without prefixes yields an
  // empty string, so the caller's condition then stands alone.
  return QStringLiteral("(%1) and").arg(tests.join(QStringLiteral(" or ")));
}
