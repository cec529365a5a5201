#include "study/chart_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShowEvent>

#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "exam/paper_assembly.h"
#include "store/bank.h"
#include "study/pass_estimate.h"
#include "study/score_trend.h"
#include "toolkit/screen_style.h"
#include "toolkit/chart_painter.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

const LegendPosition kLegendPositions[] = {LegendPosition::Top, LegendPosition::Bottom, LegendPosition::Left,
                                           LegendPosition::Right};

// Places of the chart and the option panel beside it.
struct ChartLayout {
  QSize client;
  QRect chart;
  int panelLeft;
  int panelWidth;
  int rowTops[4];  // kind label, kind list, legend label, legend list
  QRect style;
  int buttonTop;
  int buttonStep;
};

const ChartLayout kDesigned{{790, 472}, {6, 6, 652, 460}, 668, 114, {14, 34, 76, 96}, {668, 138, 114, 104}, 262, 46};
const ChartLayout kWide{{934, 600}, {8, 20, 783, 559}, 802, 122, {30, 52, 100, 122}, {802, 172, 122, 116}, 330, 52};

}  // namespace

ChartWindow::ChartWindow(Bank& dm, QWidget* parent) : ScreenDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("ChartWindow"));
  setWindowTitle(QStringLiteral("成绩统计图"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(14));
  view_ = new ChartView(this);
  view_->setObjectName(QStringLiteral("chart"));
  view_->setAccessibleName(QStringLiteral("统计图"));
  buildControls();
  applyLayout();
}

void ChartWindow::buildControls() {
  kindLabel_ = new QLabel(QStringLiteral("统计图类型"), this);
  kindLabel_->setObjectName(QStringLiteral("chartKindsLabel"));
  kinds_ = new QComboBox(this);
  kinds_->setObjectName(QStringLiteral("chartKinds"));
  kinds_->setAccessibleName(kindLabel_->text());
  kinds_->addItems({QStringLiteral("习题分布"), QStringLiteral("频度统计"), QStringLiteral("进度统计"),
                    QStringLiteral("通过预测"), QStringLiteral("模考成绩")});
  kinds_->setCurrentIndex(int(ChartKind::Frequency));
  legendLabel_ = new QLabel(QStringLiteral("图例位置"), this);
  legendLabel_->setObjectName(QStringLiteral("legendPositionsLabel"));
  legendPositions_ = new QComboBox(this);
  legendPositions_->setObjectName(QStringLiteral("legendPositions"));
  legendPositions_->setAccessibleName(legendLabel_->text());
  legendPositions_->addItems({QStringLiteral("上方"), QStringLiteral("下方"), QStringLiteral("左侧"), QStringLiteral("右侧")});
  style_ = new QGroupBox(QStringLiteral("显示风格"), this);
  style_->setObjectName(QStringLiteral("displayStyle"));
  style_->setAccessibleName(style_->title());
  view3D_ = addSwitch(QStringLiteral("立体显示"), QStringLiteral("view3D"));
  legend_ = addSwitch(QStringLiteral("显示图例"), QStringLiteral("showLegend"));
  marks_ = addSwitch(QStringLiteral("显示标签"), QStringLiteral("showMarks"));
  const QPushButton* settings = addButton(QStringLiteral("设置"), QStringLiteral("settings"));
  const QPushButton* saveAs = addButton(QStringLiteral("存为..."), QStringLiteral("saveAs"));
  const QPushButton* print = addButton(QStringLiteral("打印"), QStringLiteral("print"));
  const QPushButton* close = addButton(QStringLiteral("关闭"), QStringLiteral("close"));

  connect(kinds_, &QComboBox::currentIndexChanged, this, &ChartWindow::chartKindChange);
  connect(legendPositions_, &QComboBox::currentIndexChanged, this, &ChartWindow::legendPositionChange);
  connect(view3D_, &QCheckBox::toggled, this, &ChartWindow::view3DClick);
  connect(legend_, &QCheckBox::toggled, this, &ChartWindow::legendClick);
  connect(marks_, &QCheckBox::toggled, this, &ChartWindow::marksClick);
  connect(settings, &QPushButton::clicked, this, &ChartWindow::settingsClick);
  connect(saveAs, &QPushButton::clicked, this, &ChartWindow::saveAsClick);
  connect(print, &QPushButton::clicked, this, &ChartWindow::printClick);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

QCheckBox* ChartWindow::addSwitch(const QString& caption, const QString& name) {
  auto* box = new QCheckBox(caption, style_);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setChecked(true);
  box->setCursor(Qt::PointingHandCursor);
  return box;
}

QPushButton* ChartWindow::addButton(const QString& caption, const QString& name) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setCursor(Qt::PointingHandCursor);
  buttons_.append(b);
  return b;
}

