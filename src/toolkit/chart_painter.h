#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <QWidget>
#include <optional>

class QPainter;

// One value of a series: a slice of a pie or a bar at a category position.
struct ChartPoint {
  double value = 0;
  QString label;
  QColor color;  // invalid: the series colour
  std::optional<QPair<double, double>> band;  // a low–high range drawn over the bar
  std::optional<double> reference;            // a level marked across the bar's cell
};

struct ChartSeries {
  // Line: one point per category, joined in order; a NaN value leaves its category out.
  enum class Kind { Pie, Bar, Line };
  Kind kind = Kind::Bar;
  QString title;
  QColor color;
  QVector<ChartPoint> points;
  bool marksVisible = true;  // value labels on the bars, label and percentage on the slices
};

enum class LegendPosition { Top, Bottom, Left, Right };
// What the legend lists: the points of the first series (with their values) or the series.
enum class LegendContent { Points, Series };

// A level drawn across the whole plot, named in a legend of series.
struct ChartGuide {
  double value = 0;
  QString label;
  QColor color;
};

struct Chart {
  QString title;
  QVector<ChartSeries> series;
  QString valueAxisTitle;
  double valueAxisMaximum = 0;  // 0: from the values
  QString categoryAxisTitle;
  bool categoryAxisVisible = false;  // each bar's category name under it, and the axis title
  bool view3D = true;
  bool legendVisible = true;
  LegendPosition legendPosition = LegendPosition::Top;
  LegendContent legendContent = LegendContent::Points;
  int legendMaxRows = 15;
  // A line under the plot at a fixed distance from the chart's top (kept above a bottom legend),
  // with a smaller caption line under it.
  QString note;
  QString noteCaption;
  int noteTop = 0;
  QVector<ChartGuide> guides;
  QString emptyText;  // shown in the plot when no series has a value

  void setMarksVisible(bool on);
};

// A region of the drawn chart and what it shows, for tooltips.
struct ChartHotSpot {
  QPainterPath area;
  QString text;
};

// Draws the whole chart (background, title, legend, plot) into area.
QVector<ChartHotSpot> PaintChart(QPainter& painter, const QRectF& area, const Chart& chart);
// Draws the chart laid out at layoutSize, scaled to fit target with its proportions kept
// (printing: the page gets the on-screen picture, in vectors).
void PaintChartScaled(QPainter& painter, const QRectF& target, const Chart& chart, const QSizeF& layoutSize);

// A value axis from 0 reaching at least maxValue (or fixedMaximum when it is set and
// large enough), in at most eight whole steps of 1, 2 or 5 times a power of ten:
// (axis maximum, step).
QPair<double, double> ValueAxisScale(double maxValue, double fixedMaximum = 0);

// A widget showing one chart, with the value of the slice or bar under the mouse as tooltip.
class ChartView : public QWidget {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent = nullptr);

  void setChart(const Chart& chart);
  const Chart& chart() const { return chart_; }
  // The chart at the widget's size, drawn on white.
  QImage toImage() const;
  const QVector<ChartHotSpot>& hotSpots() const { return hotSpots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Chart chart_;
  QVector<ChartHotSpot> hotSpots_;
};
