#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "chart_fixture.h"
#include "qstring_printer.h"
#include "shell/services/app_state.h"
#include "study/chart_window.h"
#include "toolkit/chart_painter.h"
#include "toolkit/modal_responder.h"

namespace {

class ChartWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMode = AppState::screenMode;
    AppState::screenMode = QStringLiteral("800");
    dm = bank.open();
    dm->ADOCn1.exec(QStringLiteral("update tab_kmmc set C4=1, D1=5, D2=2 where C1='0101'"));
  }
  void TearDown() override { AppState::screenMode = savedMode; }

  QComboBox* list(const char* name) { return window->findChild<QComboBox*>(QString::fromLatin1(name)); }
  QCheckBox* toggle(const char* name) { return window->findChild<QCheckBox*>(QString::fromLatin1(name)); }
  void click(const char* name) {
    QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
  }
  const Chart& shown() { return window->chartView()->chart(); }
  void choose(const QString& kind) { list("chartKinds")->setCurrentText(kind); }
  QVector<bool> switches() {
    return {toggle("view3D")->isChecked(), toggle("showLegend")->isChecked(), toggle("showMarks")->isChecked()};
  }
  void open() {
    window = std::make_unique<ChartWindow>(*dm);
    window->show();
  }

  QString savedMode;
  FixtureBank bank{ChartChapters};
  std::unique_ptr<Bank> dm;
  std::unique_ptr<ChartWindow> window;
};

const QVector<bool> kAllOn{true, true, true};

}  // namespace

TEST_F(ChartWindowTest, OpensOnTheFrequencyChartWithEverySwitchOn) {
  open();
  EXPECT_EQ(window->size(), QSize(790, 472));
  EXPECT_EQ(list("chartKinds")->currentText(), QStringLiteral("频度统计"));
  EXPECT_EQ(shown().title, QStringLiteral("频 度 统 计 图"));
  EXPECT_EQ(list("legendPositions")->currentText(), QStringLiteral("上方"));
  EXPECT_EQ(switches(), kAllOn);
  EXPECT_TRUE(shown().view3D && shown().legendVisible);
}

TEST_F(ChartWindowTest, TheLargerWindowOutsideThe800Layout) {
  AppState::screenMode = QStringLiteral("1024");
  open();
  EXPECT_EQ(window->size(), QSize(934, 600));
  EXPECT_EQ(window->chartView()->size(), QSize(783, 559));
}

TEST_F(ChartWindowTest, SwitchesWorkOnTheShownChartWhichReturnsToItsDefaultsWhenLeft) {
  open();
  toggle("view3D")->setChecked(false);
  toggle("showMarks")->setChecked(false);
  list("legendPositions")->setCurrentText(QStringLiteral("右侧"));
  EXPECT_FALSE(shown().view3D);
  EXPECT_EQ(shown().legendPosition, LegendPosition::Right);
  for (const ChartSeries& s : shown().series) EXPECT_FALSE(s.marksVisible) << s.title.toStdString();

  choose(QStringLiteral("习题分布"));
  EXPECT_EQ(shown().title, QStringLiteral("习题分布统计图"));
  EXPECT_EQ(switches(), kAllOn);
  EXPECT_EQ(list("legendPositions")->currentText(), QStringLiteral("上方"));

  choose(QStringLiteral("频度统计"));
  EXPECT_TRUE(shown().view3D);
  EXPECT_EQ(shown().legendPosition, LegendPosition::Top);
  for (const ChartSeries& s : shown().series) EXPECT_TRUE(s.marksVisible) << s.title.toStdString();
}

TEST_F(ChartWindowTest, TheLegendSwitchEnablesThePositionList) {
  open();
  toggle("showLegend")->setChecked(false);
  EXPECT_FALSE(list("legendPositions")->isEnabled());
  EXPECT_FALSE(shown().legendVisible);
  toggle("showLegend")->setChecked(true);
  EXPECT_TRUE(list("legendPositions")->isEnabled());
  EXPECT_TRUE(shown().legendVisible);
}