void ChartWindow::applyLayout() {
  compact_ = AppState::screenMode == QLatin1String("800");
  const ChartLayout& l = compact_ ? kDesigned : kWide;
  setFixedSize(l.client);
  view_->setGeometry(l.chart);
  const int rowHeight = compact_ ? 24 : 26;
  QWidget* rows[] = {kindLabel_, kinds_, legendLabel_, legendPositions_};
  for (int i = 0; i < 4; ++i) rows[i]->setGeometry(l.panelLeft, l.rowTops[i], l.panelWidth, rowHeight);
  style_->setGeometry(l.style);
  const int switchStep = (l.style.height() - 26) / 3;
  for (int i = 0; QCheckBox* box : {view3D_, legend_, marks_})
    box->setGeometry(12, 24 + switchStep * i++, l.style.width() - 16, switchStep);
  for (int i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setGeometry(l.panelLeft + 6, l.buttonTop + l.buttonStep * i, l.panelWidth - 12, compact_ ? 32 : 36);
}

void ChartWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void ChartWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (!event->spontaneous()) GuardOpeningStep(this, QStringLiteral("无法打开统计图表："), [this] { loadFromBank(); });
}

void ChartWindow::loadFromBank() {
  LoadChartData();
  kinds_->setCurrentIndex(int(ChartKind::Frequency));
  chartKindChange(int(ChartKind::Frequency));
}

void ChartWindow::LoadChartData() {
  const QVector<ChapterStats> chapters = LoadChapterStats(dm_);
  QMap<int, int> fullMarks;
  for (int paperNo = 1; paperNo <= 5; ++paperNo) fullMarks.insert(paperNo, TotalPointsOf(dm_, paperNo));
  charts_ = {DistributionChart(chapters), FrequencyChart(chapters), ProgressChart(chapters),
             PassEstimateChart(EstimatePapers(dm_)),
             ScoreTrendChart(BuildScoreTrend(LoadArchivedScores(dm_), fullMarks))};
}

void ChartWindow::refresh() {
  view_->setChart(shown());
  view_->setAccessibleDescription(shown().title);
}

void ChartWindow::chartKindChange(int index) {
  // The chart being left returns to its defaults.
  legendPositions_->setCurrentIndex(0);
  view3D_->setChecked(true);
  legend_->setChecked(true);
  marks_->setChecked(true);
  kind_ = ChartKind(index);
  if (kind_ == ChartKind::Distribution) {
    shown().note = QuestionTotalLine(ChartQuestionTotal(dm_));
    shown().noteTop = totalLineTop();
  }
  refresh();
}

void ChartWindow::legendPositionChange(int index) {
  if (index < 0) return;
  shown().legendPosition = kLegendPositions[index];
  if (kind_ == ChartKind::Distribution) shown().noteTop = totalLineTop();
  refresh();
}

// The total line's distance belongs to the designed chart; the larger chart keeps its proportion.
int ChartWindow::totalLineTop() const {
  return QuestionTotalTop(charts_[size_t(kind_)].legendPosition) * view_->height() / kDesigned.chart.height();
}

