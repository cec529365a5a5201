#include "regulations/regulation_rules.h"

#include "store/sql_database.h"

namespace {
constexpr int kCounterWidth = 9;
}  // namespace

QString PadCounter(const QString& value) { return value.rightJustified(kCounterWidth, QLatin1Char(' ')); }

bool IsHeadingId(const QString& id) {
  const qsizetype length = id.trimmed().size();
  return length == 1 || length == 2;
}

int FindRegulationRow(const QStringList& names, const QString& searchText) {
  const QString wanted = searchText.trimmed();
  if (wanted.isEmpty()) return -1;
  for (int row = 0; row < names.size(); ++row)
    if (names.at(row).contains(wanted)) return row;
  return -1;
}

int KeyThreshold(const QString& questionsText, std::optional<qint64> articleCount) {
  bool isNumber = false;
  const qint64 questions = questionsText.trimmed().toLongLong(&isNumber);
  if (!isNumber || !articleCount || *articleCount <= 0) return 1;
  return int(std::max<qint64>(1, questions / *articleCount));
}

QString ArticleLine(const QString& title, qint64 questions) {
  QString line = title;
  while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
  if (questions > 0) line += QLatin1Char('(') + QString::number(questions) + QLatin1Char(')');
  return line;
}

QString ArticleNote(qint64 questions, qint64 done, qint64 times, qint64 wrong) {
  if (questions <= 0) return QStringLiteral("虽然针对该内容的习题没有，您仍要仔细阅读！");
  return QStringLiteral("相关题数：%1题  已做题数：%2题  已做道次：%3次  做错道次：%4次")
      .arg(questions)
      .arg(done)
      .arg(times)
      .arg(wrong);
}

QString ArticleTitleOfLine(const QString& line) {
  const qsizetype open = line.indexOf(QLatin1Char('('));
  return open < 0 ? line : line.left(open);
}

const QStringList& PointSlotColumns() {
  static const QStringList columns = {QStringLiteral("k3"), QStringLiteral("k4"),  QStringLiteral("k5"),
                                      QStringLiteral("k6"), QStringLiteral("k7"),  QStringLiteral("k8"),
                                      QStringLiteral("k9"), QStringLiteral("k10"), QStringLiteral("k11"),
                                      QStringLiteral("k12")};
  return columns;
}

QString ArticlePracticeStatement(const QString& pointId) {
  // Each slot on the left of its comparison, so the comparison ignores letter case as
  // the counters of the article do.
  QStringList tests;
  const QString quoted = QuoteSqlText(pointId);
  for (const QString& slot : PointSlotColumns()) tests.append(slot + QLatin1Char('=') + quoted);
  return QStringLiteral(
             "select a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1, csbs from tab_answ "
             "where (") +
         tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QStringList PointIdsOfSlots(const QVariantList& slotValues) {
  QStringList ids;
  for (const QVariant& value : slotValues) {
    if (value.isNull()) continue;
    const QString id = value.toString();
    if (!id.isEmpty()) ids.append(id);
  }
  return ids;
}
