#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "shell/services/message_dialog.h"
#include "../shell_support.h"

namespace {

struct Shown {
  int width;
  QStringList buttons;  // visible, left to right
};

Shown Inspect(const ModalResponder::Question& q) {
  Shown s{q.window->width(), {}};
  QList<QPushButton*> visible;
  for (auto* b : q.window->findChildren<QPushButton*>())
    if (!b->isHidden()) visible.append(b);
  std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  for (auto* b : visible) s.buttons.append(b->text());
  return s;
}

}  // namespace

TEST(MessageDialog, KindsAndModesChooseButtonsWidthAndResults) {
  const struct {
    int kind;
    const char* mode;
    const char* press;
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
  };
  TFrmDlg dialog;
  InstallMessageDialog(&dialog);
  for (const auto& c : cases) {
    Shown shown;
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      shown = Inspect(q);
      return ClickIn(q, c.press);
    });
    const int result = ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("题还没做呢！"), c.kind, 0,
                                         QString::fromLatin1(c.mode));
    EXPECT_EQ(result, c.result) << c.kind << c.mode;
    EXPECT_EQ(shown.width, c.width) << c.kind << c.mode;
    EXPECT_EQ(shown.buttons, c.buttons) << c.kind << c.mode;
  }
  InstallMessageDialog(nullptr);
}

TEST(MessageDialog, ShowsCaptionTextAndIconAndKeepsLongTextWhole) {
  TFrmDlg dialog;
  const QString longText = QStringLiteral("导出试题发生错误，请退出后重试！").repeated(4);
  ScriptedResponder responder([&](const ModalResponder::Question& q) {
    if (q.caption != QStringLiteral("错误")) return QVariant(3);
    EXPECT_EQ(q.window->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("错误"));
    const QLabel* message = q.window->findChild<QLabel*>(QStringLiteral("message"));
    EXPECT_EQ(message->text(), longText);
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    EXPECT_EQ(q.window->findChild<QStackedWidget*>(QStringLiteral("icons"))->currentIndex(), 2);
    return QVariant(3);
  });
  dialog.ShowMessage(QStringLiteral("错误"), longText, 1, 2, QStringLiteral("NO"));
  // An icon page outside 0 … 2 keeps the page shown before.
  dialog.ShowMessage(QStringLiteral("提示"), QStringLiteral("x"), 1, 7, QStringLiteral("NO"));
  EXPECT_EQ(dialog.findChild<QStackedWidget*>(QStringLiteral("icons"))->currentIndex(), 2);
}
