/*
 * Tests the study-time, answer-page, answer-matching and score helpers with case tables whose
 * expected values pin their exact rules.
 */
#include <gtest/gtest.h>

#include "store/codes.h"

TEST(StudyTime, ParsesTheFormsTheLogHolds) {
  const struct {
    const char* text;
    qint64 seconds;
  } cases[] = {
      {"1:02:03", 3723},       {"01:02:03", 3723},   {"", 0},
      {"5:30", 18000},         // one ":" counts hours only
      {"1:02:03:04", 3720},    // three ":" count hours and minutes only
      {"23:59:50", 86390},     {"24:00:05", 86405}, {"100:00:00", 360000},
      {"0:00:15", 15},         {"0:00:123", 12},     // only two characters of the seconds
      {"no colon", 0},
  };
  // 1:02:03 is 1×3600 + 2×60 + 3 = 3723 seconds. Hours are not capped at 23, so 24:00:05 gives
  // 86405.
  for (const auto& c : cases) EXPECT_EQ(ParseStudyTime(QString::fromUtf8(c.text)), c.seconds) << c.text;
}

TEST(StudyTime, PartsThatAreNoWholeNumberOrTooLargeAreErrors) {
  // Each part must be a whole number, and an empty hours part is an error. The last two pass the
  // digit check but overflow once turned into seconds: 2562047788015215 hours is
  // 9223372036854774000 seconds, and the extra 3599 seconds pass the 64-bit maximum of
  // 9223372036854775807.
  for (const char* text : {"a:00:00", "1:xx:03", "1:02:zz", ":00:05", "1.5:00:00", "99999999999999999:00:00",
                           "2562047788015215:59:59", "1:153722867280912930:00"})
    EXPECT_THROW(ParseStudyTime(QString::fromLatin1(text)), StudyTimeError) << text;
}

TEST(StudyTime, FormatsEachPartWithAtLeastTwoDigits) {
  const struct {
    qint64 seconds;
    const char* text;
  } cases[] = {{3723, "01:02:03"}, {0, "00:00:00"}, {86405, "24:00:05"}, {360000, "100:00:00"}, {59, "00:00:59"}};
  for (const auto& c : cases) EXPECT_EQ(FormatStudyTime(c.seconds), QLatin1String(c.text)) << c.seconds;
  // 64-bit: a long life of study still reads back.
  const qint64 big = qint64(3000000) * 3600 + 61;
  // big is 3000000 hours and 61 seconds, so it formats as 3000000:01:01, far beyond a 32-bit
  // count.
  EXPECT_EQ(ParseStudyTime(FormatStudyTime(big)), big);
}

TEST(StudyTime, ASessionCountsOnEachDayItRan) {
  using Days = QVector<QPair<QDate, qint64>>;
  const QDate d(2026, 12, 12);
  // The time given is the session's end. A session is split at midnight: 1800 seconds ending at
  // 00:10 puts 1200 on the day before and 600 on the day itself. Thirty hours ending at 06:00
  // gives 24 hours to the previous day and 6 to that day. A session ending exactly at midnight
  // falls wholly on the previous day, and zero length gives no day at all.
  EXPECT_EQ(StudyTimeByDay(QDateTime(d, QTime(9, 0)), 600), (Days{{d, 600}}));
  EXPECT_EQ(StudyTimeByDay(QDateTime(d, QTime(0, 10)), 1800), (Days{{d.addDays(-1), 1200}, {d, 600}}));
  EXPECT_EQ(StudyTimeByDay(QDateTime(d, QTime(6, 0)), 30 * 3600), (Days{{d.addDays(-1), 24 * 3600}, {d, 6 * 3600}}));
  EXPECT_EQ(StudyTimeByDay(QDateTime(d, QTime(0, 0)), 60), (Days{{d.addDays(-1), 60}}));
  EXPECT_TRUE(StudyTimeByDay(QDateTime(d, QTime(9, 0)), 0).isEmpty());
}

TEST(AnswerPages, EveryQuestionGetsAPageFromItsTypeOrItsKey) {
  const struct {
    int code;
    const char* key;
    int page;
  } cases[] = {
      {11, "A", kPageSingle},        {21, "ACD", kPageMultiple},   {41, "B", kPageTrueFalse},
      {61, "1", kPageSubjective},    {62, "1", kPageSubjective},   {64, "1", kPageSubjective},
      {65, "1", kPageSubjective},    {70, "1", kPageSubjective},   {73, "1", kPageSubjective},
      {64, "", kPageSubjective},     // the type decides before the key
      {99, "1", kPageSubjective},    {12, "0", kPageSubjective},   {99, " 1 ", kPageSubjective},
      {99, "B", kPageIndefinite},    {0, "ace", kPageIndefinite},  {99, "3,4", kPageFillIn},
      {99, "", kPageFillIn},         {99, "AG", kPageFillIn},
  };
  for (const auto& c : cases) {
    // A type code with a page of its own decides first. Otherwise the key decides: a numeral, even
    // padded with spaces, gives the subjective page; B or ace give the indefinite page; empty
    // keys, keys with commas, and AG give the fill-in page. Type 12 has no page of its own, as the
    // last check shows, so its key 0 decides.
    EXPECT_EQ(AnswerPageOfQuestion(c.code, QString::fromUtf8(c.key)), c.page) << c.code << " " << c.key;
    EXPECT_NE(AnswerPageOfQuestion(c.code, QString::fromUtf8(c.key)), kPageNone);
  }
  EXPECT_EQ(AnswerPageOfType(12), kPageNone);
}

TEST(AnswerPages, AnswersAgreeWithKeysWithoutRegardToCase) {
  const struct {
    const char* answer;
    const char* key;
    bool agree;
  } cases[] = {{"A", "a", true}, {"ACD", "acd", true}, {"AC", "CA", false}, {"", "A", false},
               {"1", "1", true}, {"3,4", "3, 4", false}, {"ph", "PH", true}};
  for (const auto& c : cases)
    EXPECT_EQ(AnswersAgree(QString::fromUtf8(c.answer), QString::fromUtf8(c.key)), c.agree) << c.answer << c.key;
}

TEST(Scores, UseTwoDecimalsAndZeroForNoAnswers) {
  EXPECT_EQ(FormatScore(2, 1), QLatin1String("50.00"));
  // The results fit (first − second) / first × 100: (7 − 2) / 7 gives 71.43. A first argument of
  // zero gives plain 0, not 0.00.
  EXPECT_EQ(FormatScore(7, 2), QLatin1String("71.43"));
  EXPECT_EQ(FormatScore(0, 0), QLatin1String("0"));
  EXPECT_EQ(FormatScore(3, 0), QLatin1String("100.00"));
}
