/*
 * Unit tests of the practice judging rules, run without any window. They cover how an answer
 * page's state becomes answer text and which flags an answer takes from the question's previous
 * row. They also cover how the error score moves, how knowledge-point lists are cut and grouped,
 * what the answer panel says, and how QuestionBoard pages a set. The tests with several cases run
 * a table of them and stream each case's name into failures.
 */
#include <gtest/gtest.h>

#include "practice/judge.h"
#include "practice/question_board.h"
#include "store/codes.h"

namespace {

// The first `visible` of six options are visible; an option is pressed when its letter, counting A
// upward, is in `pressed`.
AnswerPageState Options(const QString& pressed, int visible) {
  AnswerPageState s;
  for (int i = 0; i < 6; ++i) {
    s.visible[i] = i < visible;
    s.pressed[i] = pressed.contains(QChar('A' + i));
  }
  return s;
}

}  // namespace

TEST(AnswerText, EachPageYieldsItsEncoding) {
  AnswerPageState fill;
  fill.fillIn = QStringLiteral(" 3,4 ");
  AnswerPageState wrongWord;
  wrongWord.trueFalse = 2;
  AnswerPageState knows;
  knows.subjective = 1;
  AnswerPageState doesNotKnow;
  doesNotKnow.subjective = 0;
  const struct {
    const char* name;
    int page;
    AnswerPageState state;
    int options;
    const char* text;
  } cases[] = {
      {"single", kPageSingle, Options("B", 4), 4, "B"},
      {"single, hidden E pressed", kPageSingle, Options("E", 4), 4, ""},
      {"single beyond the option count", kPageSingle, Options("D", 6), 3, ""},
      {"multiple in option order", kPageMultiple, Options("CA", 4), 4, "AC"},
      {"multiple ignores hidden", kPageMultiple, Options("ACE", 4), 4, "AC"},
      {"indefinite as multiple", kPageIndefinite, Options("BD", 5), 5, "BD"},
      {"nothing pressed", kPageMultiple, Options("", 4), 4, ""},
      {"fill-in trimmed", kPageFillIn, fill, 0, "3,4"},
      {"false is B", kPageTrueFalse, wrongWord, 2, "B"},
      {"true/false unanswered", kPageTrueFalse, AnswerPageState(), 2, ""},
      {"can answer", kPageSubjective, knows, 0, "1"},
      {"cannot answer", kPageSubjective, doesNotKnow, 0, "0"},
      {"subjective unanswered", kPageSubjective, AnswerPageState(), 0, ""},
  };
  // The cases show the rules. A single answer is the pressed letter only while it is visible and
  // within the option count. Multiple letters come in option order, with hidden ones dropped. A
  // fill-in is trimmed, true/false 2 gives "B", and subjective 1/0 give "1"/"0". An untouched
  // state gives "".
  for (const auto& c : cases) EXPECT_EQ(AnswerTextOf(c.page, c.state, c.options), QString::fromLatin1(c.text)) << c.name;
}

