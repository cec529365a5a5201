#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>

#include "qstring_printer.h"
#include "toolkit/chart_painter.h"

namespace {

const QSize kSize(640, 440);

struct Drawn {
  QImage image;
  QVector<ChartHotSpot> spots;
};

Drawn Draw(const Chart& chart) {
  Drawn d{QImage(kSize, QImage::Format_RGB32), {}};
  d.image.fill(Qt::white);
  QPainter p(&d.image);
  d.spots = PaintChart(p, QRectF(QPointF(0, 0), QSizeF(kSize)), chart);
  return d;
}

Chart OneSeries(ChartSeries::Kind kind, const QVector<double>& values, bool view3D) {
  Chart chart;
  chart.view3D = view3D;
  chart.legendVisible = false;
  ChartSeries s{kind, QStringLiteral("进度"), QColor(255, 0, 0), {}, false};
  for (int i = 0; i < values.size(); ++i) s.points.append({values[i], QStringLiteral("第%1章").arg(i + 1), {}});
  chart.series = {s};
  return chart;
}

// Pixels of the shade a red side face gets: neither the lit top and front nor the thin
// darker outline have it.
int ShadedRedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() >= 168 && c.red() <= 184 && c.green() < 25 && c.blue() < 25) ++count;
    }
  return count;
}

// Where the hot spots of one category lie, series by series.
QVector<QRectF> BoundsOf(const QVector<ChartHotSpot>& spots, const QString& category) {
  QVector<QRectF> bounds;
  for (const ChartHotSpot& spot : spots)
    if (spot.text.startsWith(category + QLatin1Char('\n'))) bounds.append(spot.area.boundingRect());
  return bounds;
}

}  // namespace

TEST(ValueAxisScale, WholeStepsAboveTheHighestValue) {
  const struct {
    double maxValue, fixedMaximum, axisMax, step;
  } cases[] = {
      {0, 0, 10, 2},  {3, 0, 4, 1},        {69, 0, 80, 10},  {94, 0, 120, 20},
      {94, 100, 100, 20}, {150, 100, 200, 50}, {1234, 0, 1400, 200},
  };
  for (const auto& c : cases) {
    const auto [axisMax, step] = ValueAxisScale(c.maxValue, c.fixedMaximum);
    EXPECT_EQ(axisMax, c.axisMax) << c.maxValue << " / " << c.fixedMaximum;
    EXPECT_EQ(step, c.step) << c.maxValue << " / " << c.fixedMaximum;
  }
}

TEST(ChartPainter, BarsBecomeBoxesWithTopAndSideFacesIn3D) {
  const Drawn flat = Draw(OneSeries(ChartSeries::Kind::Bar, {40, 80}, false));
  const Drawn box = Draw(OneSeries(ChartSeries::Kind::Bar, {40, 80}, true));
  EXPECT_LT(ShadedRedPixels(flat.image), 20);  // a few antialiased corners at most
  EXPECT_GT(ShadedRedPixels(box.image), 300);
}

TEST(ChartPainter, APieHasDepthIn3DAndNoSliceForAZeroValue) {
  const Drawn flat = Draw(OneSeries(ChartSeries::Kind::Pie, {3, 0, 1}, false));
  const Drawn deep = Draw(OneSeries(ChartSeries::Kind::Pie, {3, 0, 1}, true));
  EXPECT_LT(ShadedRedPixels(flat.image), 20);
  EXPECT_GT(ShadedRedPixels(deep.image), 100);
  QStringList tips;
  for (const ChartHotSpot& spot : deep.spots) tips.append(spot.text);
  EXPECT_EQ(tips, (QStringList{QStringLiteral("第1章\n3（75.0%）"), QStringLiteral("第3章\n1（25.0%）")}));
}

