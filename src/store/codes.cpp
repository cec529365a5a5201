/*
 * Maps question type codes and answer keys to answer pages and compares answers without regard to
 * case. It also converts study time between "h:mm:ss" text and seconds and splits a session's
 * seconds over the days it covered. Finally it reads and writes dates stored as ISO text and
 * formats scores and session clocks.
 */
#include "store/codes.h"

#include <QRegularExpression>

int AnswerPageOfType(int typeCode) {
  switch (typeCode) {
    case 11:
      return kPageSingle;
    case 21:
      return kPageMultiple;
    case 41:
      return kPageTrueFalse;
    case 61:
    case 62:
    case 64:
    case 65:
    case 70:
    case 73:
      return kPageSubjective;
    default:
      return kPageNone;
  }
}

int AnswerPageOfQuestion(int typeCode, const QString& key) {
  const int page = AnswerPageOfType(typeCode);
  if (page != kPageNone) return page;
  // " 1 " counts as "1" once trimmed. "ACD" or "acd" goes to the 不定项 page. An empty key matches no
  // pattern and falls through to fill-in.
  const QString trimmed = key.trimmed();
  if (trimmed == QLatin1String("1") || trimmed == QLatin1String("0")) return kPageSubjective;
  static const QRegularExpression optionLetters(QStringLiteral("^[A-Fa-f]+$"));
  if (optionLetters.match(trimmed).hasMatch()) return kPageIndefinite;
  return kPageFillIn;
}

bool AnswersAgree(const QString& answer, const QString& key) {
  return answer.compare(key, Qt::CaseInsensitive) == 0;
}

namespace {

qint64 WholeNumber(const QString& part) {
  bool ok = false;
  const qint64 value = part.trimmed().toLongLong(&ok);
  // A part that is no number is reported by the part's own text, while an overflow in add below is
  // reported by the whole text.
  if (!ok) throw StudyTimeError(part);
  return value;
}

}  // namespace

qint64 ParseStudyTime(const QString& text) {
  QString rest = text;
  qint64 total = 0;
  // A time too large for the count is as unreadable as one with letters in it.
  const auto add = [&](const QString& part, qint64 unit) {
    qint64 scaled = 0;
    // Both builtins return true on overflow and leave the sum unchanged, so a huge hour count
    // throws instead of wrapping.
    if (__builtin_mul_overflow(WholeNumber(part), unit, &scaled) || __builtin_add_overflow(total, scaled, &total))
      throw StudyTimeError(text);
  };
  int i = 0;
  while (rest.contains(QLatin1Char(':'))) {
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    const QString part = rest.left(colon);
    rest = rest.mid(colon + 1);
    if (i == 0) add(part, 3600);
    else if (i == 1) add(part, 60);
    else rest.clear();
    ++i;
  }
  // "1:02:30" adds 3600 for the hours, then 120, then 30, giving 3750. With one colon or more than
  // two, i is not 2 and no seconds are added; text without a colon gives 0.
  if (i == 2) add(rest.left(2), 1);
  return total;
}

QVector<QPair<QDate, qint64>> StudyTimeByDay(const QDateTime& end, qint64 seconds) {
  constexpr qint64 kSecondsPerDay = 24 * 3600;
  QVector<QPair<QDate, qint64>> days;
  QDate day = end.date();
  qint64 spentThatDay = QTime(0, 0).secsTo(end.time());
  // The walk goes back from the end day. A session of 1200 seconds that ended at 00:10:00 puts 600
  // on the end day and 600 on the day before. Prepending keeps the oldest day first, and negative
  // seconds give an empty list.
  for (qint64 left = std::max<qint64>(seconds, 0); left > 0; day = day.addDays(-1)) {
    const qint64 here = std::min(left, spentThatDay);
    if (here > 0) days.prepend({day, here});
    left -= here;
    spentThatDay = kSecondsPerDay;
  }
  return days;
}

QString FormatStudyTime(qint64 seconds) {
  const qint64 hours = seconds / 3600;
  const qint64 minutes = (seconds - 3600 * hours) / 60;
  const qint64 secs = seconds - 3600 * hours - 60 * minutes;
  auto two = [](qint64 v) { return (v < 10 ? QStringLiteral("0") : QString()) + QString::number(v); };
  return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(secs);
}

QVariant BankDateValue(const QDate& date) { return date.toString(Qt::ISODate); }

QDate BankDate(const QVariant& stored) {
  if (stored.typeId() == QMetaType::QDate) return stored.toDate();
  // Stored text with a time after the date is read by its first ten characters only.
  return QDate::fromString(stored.toString().left(10), Qt::ISODate);
}

QString FormatScore(qint64 total, qint64 wrong) {
  if (total <= 0) return QStringLiteral("0");
  // For 4 answers with 1 wrong, the share is 3/4 × 100, giving "75.00".
  return QString::asprintf("%2.2f", double(total - wrong) / double(total) * 100.0);
}

QString FormatElapsed(qint64 seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
