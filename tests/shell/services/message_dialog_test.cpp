/*
 * Tests the message dialog behind ShowMessageDialog and AskMessageDialog. A scripted responder
 * inspects each window as it opens, then clicks a named button or presses Esc, and the test
 * compares the returned number with the expected one. The rows run in order on one installed
 * dialog, so later rows also show that no width, buttons or Esc answer carries over from the row
 * before. InstallMessageDialog(nullptr) at the end leaves later tests without this dialog.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "shell/services/message_dialog.h"
#include "../shell_support.h"

namespace {

// wordsFit starts true, so a window with no visible buttons counts as fitting.
struct Shown {
  int width;
  QStringList buttons;  // visible, left to right
  bool wordsFit = true;
};

// isHidden is used instead of isVisible, so buttons left in place but not hidden are still
// counted. Sorting by x gives the left-to-right order. A caption fits only if the button is
// strictly wider than the text's advance.
Shown Inspect(const ModalResponder::Question& q) {
  Shown s{q.window->width(), {}};
  QList<QPushButton*> visible;
  for (auto* b : q.window->findChildren<QPushButton*>())
    if (!b->isHidden()) visible.append(b);
  std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  for (auto* b : visible) {
    s.buttons.append(b->text());
    s.wordsFit = s.wordsFit && b->width() > b->fontMetrics().horizontalAdvance(b->text());
  }
  return s;
}

}  // namespace

// A question with words of its own shows buttons 1 and 2 with them.
TEST(MessageDialog, KindsModesAndOwnWordsChooseButtonsWidthAndResults) {
  const QStringList ownWords = {QStringLiteral("打开文件夹"), QStringLiteral("关闭")};
  // The kind picks the width: kind 3 is 200 px and the others 399. The "Exam" mode adds 作废, and
  // the other mode strings tested leave 确定 alone or 确定 and 取消. With Esc, a question with own words
  // answers 2 and the Exam row answers 3.
  const struct {
    int kind;
    const char* mode;  // null: a question with ownWords
    const char* press;  // null: Esc
    int width;
    QStringList buttons;
    int result;
  } cases[] = {
      {1, "NO", "button3", 399, {"确定"}, 3},
      {3, "NO", "button1", 200, {"确定"}, 1},
      {0, "NO", "button2", 399, {"确定", "取消"}, 2},
      {2, "Exam", "button2", 399, {"确定", "取消", "作废"}, 2},
      {2, "Exam", "button3", 399, {"确定", "取消", "作废"}, 3},
      {1, "No", "button3", 399, {"确定"}, 3},  // after the narrow kind 3, full width again
      {3, "", "button1", 200, {"确定"}, 1},
      {0, nullptr, "button1", 399, ownWords, 1},
      {0, nullptr, "button2", 399, ownWords, 2},
      {0, nullptr, nullptr, 399, ownWords, 2},  // Esc answers as the right one
      {2, "Exam", nullptr, 399, {"确定", "取消", "作废"}, 3},  // and afterwards as 取消 again
  };
  MessageDialog dialog;
  InstallMessageDialog(&dialog);
  for (const auto& c : cases) {
    Shown shown;
    // Runs while the dialog is up; after Esc it returns an empty QVariant rather than a button
    // number.
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      shown = Inspect(q);
      if (c.press) return ClickIn(q, c.press);
      QTest::keyClick(q.window, Qt::Key_Escape);
      return QVariant();
    });
    const QString text = QStringLiteral("题还没做呢！");
    // A null mode asks the question with ownWords as the captions of buttons 1 and 2.
    const int result = c.mode ? ShowMessageDialog(QStringLiteral("提示"), text, c.kind, 0, QString::fromLatin1(c.mode))
                              : AskMessageDialog(QStringLiteral("提示"), text, 0, ownWords[0], ownWords[1]);
    SCOPED_TRACE(std::to_string(c.kind) + (c.mode ? c.mode : "own words") + (c.press ? c.press : "Esc"));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shown.width, c.width);
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_TRUE(shown.wordsFit);
  }
  InstallMessageDialog(nullptr);
}

// The responder checks only the 错误 call and answers 3 for anything else. The second call passes
// icon page 7 and must leave page 2 showing.
TEST(MessageDialog, ShowsCaptionTextAndIconAndKeepsLongTextWhole) {
  MessageDialog dialog;
  const QString longText = QStringLiteral("导出试题发生错误，请退出后重试！").repeated(4);
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    if (q.caption != QStringLiteral("错误")) return QVariant(3);
    EXPECT_EQ(q.window->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("错误"));
    const QLabel* message = q.window->findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_EQ(message->text(), longText);
    // The label is at least as tall as its wrapped text needs at its width, so the repeated long
    // message is not clipped.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_EQ(q.window->findChild<QStackedWidget*>(QStringLiteral("icons"))->currentIndex(), 2);
    return QVariant(3);
  });
  dialog.ShowMessage(QStringLiteral("错误"), longText, 1, 2, QStringLiteral("NO"));
  // An icon page outside 0 … 2 keeps the page shown before.
  dialog.ShowMessage(QStringLiteral("提示"), QStringLiteral("x"), 1, 7, QStringLiteral("NO"));
  EXPECT_EQ(dialog.findChild<QStackedWidget*>(QStringLiteral("icons"))->currentIndex(), 2);
}

