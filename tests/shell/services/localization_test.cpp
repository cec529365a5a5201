#include <gtest/gtest.h>

#include "shell/services/localization.h"

// Qt reads Chinese dates at start-up; programs started from here get the learner's
// own setting back, set or unset.
TEST(ChineseDatesTest, QtReadsThemAndChildProgramsGetTheLearnersSettingBack) {
  const std::optional<QByteArray> before =
      qEnvironmentVariableIsSet("LC_TIME") ? std::optional<QByteArray>(qgetenv("LC_TIME")) : std::nullopt;
  for (const std::optional<QByteArray>& learners : {std::optional<QByteArray>(), std::optional<QByteArray>("de_DE.UTF-8")}) {
    if (learners)
      qputenv("LC_TIME", *learners);
    else
      qunsetenv("LC_TIME");
    EXPECT_EQ(PreferChineseDates(), learners);
    EXPECT_EQ(qgetenv("LC_TIME"), QByteArray("zh_CN.UTF-8"));
    GiveBackLearnersDates(learners);
    EXPECT_EQ(qEnvironmentVariableIsSet("LC_TIME"), learners.has_value());
    if (learners) { EXPECT_EQ(qgetenv("LC_TIME"), *learners); }
  }
  GiveBackLearnersDates(before);
}