TEST_F(ChartWindowTest, ThePieCarriesTheQuestionTotalWhichRisesOverABottomLegend) {
  open();
  choose(QStringLiteral("习题分布"));
  EXPECT_EQ(shown().note, QStringLiteral("习题总数:6"));
  EXPECT_EQ(shown().noteTop, 400);
  list("legendPositions")->setCurrentText(QStringLiteral("下方"));
  EXPECT_EQ(shown().legendPosition, LegendPosition::Bottom);
  EXPECT_EQ(shown().noteTop, 370);
  list("legendPositions")->setCurrentText(QStringLiteral("左侧"));
  EXPECT_EQ(shown().noteTop, 400);
}

TEST_F(ChartWindowTest, SavesTheChartAsAPictureAtItsOnScreenSize) {
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("old.png"));
  const QString png = QStringLiteral("PNG 图片 (*.png)");
  const QString jpeg = QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
  const QString bmp = QStringLiteral("BMP 位图 (*.bmp)");
  struct Case {
    QString chosen;        // the name the save dialog answers
    QString filter;        // the filter chosen with it
    bool prefill;          // a file is already there
    int overwriteAnswer;   // the answer to the overwrite question
    QString written;       // the picture expected afterwards, empty for none
    QByteArray magic;      // how that file starts
    QStringList asked;     // kinds of the questions, in order
  } cases[] = {
      // The name's suffix decides; a name without one takes the chosen filter's.
      {dir.filePath(QStringLiteral("chart")), png, false, 0, dir.filePath(QStringLiteral("chart.png")),
       QByteArray("\x89PNG"), {QStringLiteral("save-file"), QStringLiteral("dialog")}},
      {dir.filePath(QStringLiteral("chart")), jpeg, false, 0, dir.filePath(QStringLiteral("chart.jpg")),
       QByteArray("\xff\xd8\xff"), {QStringLiteral("save-file"), QStringLiteral("dialog")}},
      {dir.filePath(QStringLiteral("chart")), bmp, false, 0, dir.filePath(QStringLiteral("chart.bmp")),
       QByteArray("BM"), {QStringLiteral("save-file"), QStringLiteral("dialog")}},
      {dir.filePath(QStringLiteral("named.jpeg")), png, false, 0, dir.filePath(QStringLiteral("named.jpeg")),
       QByteArray("\xff\xd8\xff"), {QStringLiteral("save-file"), QStringLiteral("dialog")}},
      {dir.filePath(QStringLiteral("named.BMP")), png, false, 0, dir.filePath(QStringLiteral("named.BMP")),
       QByteArray("BM"), {QStringLiteral("save-file"), QStringLiteral("dialog")}},
      {existing, png, true, QMessageBox::No, {}, {}, {QStringLiteral("save-file"), QStringLiteral("messagebox")}},
      {existing, png, true, QMessageBox::Yes, existing, QByteArray("\x89PNG"),
       {QStringLiteral("save-file"), QStringLiteral("messagebox"), QStringLiteral("dialog")}},
      {QString(), png, false, 0, {}, {}, {QStringLiteral("save-file")}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString() + " " + c.filter.toStdString() + (c.prefill ? " (exists)" : ""));
    if (c.prefill) {
      QFile old(existing);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old");
    }
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      if (q.kind == QLatin1String("save-file")) {
        EXPECT_EQ(q.text, png + QStringLiteral(";;") + jpeg + QStringLiteral(";;") + bmp);
        return QStringList{c.chosen, c.filter};
      }
      return c.overwriteAnswer;
    });
    click("saveAs");
    QStringList kinds;
    for (const auto& q : responder.asked()) kinds.append(q.kind);
    EXPECT_EQ(kinds, c.asked);
    if (c.prefill && c.written.isEmpty()) {
      QFile old(existing);
      ASSERT_TRUE(old.open(QIODevice::ReadOnly));
      EXPECT_EQ(old.readAll(), QByteArray("old"));
    }
    if (c.written.isEmpty()) continue;
    // A written chart is confirmed with where it went.
    EXPECT_EQ(responder.asked().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(responder.asked().last().text, QStringLiteral("图表已保存到：") + QDir::toNativeSeparators(c.written));
    QFile file(c.written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(c.magic.size()), c.magic);
    const QImage image(c.written);
    EXPECT_EQ(image.size(), window->chartView()->size());
  }
}

