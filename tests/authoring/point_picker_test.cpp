/*
 * Tests the article picker on its selection page and its instructions page against a fixture bank.
 * openSelection sets how many points the question already has before showing the selection page,
 * because that count limits what may be confirmed. Tests choose a regulation by name in the combo
 * box, check the first rows of the article list, and press the confirm or close buttons, while a
 * ScriptedResponder answers any message box.
 */
#include "authoring/point_picker.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "authoring_support.h"
#include "store/bank.h"
#include "toolkit/modal_responder.h"

namespace {

class PointPickerTest : public ::testing::Test {
 protected:
  void SetUp() override { dm = bank.open(); }

  // The existing count must be set before confirming, because the limit of seven includes it
  // together with the newly checked articles.
  std::unique_ptr<PointPicker> openSelection(int existing) {
    auto picker = std::make_unique<PointPicker>(*dm);
    picker->setExistingPointCount(existing);
    picker->setPage(PointPicker::SelectionPage);
    picker->show();
    return picker;
  }
  // findText returns -1 for an unknown name, and index -1 clears the combo box selection instead
  // of failing.
  static void showRegulation(PointPicker& picker, const QString& name) {
    picker.regulationList()->setCurrentIndex(picker.regulationList()->findText(name));
  }
  // Checks the first count rows, so count must not exceed the number of rows in the list.
  static void check(PointPicker& picker, int count) {
    for (int i = 0; i < count; ++i) picker.articleList()->item(i)->setCheckState(Qt::Checked);
  }
  static QStringList titles(PointPicker& picker) {
    QStringList shown;
    for (int i = 0; i < picker.articleList()->count(); ++i) shown.append(picker.articleList()->item(i)->text());
    return shown;
  }

  FixtureBank bank{AuthoringContent};
  std::unique_ptr<Bank> dm;
};

// The first entry, 法律, is a group heading listed among the regulations. Being current at start, it
// leaves the article list empty until a regulation is chosen. That regulation's articles then
// appear in order, with the first row current.
TEST_F(PointPickerTest, ListsRegulationsAndGroupHeadingsWithTheirArticles) {
  auto picker = openSelection(0);
  QStringList regulations;
  for (int i = 0; i < picker->regulationList()->count(); ++i) regulations.append(picker->regulationList()->itemText(i));
  EXPECT_EQ(regulations, (QStringList{QStringLiteral("法律"), QStringLiteral("中华人民共和国安全生产法"),
                                      QStringLiteral("安全生产许可证条例")}));
  EXPECT_EQ(picker->articleList()->count(), 0);  // a group heading has no articles
  showRegulation(*picker, QStringLiteral("中华人民共和国安全生产法"));
  EXPECT_EQ(titles(*picker),
            (QStringList{QStringLiteral("第一条"), QStringLiteral("第二条"), QStringLiteral("第三条")}));
  EXPECT_EQ(picker->articleList()->currentRow(), 0);
}

// Confirm accepts only when existing plus checked is at most 7 and at least one article is
// checked. 5+2=7 closes with no message. 5+3=8 and 7+1=8 are refused with the existing count
// named. 0 checked asks the user to pick or to close. A refused dialog stays open.
TEST_F(PointPickerTest, KeepsTheTotalAtSeven) {
  struct Case {
    int existing;
    int checked;
    bool accepted;
    const char* message;
  };
  const Case cases[] = {
      {5, 2, true, nullptr},
      {5, 3, false, "对应考点最多不能超过7条，已有考点5条！"},
      {7, 1, false, "对应考点最多不能超过7条，已有考点7条！"},
      {0, 0, false, "请选择对应考点，退出请按关闭按钮！"},
  };
  for (const Case& c : cases) {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(QMessageBox::Ok); });
    auto picker = openSelection(c.existing);
    showRegulation(*picker, QStringLiteral("中华人民共和国安全生产法"));
    check(*picker, c.checked);
    QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
    // result() and visibility together show whether confirm accepted and closed the dialog.
    EXPECT_EQ(picker->result() == QDialog::Accepted, c.accepted) << c.existing << "+" << c.checked;
    EXPECT_EQ(picker->isVisible(), !c.accepted);
    if (c.message) {
      ASSERT_EQ(responder.asked().size(), 1);
      EXPECT_EQ(responder.asked()[0].text, QString::fromUtf8(c.message));
      EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("提示"));
    } else {
      EXPECT_TRUE(responder.asked().isEmpty());
    }
  }
}

// Choosing another regulation rebuilds the article list, so checks made under an earlier
// regulation are lost. Only checks in the list shown at the end come back, each with its id and
// title, along with that regulation's name.
TEST_F(PointPickerTest, ReturnsOnlyTheCheckedArticlesOfTheRegulationShownAtTheEnd) {
  auto picker = openSelection(0);
  showRegulation(*picker, QStringLiteral("中华人民共和国安全生产法"));
  check(*picker, 2);
  showRegulation(*picker, QStringLiteral("安全生产许可证条例"));
  check(*picker, 1);
  showRegulation(*picker, QStringLiteral("中华人民共和国安全生产法"));
  EXPECT_TRUE(picker->checkedPoints().isEmpty());  // switching lost the checks
  picker->articleList()->item(2)->setCheckState(Qt::Checked);
  const auto picked = picker->checkedPoints();
  ASSERT_EQ(picked.size(), 1);
  EXPECT_EQ(picked[0].id, QStringLiteral("A00001003"));
  EXPECT_EQ(picked[0].title, QStringLiteral("第三条"));
  EXPECT_EQ(picker->regulationName(), QStringLiteral("中华人民共和国安全生产法"));
}

// Closing rejects the dialog even when an article is checked.
TEST_F(PointPickerTest, ClosingGivesNoResult) {
  auto picker = openSelection(0);
  showRegulation(*picker, QStringLiteral("中华人民共和国安全生产法"));
  check(*picker, 1);
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("closeSelection")), Qt::LeftButton);
  EXPECT_EQ(picker->result(), QDialog::Rejected);
}

// The connection is closed first so any query would fail. The page still shows, and the regulation
// list stays empty, which proves the instructions page reads nothing from the bank.
TEST_F(PointPickerTest, TheInstructionsPageLeavesTheBankAlone) {
  dm->ADOCn1.close();  // any statement would now fail
  PointPicker picker(*dm);
  picker.setPage(PointPicker::InstructionsPage);
  picker.show();
  const QString text = picker.findChild<QPlainTextEdit*>(QStringLiteral("instructions"))->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("使用方法如下：\n\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\n   7月有几天？\n   A. 30\n")));
  EXPECT_EQ(picker.regulationList()->count(), 0);
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("欢迎"));
}

}  // namespace
