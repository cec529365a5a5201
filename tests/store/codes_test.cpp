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
  for (const auto& c : cases) EXPECT_EQ(ParseStudyTime(QString::fromUtf8(c.text)), c.seconds) << c.text;
}

TEST(StudyTime, PartsThatAreNoWholeNumberAreErrors) {
  for (const char* text : {"a:00:00", "1:xx:03", "1:02:zz", ":00:05", "1.5:00:00"})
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
  EXPECT_EQ(ParseStudyTime(FormatStudyTime(big)), big);
}

TEST(AnswerPages, MapTypeCodesAndLeaveOthersAlone) {
  const QPair<int, int> cases[] = {{11, 0}, {21, 1}, {41, 3}, {61, 4}, {62, 4}, {73, 4}, {64, 99}, {0, 99}, {12, 99}};
  for (const auto& [code, page] : cases) EXPECT_EQ(AnswerPageOfType(code), page) << code;
}

TEST(Scores, UseTwoDecimalsAndZeroForNoAnswers) {
  EXPECT_EQ(FormatScore(2, 1), QLatin1String("50.00"));
  EXPECT_EQ(FormatScore(7, 2), QLatin1String("71.43"));
  EXPECT_EQ(FormatScore(0, 0), QLatin1String("0"));
  EXPECT_EQ(FormatScore(3, 0), QLatin1String("100.00"));
}