TEST_F(ChartWindowTest, ReportsAPictureThatCannotBeWritten) {
  open();
  ScriptedResponder responder([](const ModalResponder::Question& q) -> QVariant {
    if (q.kind == QLatin1String("save-file")) return QStringLiteral("/nonexistent-folder/chart.png");
    return 3;
  });
  click("saveAs");
  ASSERT_EQ(responder.asked().size(), 2);
  EXPECT_EQ(responder.asked()[1].caption, QStringLiteral("错误"));
  EXPECT_EQ(responder.asked()[1].text, QStringLiteral("无法保存文件！"));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(ChartWindowTest, SaysSoWhenThereIsNoPrinter) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  open();
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  click("print");
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("提示"));
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("没有发现打印机！"));
}

TEST_F(ChartWindowTest, PrintsOneLandscapePageAndGivesThePrinterItsOrientationBack) {
  open();
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
  printer.setPageOrientation(QPageLayout::Portrait);
  ASSERT_TRUE(window->printChart(printer));
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  QFile pdf(printer.outputFileName());
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QString content = QString::fromLatin1(pdf.readAll());
  EXPECT_EQ(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);
  const QRegularExpressionMatch box =
      QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]")).match(content);
  ASSERT_TRUE(box.hasMatch());
  EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble());
}

TEST_F(ChartWindowTest, SettingsOpenTheMusicSettingsAndClosingLetsGoOfTheChapterQuery) {
  open();
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(0); });
  click("settings");
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("music"));
  EXPECT_TRUE(dm->ADOQ_kmmc.active());
  click("close");
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(dm->ADOQ_kmmc.active());
}

TEST_F(ChartWindowTest, ThePassEstimateNamesThePaperMostAtRisk) {
  open();
  choose(QStringLiteral("通过预测"));
  EXPECT_EQ(window->shownKind(), ChartKind::PassEstimate);
  EXPECT_EQ(shown().title, QStringLiteral("通 过 预 测"));
  ASSERT_FALSE(shown().series.isEmpty());
  EXPECT_EQ(shown().series[0].title, QStringLiteral("预计得分"));
  EXPECT_EQ(shown().series[0].points.size(), 5);
  // Nothing answered and no type tables: every paper ties at 0, the first is named.
  EXPECT_EQ(shown().note, QStringLiteral("最需加强：法律法规试卷"));
  EXPECT_EQ(switches(), kAllOn);
}

TEST_F(ChartWindowTest, TheMockScoresShowAnEmptyArchiveAndThenItsScores) {
  open();
  choose(QStringLiteral("模考成绩"));
  EXPECT_EQ(window->shownKind(), ChartKind::ScoreTrend);
  EXPECT_TRUE(shown().series.isEmpty());
  EXPECT_TRUE(shown().emptyText.startsWith(QStringLiteral("试卷档案中还没有成绩")));
  window->close();

  dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1, A3, A6, D1, PaperNo) values ('tab_exam1', ?, 64, ?, 2)"),
                  {QStringLiteral("管理知识试卷1"), QStringLiteral("2026-12-01")});
  open();
  choose(QStringLiteral("模考成绩"));
  ASSERT_EQ(shown().series.size(), 1);
  EXPECT_EQ(shown().series[0].title, QStringLiteral("管理知识试卷"));
  ASSERT_EQ(shown().guides.size(), 1);
  EXPECT_EQ(shown().guides[0].label, QStringLiteral("及格线 60%"));
}