TEST(ChartPainter, StackedSeriesShareOneCategoryPosition) {
  Chart chart = OneSeries(ChartSeries::Kind::Bar, {10, 20}, false);
  ChartSeries wrong{ChartSeries::Kind::Bar, QStringLiteral("做错题次"), QColor(0, 0, 255), {}, false};
  wrong.points = {{4, QStringLiteral("第1章"), {}}, {5, QStringLiteral("第2章"), {}}};
  chart.series.append(wrong);
  const Drawn d = Draw(chart);
  const QVector<QRectF> first = BoundsOf(d.spots, QStringLiteral("第1章"));
  ASSERT_EQ(first.size(), 2);
  EXPECT_EQ(first[0].left(), first[1].left());
  EXPECT_EQ(first[0].bottom(), first[1].bottom());
  EXPECT_GT(first[0].height(), first[1].height());
}

// Every answer wrong: the wrong count equals the count done. In 3D the two boxes stand
// side by side, so neither hides the other.
TEST(ChartPainter, EqualSeriesBothShowIn3D) {
  Chart chart = OneSeries(ChartSeries::Kind::Bar, {10, 20}, true);
  chart.series.first().color = QColor(0, 160, 0);
  ChartSeries wrong{ChartSeries::Kind::Bar, QStringLiteral("做错题次"), QColor(255, 0, 0), {}, false};
  wrong.points = chart.series.first().points;
  chart.series.append(wrong);
  const Drawn d = Draw(chart);
  const QVector<QRectF> first = BoundsOf(d.spots, QStringLiteral("第1章"));
  ASSERT_EQ(first.size(), 2);
  EXPECT_LE(first[0].left() + first[0].width() * 0.5, first[1].left()) << "side by side, not one behind the other";
  EXPECT_DOUBLE_EQ(first[0].height(), first[1].height());
  int green = 0;
  for (int y = 0; y < d.image.height(); ++y)
    for (int x = 0; x < d.image.width(); ++x) {
      const QColor c = d.image.pixelColor(x, y);
      if (c.green() > 120 && c.red() < 80 && c.blue() < 80) ++green;
    }
  EXPECT_GT(green, 1500) << "the green boxes' fronts show whole";
}

TEST(ChartPainter, ASideLegendListsEveryPointInAtMostItsRowLimit) {
  Chart chart = OneSeries(ChartSeries::Kind::Pie, QVector<double>(23, 2.0), true);
  chart.legendVisible = true;
  chart.legendMaxRows = 15;
  for (LegendPosition position : {LegendPosition::Left, LegendPosition::Right}) {
    chart.legendPosition = position;
    const Drawn d = Draw(chart);
    QSet<int> rows;
    int items = 0;
    for (const ChartHotSpot& spot : d.spots) {
      if (!spot.text.endsWith(QStringLiteral("：2"))) continue;
      ++items;
      rows.insert(qRound(spot.area.boundingRect().top()));
    }
    EXPECT_EQ(items, 23);
    EXPECT_LE(rows.size(), 15);
  }
}

TEST(ChartPainter, AnEmptyChartDrawsWithoutPlotMarks) {
  for (ChartSeries::Kind kind : {ChartSeries::Kind::Pie, ChartSeries::Kind::Bar}) {
    Chart chart = OneSeries(kind, {}, true);
    chart.legendVisible = true;
    chart.note = QStringLiteral("习题总数:0");
    chart.noteTop = 400;
    EXPECT_TRUE(Draw(chart).spots.isEmpty());
  }
}

namespace {

Chart NamedBars(const QStringList& names, bool view3D) {
  Chart chart;
  chart.view3D = view3D;
  chart.legendVisible = false;
  chart.categoryAxisVisible = true;
  chart.categoryAxisTitle = QStringLiteral("章    节");
  ChartSeries s{ChartSeries::Kind::Bar, QStringLiteral("已做题次"), QColor(0, 128, 0), {}, true};
  for (int i = 0; i < names.size(); ++i) s.points.append({double(10 + i), names[i], {}});
  chart.series = {s};
  return chart;
}

// The drawn places of the bars and of the names under them, in category order.
struct BarsAndNames {
  QVector<QRectF> bars;
  QVector<QRectF> names;
};

BarsAndNames Places(const Drawn& d, const QStringList& names) {
  BarsAndNames places;
  for (const QString& name : names) {
    for (const ChartHotSpot& spot : d.spots) {
      if (spot.text.startsWith(name + QLatin1Char('\n'))) places.bars.append(spot.area.boundingRect());
      if (spot.text == name) places.names.append(spot.area.boundingRect());
    }
  }
  return places;
}

// Pixels of the dark text colour in the rows from top down.
int TextPixelsBelow(const QImage& image, int top) {
  int count = 0;
  for (int y = top; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 110) ++count;
  return count;
}

}  // namespace

