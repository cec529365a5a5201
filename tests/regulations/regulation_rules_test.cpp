#include <gtest/gtest.h>

#include "regulations/regulation_rules.h"

TEST(RegulationRules, PadsCatalogueCountersToNineCharacters) {
  const struct {
    QString value;
    QString shown;
  } cases[] = {
      {"123", "      123"},
      {"0", "        0"},
      {"", "         "},
      {"123456789", "123456789"},
      {"1234567890", "1234567890"},
  };
  for (const auto& c : cases) EXPECT_EQ(PadCounter(c.value), c.shown) << c.value.toStdString();
}

TEST(RegulationRules, TellsHeadingsFromRegulations) {
  const struct {
    QString id;
    bool heading;
  } cases[] = {{"A", true}, {"A1", true}, {" A1 ", true}, {"A10001", false}, {"", false}, {"A1 0", false}};
  for (const auto& c : cases) EXPECT_EQ(IsHeadingId(c.id), c.heading) << c.id.toStdString();
}

TEST(RegulationRules, KeyThresholdIsQuestionsPerArticleAndNeverBelowOne) {
  const struct {
    QString questions;
    std::optional<qint64> articles;
    int threshold;
  } cases[] = {
      {"       10", 4, 2},
      {"        3", 4, 1},
      {"      100", 3, 33},
      {"       10", 0, 1},             // a regulation without articles
      {"         ", 4, 1},             // a NULL counter
      {"     abc", 4, 1},              // not a number
      {"       10", std::nullopt, 1},  // the count failed
      {"        0", 5, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyThreshold(c.questions, c.articles), c.threshold) << c.questions.toStdString();
}

TEST(RegulationRules, SearchFindsTheTopmostPlainSubstring) {
  const QStringList names = {"法律", "中华人民共和国安全生产法", "安全生产许可证条例", "危险化学品[2011]*版",
                             "某厂'内部'规定"};
  const struct {
    QString text;
    int row;
  } cases[] = {
      {"安全生产", 1},     // two names hold it: the upper one
      {"  许可证 ", 2},    // trimmed
      {"   ", -1},         // blanks find nothing
      {"", -1},
      {"条例*", -1},       // a wildcard is a character like any other
      {"[2011]*", 3},
      {"'内部'", 4},
      {"%", -1},
      {"不存在", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FindRegulationRow(names, c.text), c.row) << c.text.toStdString();
}

TEST(RegulationRules, ArticleLinesNotesAndTitles) {
  EXPECT_EQ(ArticleLine("第三条   ", 1), "第三条(1)");
  EXPECT_EQ(ArticleLine("第四条  ", 0), "第四条");
  EXPECT_EQ(ArticleLine("第二条(适用范围)", 4), "第二条(适用范围)(4)");
  EXPECT_EQ(ArticleNote(4, 2, 3, 1), "相关题数：4题  已做题数：2题  已做道次：3次  做错道次：1次");
  EXPECT_EQ(ArticleNote(0, 0, 0, 0), "虽然针对该内容的习题没有，您仍要仔细阅读！");
  EXPECT_EQ(ArticleNote(-1, 0, 0, 0), "虽然针对该内容的习题没有，您仍要仔细阅读！");
  EXPECT_EQ(ArticleTitleOfLine("第一条(5)"), "第一条");
  EXPECT_EQ(ArticleTitleOfLine("第二条(适用范围)(4)"), "第二条");
  EXPECT_EQ(ArticleTitleOfLine("第四条"), "第四条");
}

TEST(RegulationRules, PointIdsKeepSlotOrderAndSkipEmptySlots) {
  const QVariantList slots = {"A10001001", QVariant(), "", "B10001002", " ", QVariant(QMetaType(QMetaType::QString))};
  EXPECT_EQ(PointIdsOfSlots(slots), (QStringList{"A10001001", "B10001002", " "}));
  EXPECT_TRUE(PointIdsOfSlots({QVariant(), ""}).isEmpty());
}
