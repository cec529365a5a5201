#pragma once

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QVector>
#include <QString>
#include <QVariant>
#include <stdexcept>

// Answer pages of the practice and exam screens.
enum AnswerPage : int {
  kPageSingle = 0,     // 单选
  kPageMultiple = 1,   // 多选
  kPageFillIn = 2,     // 填空
  kPageTrueFalse = 3,  // 判断
  kPageSubjective = 4, // 主观
  kPageIndefinite = 5, // 配伍 (不定项)
  kPageNone = 99,      // no page of its own type
};

// The page a type code names: 11 单选, 21 多选, 41 判断, the self-assessed types 61,
// 62, 64, 65, 70, 73 主观; kPageNone for any other code.
int AnswerPageOfType(int typeCode);
// The page a question is answered on. A code without a page of its own is read from
// its key: "1"/"0" is self-assessed, option letters go on the 不定项 page (which tells
// nothing of how many are right), anything else is typed in. Never kPageNone.
int AnswerPageOfQuestion(int typeCode, const QString& key);
// Whether an answer matches a key: the same text without regard to letter case, as
// the bank compares it when a paper is graded.
bool AnswersAgree(const QString& answer, const QString& key);

// A study-time text with a part that is no whole number, or too large to count.
class StudyTimeError : public std::runtime_error {
 public:
  explicit StudyTimeError(const QString& text)
      : std::runtime_error(("'" + text + "' is not a valid integer value").toStdString()) {}
};

// "h:mm:ss" to seconds: hours, minutes and the first two characters of the seconds;
// one ":" counts hours only, three or more count hours and minutes only.
qint64 ParseStudyTime(const QString& text);
// Seconds to "hh:mm:ss", each part at least two digits (360000 gives 100:00:00).
QString FormatStudyTime(qint64 seconds);

// The seconds of a study session that ended at `end`, day by day: a session that
// ran past midnight counts on each day the part spent there. Days without time are
// left out.
QVector<QPair<QDate, qint64>> StudyTimeByDay(const QDateTime& end, qint64 seconds);

// A session clock: hours without a leading zero, then mm:ss ("0:00:08", "1:05:09").
QString FormatElapsed(qint64 seconds);

// Dates are stored as ISO text (yyyy-MM-dd); these read and write them.
QVariant BankDateValue(const QDate& date);
QDate BankDate(const QVariant& stored);

// "%2.2f": a share of right answers in percent, two decimals, "." as separator.
QString FormatScore(qint64 total, qint64 wrong);