TEST(ChartPainter, EachBarHasItsCategoryNameUnderIt) {
  const struct {
    const char* name;
    QStringList names;
    bool slanted;
  } cases[] = {
      {"short names lie level", {QStringLiteral("甲章"), QStringLiteral("乙章"), QStringLiteral("丙章")}, false},
      {"long names slant and are shortened",
       {QStringLiteral("中华人民共和国安全生产法及其配套法规"), QStringLiteral("危险化学品安全管理条例与重大危险源辨识"),
        QStringLiteral("乙章")},
       true},
      {"many chapters leave no room to lie level",
       {QStringLiteral("第一章总则"), QStringLiteral("第二章生产经营单位"), QStringLiteral("第三章从业人员"),
        QStringLiteral("第四章监督管理"), QStringLiteral("第五章应急救援"), QStringLiteral("第六章法律责任"),
        QStringLiteral("第七章附则"), QStringLiteral("第八章职业健康"), QStringLiteral("第九章消防安全"),
        QStringLiteral("第十章特种设备")},
       true},
  };
  const QRectF picture(QPointF(0, 0), QSizeF(kSize));
  for (const auto& c : cases) {
    for (bool view3D : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (view3D ? " in 3D" : " flat"));
      const BarsAndNames places = Places(Draw(NamedBars(c.names, view3D)), c.names);
      ASSERT_EQ(places.bars.size(), c.names.size());
      ASSERT_EQ(places.names.size(), c.names.size());
      for (int i = 0; i < c.names.size(); ++i) {
        const QRectF& bar = places.bars[i];
        const QRectF& name = places.names[i];
        EXPECT_TRUE(picture.contains(name)) << i;
        EXPECT_GE(name.top(), bar.bottom() - 4) << i;
        // A level name is centred under its bar; a slanted one ends under it.
        const qreal anchor = c.slanted ? name.right() : name.center().x();
        EXPECT_GE(anchor, bar.left()) << i;
        EXPECT_LE(anchor, bar.right() + 16) << i;
        // Turned by 45 degrees, a name's bounds are square.
        EXPECT_EQ(qAbs(name.height() - name.width()) < 1, c.slanted) << i;
        if (!c.slanted && i > 0) { EXPECT_FALSE(name.intersects(places.names[i - 1])) << i; }
      }
    }
  }
}

TEST(ChartPainter, NamesAreLeftOutWithoutTheCategoryAxis) {
  const QStringList names = {QStringLiteral("甲章"), QStringLiteral("乙章")};
  Chart chart = NamedBars(names, true);
  chart.categoryAxisVisible = false;
  const BarsAndNames places = Places(Draw(chart), names);
  EXPECT_EQ(places.bars.size(), 2);
  EXPECT_TRUE(places.names.isEmpty());
}

TEST(ChartPainter, TheNoteCarriesItsCaptionUnderIt) {
  Chart chart = OneSeries(ChartSeries::Kind::Pie, {3, 1}, true);
  chart.note = QStringLiteral("习题总数:4");
  chart.noteTop = 380;
  const int plain = TextPixelsBelow(Draw(chart).image, chart.noteTop);
  chart.noteCaption = QStringLiteral("仅统计列入图表的章节");
  const int captioned = TextPixelsBelow(Draw(chart).image, chart.noteTop);
  EXPECT_GT(plain, 0);
  EXPECT_GT(captioned, plain + 100);
}