TEST(AnswerFlags, ComeFromTheRowBeforeTheAnswer) {
  const QDate today(2026, 12, 12);
  const struct {
    const char* name;
    QDate lastDay;
    const char *lastAnswer, *key, *answer;
    // Flag values are 1 or 2 in the order day, result, previous, first; e.g. answering again on
    // the same day sets the day flag to 1.
    AnswerFlags flags;  // day, result, previous, first
  } cases[] = {
      {"first answer, wrong", {}, "", "A", "B", {2, 2, 2, 2}},
      {"first answer, right", {}, "", "A", "A", {2, 1, 2, 2}},
      {"again today, was wrong, now right", today, "B", "A", "A", {1, 1, 2, 1}},
      {"yesterday right, wrong today", today.addDays(-1), "A", "A", "C", {2, 2, 1, 1}},
      {"voided earlier", today.addDays(-3), "zero", "A", "A", {2, 1, 2, 1}},
      {"multiple choice keys must match in order", {}, "", "AC", "CA", {2, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    const AnswerFlags f = FlagsOf(c.lastDay, QString::fromLatin1(c.lastAnswer), QString::fromLatin1(c.key),
                                  QString::fromLatin1(c.answer), today);
    EXPECT_EQ(f.dayFlag, c.flags.dayFlag) << c.name;
    EXPECT_EQ(f.result, c.flags.result) << c.name;
    EXPECT_EQ(f.previousResult, c.flags.previousResult) << c.name;
    EXPECT_EQ(f.firstFlag, c.flags.firstFlag) << c.name;
  }
}

TEST(ErrorScore, ThreeRightAnswersLeaveTheWrongSetAfterAWrongStart) {
  const struct {
    int before;
    bool first, right;
    int after;
  } cases[] = {{0, true, false, -3}, {0, true, true, 0},   {-3, false, true, -2}, {-1, false, true, 0},
               {0, false, true, 0},  {2, false, true, 2},  {0, false, false, -1}, {-2, false, false, -3}};
  for (const auto& c : cases) EXPECT_EQ(NextErrorScore(c.before, c.first, c.right), c.after) << c.before;
}

TEST(KnowledgePoints, StopAtTheFirstEmptySlot) {
  // An empty slot ends the list, so the point after it is dropped and a leading empty slot gives
  // none.
  EXPECT_EQ(PointsOf({"A10001001", "", "A10001002"}), QStringList{"A10001001"});
  EXPECT_TRUE(PointsOf({"", "A10001002"}).isEmpty());
  EXPECT_EQ(PointsOf({"A", "B", "C"}).size(), 3);
  // For this point the regulation id is its first six characters and the group its first
  // character.
  const PointIdLists lists = PointIdLists::FromPoints({QStringLiteral("A10001021")});
  EXPECT_EQ(lists.regulations, QStringList{"A10001"});
  EXPECT_EQ(lists.groups, QStringList{"A"});
}

TEST(AnswerPanel, SaysTheVerdictAndWritesCodesAsTheWordsChosen) {
  // True/false codes are shown as words: B as 错 and A as 对.
  const AnswerPanel tf = AnswerPanelOf(kPageTrueFalse, QStringLiteral("B"), QStringLiteral("A"));
  EXPECT_EQ(tf.yourAnswer, QStringLiteral("错"));
  EXPECT_EQ(tf.key, QStringLiteral("对"));
  EXPECT_EQ(tf.verdict, QStringLiteral("很遗憾，做错了，请继续努力！"));
  const AnswerPanel right = AnswerPanelOf(kPageMultiple, QStringLiteral("AC"), QStringLiteral("AC"));
  EXPECT_EQ(right.verdict, QStringLiteral("恭喜你，做对了！"));
  // Self-assessed codes show as 不会 and 会; "0" against key "1" is not right.
  const AnswerPanel selfAssessed = AnswerPanelOf(kPageSubjective, QStringLiteral("0"), QStringLiteral("1"));
  EXPECT_EQ(selfAssessed.yourAnswer, QStringLiteral("不会"));
  EXPECT_EQ(selfAssessed.key, QStringLiteral("会"));
  EXPECT_FALSE(selfAssessed.right);
}

TEST(QuestionBoard, PagesASetInGroupsOfTwenty) {
  QuestionBoard board;
  // 45 questions make three groups of 20, 20 and 5.
  board.init(45);
  EXPECT_EQ(board.groupTotal(), 3);
  EXPECT_EQ(board.total(), 45);
  EXPECT_FALSE(board.hasPreviousGroup());
  board.nextGroup();
  board.nextGroup();
  EXPECT_EQ(board.groupNumber(), 3);
  EXPECT_EQ(board.groupSize(), 5);
  // In group 3 button 0 is position 41 and button 4 is 45; button 5 lies beyond the group, so 0.
  EXPECT_EQ(board.positionOfButton(0), 41);
  EXPECT_EQ(board.positionOfButton(4), 45);
  EXPECT_EQ(board.positionOfButton(5), 0);
  EXPECT_FALSE(board.hasNextGroup());
  board.previousGroup();
  EXPECT_EQ(board.groupStart(), 21);
  EXPECT_EQ(board.groupSize(), 20);
  // Group 2 covers 21–40, so position 40 is its last button (19) and 41 is outside it (−1).
  EXPECT_EQ(board.buttonOfPosition(40), 19);
  EXPECT_EQ(board.buttonOfPosition(41), -1);

  // Exactly 20 questions make one group; init can be called again to start over.
  board.init(20);
  EXPECT_EQ(board.groupTotal(), 1);
  EXPECT_FALSE(board.hasNextGroup());
  // An empty set leaves a group of size 0.
  board.init(0);
  EXPECT_EQ(board.groupSize(), 0);
}