void ChartWindow::view3DClick(bool on) {
  shown().view3D = on;
  refresh();
}

void ChartWindow::legendClick(bool on) {
  shown().legendVisible = on;
  legendPositions_->setEnabled(on);
  refresh();
}

void ChartWindow::marksClick(bool on) {
  shown().setMarksVisible(on);
  refresh();
}

void ChartWindow::settingsClick() {
  ShowMusicSettings(dm_, this);
}

namespace {

// The picture formats a chart is saved in, PNG first: small and lossless.
struct ChartPictureType {
  const char* filter;
  const char* suffix;      // the one a name without its own is given
  const char* alsoSuffix;  // another name of the type, or ""
  const char* format;
};

const ChartPictureType kChartPictureTypes[] = {
    {"PNG 图片 (*.png)", "png", "", "PNG"},
    {"JPEG 图片 (*.jpg *.jpeg)", "jpg", "jpeg", "JPEG"},
    {"BMP 位图 (*.bmp)", "bmp", "", "BMP"},
};

QString ChartPictureFilters() {
  QStringList filters;
  for (const ChartPictureType& type : kChartPictureTypes) filters.append(QString::fromUtf8(type.filter));
  return filters.join(QStringLiteral(";;"));
}

// The type a name asks for by its suffix; a name without a known one takes the chosen
// filter's type and its suffix.
const ChartPictureType& ChartPictureTypeOf(QString& path, const QString& chosenFilter) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  for (const ChartPictureType& type : kChartPictureTypes)
    if (!suffix.isEmpty() && (suffix == QLatin1String(type.suffix) || suffix == QLatin1String(type.alsoSuffix)))
      return type;
  const ChartPictureType* chosen = &kChartPictureTypes[0];
  for (const ChartPictureType& type : kChartPictureTypes)
    if (chosenFilter == QString::fromUtf8(type.filter)) chosen = &type;
  path += QLatin1Char('.') + QLatin1String(chosen->suffix);
  return *chosen;
}

}  // namespace

bool ChartWindow::saveChartPicture(const QString& path, const char* format) const {
  return view_->toImage().save(path, format);
}

void ChartWindow::saveAsClick() {
  QString chosenFilter;
  QString path = ModalResponder::saveFileNameWithoutOverwriteCheck(this, QStringLiteral("存为..."), {},
                                                                   ChartPictureFilters(), &chosenFilter);
  if (path.isEmpty()) return;
  const ChartPictureType& type = ChartPictureTypeOf(path, chosenFilter);
  if (QFileInfo::exists(path) &&
      ModalResponder::messageBox(QMessageBox::Question, QStringLiteral("确认另存为"),
                                 QStringLiteral("%1 已经存在。\n要替换它吗？").arg(QFileInfo(path).fileName()),
                                 QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes)
    return;
  if (!saveChartPicture(path, type.format)) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法保存文件！"), 1, 2);
    return;
  }
  const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("图表已保存到：") + shown, 1, 0);
}

bool ChartWindow::printChart(QPrinter& printer) const {
  const QPageLayout::Orientation previous = printer.pageLayout().orientation();
  printer.setPageOrientation(QPageLayout::Landscape);
  QPainter painter;
  bool printed = painter.begin(&printer);
  if (printed) {
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    PaintChartScaled(painter, page, view_->chart(), view_->size());
    printed = painter.end();
  }
  printer.setPageOrientation(previous);
  return printed;
}

void ChartWindow::printClick() {
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("没有发现打印机！"), 1, 1);
    return;
  }
  QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
  if (!printChart(printer)) ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("打印时发生错误！"), 1, 2);
}

void ChartWindow::closingStep() { releaseHandles(); }

void ChartWindow::releaseHandles() { dm_.ADOQ_kmmc.close(); }
