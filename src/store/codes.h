#pragma once

#include <QDate>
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
  kPageNone = 99,      // keeps the page shown before
};

int AnswerPageOfType(int typeCode);

// A study-time text with a part that is no whole number.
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

// A session clock: hours without a leading zero, then mm:ss ("0:00:08", "1:05:09").
QString FormatElapsed(qint64 seconds);

// Dates are stored as ISO text (yyyy-MM-dd); these read and write them.
QVariant BankDateValue(const QDate& date);
QDate BankDate(const QVariant& stored);

// "%2.2f": a share of right answers in percent, two decimals, "." as separator.
QString FormatScore(qint64 total, qint64 wrong);
