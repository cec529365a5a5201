/*
 * Paints a Chart with QPainter into a rectangle and returns hot spots, which pair painted areas
 * with tooltip text. PaintChart takes room from the outside in: background, title, legend, then
 * the note. It hands what is left either to the pie painter, when the first series is a pie, or to
 * the bar-and-line painter, which gets its value scale from ValueAxisScale. Each drawing step
 * appends its hot spots in paint order. ChartView keeps the list from its last paint, and a
 * tooltip event searches it from the last-drawn spot backwards. PaintChartScaled lays the chart
 * out at a fixed size and scales that into a target.
 */
#include "toolkit/chart_painter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "toolkit/fonts.h"

namespace {

const QColor kTitleColor(22, 52, 96);
const QColor kTextColor(40, 48, 60);
const QColor kFrameColor(150, 170, 200);
const QColor kGridColor(190, 200, 214);
const QColor kMarkFill(255, 255, 228);

constexpr qreal kLegendSwatch = 10;
constexpr qreal kLegendMaxColumn = 240;

// A value within 1e-9 of a whole number prints without decimals (3.0000000001 gives "3"); any
// other value prints with one decimal (2.5 gives "2.5").
QString ValueText(double value) {
  if (std::abs(value - std::round(value)) < 1e-9) return QString::number(qint64(std::llround(value)));
  return QString::number(value, 'f', 1);
}

// A point's own valid colour overrides the series colour. Pie slices, bars and point-mode legend
// items all use this.
QColor PointColor(const ChartSeries& series, const ChartPoint& point) {
  return point.color.isValid() ? point.color : series.color;
}

// ---- legend -------------------------------------------------------------------------

struct LegendItem {
  QColor color;
  QString text;
  QString value;
};

// The legend layout that LayoutLegend leaves for DrawLegend. items holds only as many as fit in
// rows × columns. columnMajor makes side legends fill down each column; top and bottom legends
// fill across each row.
struct LegendBox {
  QRectF rect;
  int columns = 0;
  int rows = 0;
  qreal columnWidth = 0;
  qreal rowHeight = 0;
  qreal valueWidth = 0;
  bool columnMajor = false;
  QVector<LegendItem> items;
};

// Series mode lists each series and then each guide, with no value. Any other mode lists the
// points of the first series with their values, as a pie legend does. A chart with no series gets
// no legend, even when it has guides.
QVector<LegendItem> LegendItems(const Chart& chart) {
  QVector<LegendItem> items;
  if (chart.series.isEmpty()) return items;
  if (chart.legendContent == LegendContent::Series) {
    for (const ChartSeries& s : chart.series) items.append({s.color, s.title, {}});
    for (const ChartGuide& g : chart.guides) items.append({g.color, g.label, {}});
    return items;
  }
  const ChartSeries& s = chart.series.first();
  for (const ChartPoint& p : s.points) items.append({PointColor(s, p), p.label, ValueText(p.value)});
  return items;
}

bool Horizontal(LegendPosition position) {
  return position == LegendPosition::Top || position == LegendPosition::Bottom;
}

// Places the legend in free and takes its room from free.
LegendBox LayoutLegend(const QVector<LegendItem>& items, QRectF& free, const Chart& chart, const QFontMetricsF& fm) {
  LegendBox box;
  if (items.isEmpty()) return box;
  qreal textWidth = 0;
  for (const LegendItem& item : items) {
    textWidth = std::max(textWidth, fm.horizontalAdvance(item.text));
    box.valueWidth = std::max(box.valueWidth, fm.horizontalAdvance(item.value));
  }
  // Natural width is the swatch, a 6 px gap, the widest text, an optional value column with a 12
  // px gap, and 14 px of padding. With text of 80 px and no values that is 10 + 6 + 80 + 14 = 110.
  const qreal natural = kLegendSwatch + 6 + textWidth + (box.valueWidth > 0 ? 12 + box.valueWidth : 0) + 14;
  box.rowHeight = fm.height() + 4;
  const int n = int(items.size());
  const int maxRows = std::max(1, chart.legendMaxRows);
  // A top or bottom legend caps its column width at 240 px and at the free width less margins,
  // then takes as many columns as fit, from 1 up to the item count. Example: 7 items of 110 px in
  // 500 px give int(484/110) = 4 columns and ceil(7/4) = 2 rows, unless legendMaxRows is lower.
  if (Horizontal(chart.legendPosition)) {
    box.columnWidth = std::min({natural, kLegendMaxColumn, free.width() - 16});
    box.columns = std::clamp(int((free.width() - 16) / box.columnWidth), 1, n);
    box.rows = std::min(maxRows, (n + box.columns - 1) / box.columns);
  } else {
    // A side legend takes as many rows as fit the free height, no more than legendMaxRows or the
    // item count, and columns follow from that. Example: 12 items with 5 rows fitting give 3
    // columns. Each column narrows so the legend takes at most about 32% of the width.
    const int fitting = std::max(1, int((free.height() - 8) / box.rowHeight));
    box.rows = std::min({maxRows, n, fitting});
    box.columns = (n + box.rows - 1) / box.rows;
    box.columnWidth = std::min(natural, free.width() * 0.32 / box.columns);
    box.columnMajor = true;
  }
  // Items beyond rows × columns are dropped rather than drawn outside the box. For example, 7
  // items in 4 columns with legendMaxRows 1 show only 4.
  box.items = items.mid(0, box.rows * box.columns);
  const QSizeF size(box.columns * box.columnWidth + 8, box.rows * box.rowHeight + 8);
  // The box is centred along its edge, and that edge of free moves past it with a gap, so the note
  // and the plot later see only the remaining room.
  switch (chart.legendPosition) {
    case LegendPosition::Top:
      box.rect = QRectF(QPointF(free.center().x() - size.width() / 2, free.top() + 2), size);
      free.setTop(box.rect.bottom() + 8);
      break;
    case LegendPosition::Bottom:
      box.rect = QRectF(QPointF(free.center().x() - size.width() / 2, free.bottom() - size.height() - 4), size);
      free.setBottom(box.rect.top() - 8);
      break;
    case LegendPosition::Left:
      box.rect = QRectF(QPointF(free.left() + 6, free.center().y() - size.height() / 2), size);
      free.setLeft(box.rect.right() + 10);
      break;
    case LegendPosition::Right:
      box.rect = QRectF(QPointF(free.right() - size.width() - 6, free.center().y() - size.height() / 2), size);
      free.setRight(box.rect.left() - 10);
      break;
  }
  return box;
}

// The translucent shadow is drawn 3 px down and right before the white box, so the box covers all
// of it except the offset strip.
void DrawLegend(QPainter& p, const LegendBox& box, QVector<ChartHotSpot>& spots) {
  if (box.items.isEmpty()) return;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawRect(box.rect.translated(3, 3));
  p.setBrush(QColor(255, 255, 255, 235));
  p.setPen(QPen(kFrameColor, 1));
  p.drawRect(box.rect);
  const QFontMetricsF fm(p.font());
  for (int i = 0; i < box.items.size(); ++i) {
    // Example: column-major with 3 rows puts item 4 at column 1, row 1; row-major with 4 columns
    // puts item 5 at column 1, row 1.
    const int column = box.columnMajor ? i / box.rows : i % box.columns;
    const int row = box.columnMajor ? i % box.rows : i / box.columns;
    const QRectF cell(box.rect.left() + 4 + column * box.columnWidth, box.rect.top() + 4 + row * box.rowHeight,
                      box.columnWidth, box.rowHeight);
    const LegendItem& item = box.items[i];
    const QRectF swatch(cell.left() + 4, cell.center().y() - kLegendSwatch / 2, kLegendSwatch, kLegendSwatch);
    p.setPen(QPen(item.color.darker(160), 1));
    p.setBrush(item.color);
    p.drawRect(swatch);
    // The text width leaves room for the swatch and for the value column, when there is one, and
    // over-long text is elided to fit.
    const qreal valueRoom = box.valueWidth > 0 ? box.valueWidth + 12 : 0;
    const QRectF textRect(swatch.right() + 6, cell.top(), cell.right() - swatch.right() - 10 - valueRoom, cell.height());
    p.setPen(kTextColor);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(item.text, Qt::ElideRight, textRect.width()));
    if (!item.value.isEmpty())
      p.drawText(QRectF(cell.right() - 6 - box.valueWidth, cell.top(), box.valueWidth, cell.height()),
                 Qt::AlignRight | Qt::AlignVCenter, item.value);
    QPainterPath area;
    area.addRect(cell);
    // The whole cell, not just the text, becomes the hot spot, and its tooltip joins text and
    // value.
    spots.append({area, item.value.isEmpty() ? item.text : item.text + QStringLiteral("：") + item.value});
  }
}

// ---- pie ----------------------------------------------------------------------------

QPointF OnEllipse(const QRectF& r, qreal degrees) {
  // Degrees run counter-clockwise from 3 o'clock, as in QPainterPath::arcTo. The sine is
  // subtracted because screen y grows downwards, so 90 gives the top centre.
  const qreal a = qDegreesToRadians(degrees);
  return {r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a)};
}

// start and span are in degrees, and span is negative so slices run clockwise. point indexes
// series.points, so labels and tooltips reach the right point even though zero values get no
// slice.
struct Slice {
  qreal start = 0;
  qreal span = 0;
  QColor color;
  int point = 0;
};

// The visible rim of a slice in a pie with depth: the parts of its arc in the front half.
void DrawSliceSide(QPainter& p, const QRectF& top, qreal depth, const Slice& s) {
  // A negative span means the arc covers start + span up to start. The front half, 180 to 360
  // degrees, is tried shifted by -360, 0 and +360 because slices that start at 90 can run below 0.
  // Example: start 90 with span -200 covers -110..90, which meets the window -180..0 at -110..0.
  const qreal from = s.start + s.span, to = s.start;
  for (int turn = -1; turn <= 1; ++turn) {
    const qreal lo = std::max(from, 180.0 + 360.0 * turn), hi = std::min(to, 360.0 + 360.0 * turn);
    if (hi <= lo) continue;
    // The outline runs along the top arc, down to the bottom rim, back along the bottom arc in
    // reverse, and closes.
    const QRectF bottom = top.translated(0, depth);
    QPainterPath side(OnEllipse(top, lo));
    side.arcTo(top, lo, hi - lo);
    side.lineTo(OnEllipse(bottom, hi));
    side.arcTo(bottom, hi, lo - hi);
    side.closeSubpath();
    // A horizontal gradient, darker at both edges and lighter just left of the middle, makes the
    // rim look curved.
    QLinearGradient shade(top.left(), 0, top.right(), 0);
    shade.setColorAt(0, s.color.darker(175));
    shade.setColorAt(0.45, s.color.darker(120));
    shade.setColorAt(1, s.color.darker(175));
    p.setPen(QPen(s.color.darker(200), 0.6));
    p.setBrush(shade);
    p.drawPath(side);
  }
}

// rim is where the leader leaves the pie, elbow lies on an ellipse 12 px wider and 10 px taller,
// and y is the row the label gets after spreading.
struct PieLabel {
  QPointF rim;
  QPointF elbow;
  qreal y = 0;
  QString name;
  QString percent;
};

// Spreads the labels of one side so they do not overlap, inside [top, bottom].
void SpreadLabels(QVector<PieLabel>& labels, qreal height, qreal top, qreal bottom) {
  // The first pass, in order of elbow height, pushes each label down to at least top and one
  // height below the one before. Example: height 16 and elbows at 100, 105, 110 give 100, 116,
  // 132. The second pass pulls labels up from the bottom so none passes bottom. The last pass only
  // keeps the order, 1 px apart, when the room is too small for full spacing.
  std::sort(labels.begin(), labels.end(), [](const PieLabel& a, const PieLabel& b) { return a.elbow.y() < b.elbow.y(); });
  for (int i = 0; i < labels.size(); ++i)
    labels[i].y = std::max(labels[i].elbow.y(), i == 0 ? top : labels[i - 1].y + height);
  for (int i = int(labels.size()) - 1; i >= 0; --i)
    labels[i].y = std::min(labels[i].y, i == labels.size() - 1 ? bottom : labels[i + 1].y - height);
  for (int i = 0; i < labels.size(); ++i) labels[i].y = std::max(labels[i].y, i == 0 ? top : labels[i - 1].y + 1);
}

// labels is taken by value because SpreadLabels sorts and rewrites it. Each text sits 26 px beyond
// the pie's side, and its leader runs rim, elbow, and then 4 px short of the text box.
void DrawPieLabels(QPainter& p, QVector<PieLabel> labels, bool right, const QRectF& pie, qreal room,
                   const QRectF& plot) {
  const QFontMetricsF fm(p.font());
  const qreal h = fm.height() + 1;
  SpreadLabels(labels, h, plot.top() + h / 2, plot.bottom() - h / 2);
  const qreal textX = right ? pie.right() + 26 : pie.left() - 26;
  for (const PieLabel& label : labels) {
    const QPointF end(textX + (right ? -4 : 4), label.y);
    p.setPen(QPen(QColor(110, 120, 135), 0.8));
    p.drawPolyline(QPolygonF{label.rim, label.elbow, end});
    const QString text =
        fm.elidedText(label.name, Qt::ElideRight, room - 34 - fm.horizontalAdvance(label.percent)) + QLatin1Char(' ') + label.percent;
    const qreal w = fm.horizontalAdvance(text) + 6;
    const QRectF box(right ? textX : textX - w, label.y - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(box);
    p.setPen(kTextColor);
    p.drawText(box, Qt::AlignCenter, text);
  }
}

// Negative values count as zero. Nothing is drawn when the total is not positive or the plot is
// under 40 px either way.
void DrawPie(QPainter& p, const QRectF& plot, const ChartSeries& series, bool view3D, QVector<ChartHotSpot>& spots) {
  double total = 0;
  for (const ChartPoint& point : series.points) total += std::max(0.0, point.value);
  if (total <= 0 || plot.width() < 40 || plot.height() < 40) return;
  qreal labelWidth = 0;
  const QFontMetricsF fm(p.font());
  // Label room is measured with a " 00.0%" sample, capped at 26% of the plot width on each side,
  // and is 0 when marks are hidden.
  for (const ChartPoint& point : series.points) labelWidth = std::max(labelWidth, fm.horizontalAdvance(point.label + QStringLiteral(" 00.0%")));
  const qreal room = series.marksVisible ? std::min(labelWidth + 34, plot.width() * 0.26) : 0.0;
  const qreal depthShare = view3D ? 0.16 : 0.0;
  const qreal byWidth = (plot.width() - 2 * room) / 2 - 8;
  // A pie narrowed by a side legend leans up towards the viewer to use the height it has.
  const qreal ratio = view3D ? std::clamp(((plot.height() - 16) / std::max(byWidth, 1.0) - depthShare) / 2, 0.62, 0.8) : 1.0;
  // The radius is the smaller of the width bound and the height bound, where the height must hold
  // 2·ry plus the depth, that is rx·(2·ratio + depthShare), and it is never under 20. Example: a
  // 400×216 plot in 3D without marks gives byWidth 192, ratio clamped up to 0.62, and rx =
  // min(192, 200/1.4) ≈ 142.9.
  const qreal rx = std::max(20.0, std::min(byWidth, (plot.height() - 16) / (2 * ratio + depthShare)));
  const qreal ry = rx * ratio, depth = rx * depthShare;
  // The pie stands on the bottom of its area, just above the line under it.
  const QPointF centre(plot.center().x(), plot.bottom() - 8 - depth - ry);
  const QRectF top(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);

  QVector<Slice> slices;
  // Slices start at 12 o'clock and go clockwise.
  qreal angle = 90;
  for (int i = 0; i < series.points.size(); ++i) {
    const double v = std::max(0.0, series.points[i].value);
    if (v <= 0) continue;
    const qreal span = -v / total * 360.0;
    slices.append({angle, span, PointColor(series, series.points[i]), i});
    angle += span;
  }
  // All rims are drawn before any top, so the tops cover the rims' upper edges.
  if (view3D)
    for (const Slice& s : slices) DrawSliceSide(p, top, depth, s);

  QVector<PieLabel> leftLabels, rightLabels;
  for (const Slice& s : slices) {
    QPainterPath wedge(centre);
    wedge.arcTo(top, s.start, s.span);
    wedge.closeSubpath();
    QRadialGradient fill(centre, rx);
    fill.setColorAt(0, s.color.lighter(125));
    fill.setColorAt(1, s.color);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1));
    p.setBrush(fill);
    p.drawPath(wedge);
    const ChartPoint& point = series.points[s.point];
    const QString percent = QString::number(point.value / total * 100.0, 'f', 1) + QLatin1Char('%');
    spots.append({wedge, point.label + QStringLiteral("\n") + ValueText(point.value) + QStringLiteral("（") + percent +
                             QStringLiteral("）")});
    const qreal mid = s.start + s.span / 2;
    // A midpoint in the lower half (negative sine) is on the front, so its leader starts at the
    // bottom rim, lowered by depth. The cosine then picks the label side, with straight up or down
    // going right.
    const bool front = std::sin(qDegreesToRadians(mid)) < 0;
    const QPointF lift(0, front ? depth : 0);
    const PieLabel label{OnEllipse(top, mid) + lift, OnEllipse(top.adjusted(-12, -10, 12, 10), mid) + lift, 0,
                         point.label, percent};
    (std::cos(qDegreesToRadians(mid)) >= 0 ? rightLabels : leftLabels).append(label);
  }
  // Slices and tooltips are drawn even when marks are hidden; only the labels are skipped.
  if (!series.marksVisible) return;
  DrawPieLabels(p, rightLabels, true, top, room, plot);
  DrawPieLabels(p, leftLabels, false, top, room, plot);
}

// ---- bars ---------------------------------------------------------------------------

struct BarFrame {
  QRectF front;    // the plot's front face, where values are measured
  QPointF depth;   // offset of the back wall from the front (zero in 2D)
  double axisMax = 1;
  double step = 1;
  // Maps linearly, with 0 at the front bottom and axisMax at the front top. Example: bottom 300,
  // height 200 and axisMax 50 put 20 at y 220.
  qreal y(double value) const { return front.bottom() - value / axisMax * front.height(); }
  // share 0 is the front face and 1 the back wall. depth has a negative y, so the back lies up and
  // to the right.
  QPointF at(qreal x, qreal y, qreal share) const { return {x + share * depth.x(), y + share * depth.y()}; }
};

// 2D gets a plain framed rectangle. 3D gets the back wall, the left wall and the floor, with grid
// lines on the back wall joined to the front left edge. The 1e-9 tolerance lets the loop reach the
// top line at axisMax despite rounding in repeated additions.
void DrawWalls(QPainter& p, const BarFrame& f, const QFont& tickFont) {
  const QRectF& r = f.front;
  p.setPen(QPen(kFrameColor, 1));
  if (f.depth.isNull()) {
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(r);
  } else {
    QLinearGradient wall(r.topLeft(), r.bottomLeft());
    wall.setColorAt(0, QColor(250, 252, 255));
    wall.setColorAt(1, QColor(226, 235, 246));
    p.setBrush(wall);
    p.drawRect(r.translated(f.depth));
    p.setBrush(QColor(214, 224, 238));
    p.drawPolygon(QPolygonF{r.topLeft(), r.bottomLeft(), r.bottomLeft() + f.depth, r.topLeft() + f.depth});
    p.setBrush(QColor(196, 206, 222));
    p.drawPolygon(QPolygonF{r.bottomLeft(), r.bottomRight(), r.bottomRight() + f.depth, r.bottomLeft() + f.depth});
  }
  p.setFont(tickFont);
  const QFontMetricsF fm(tickFont);
  for (double v = 0; v <= f.axisMax + 1e-9; v += f.step) {
    const qreal y = f.y(v);
    p.setPen(QPen(kGridColor, 1, v == 0 ? Qt::SolidLine : Qt::DotLine));
    p.drawLine(f.at(r.left(), y, 1), f.at(r.right(), y, 1));
    if (!f.depth.isNull()) p.drawLine(QPointF(r.left(), y), f.at(r.left(), y, 1));
    p.setPen(kTextColor);
    p.drawText(QRectF(r.left() - 60, y - fm.height() / 2, 54, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               ValueText(v));
  }
  p.setPen(QPen(QColor(90, 100, 115), 1.2));
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.drawLine(r.bottomLeft(), r.bottomRight());
}

// One value label, collected per category so that DrawMarks can separate overlapping labels after
// every bar and line is drawn.
struct Mark {
  QRectF box;
  QString text;
};

// One bar: a flat rectangle in 2D, a box with top and side faces in 3D.
QPainterPath DrawBar(QPainter& p, const BarFrame& f, qreal x0, qreal x1, qreal yTop, qreal near, qreal far,
                     const QColor& color) {
  // The side and lid exist only when far is beyond near, as in 3D. The front face is drawn last
  // over their edges. The returned path joins all faces drawn, to serve as the bar's hot spot.
  const qreal yBase = f.front.bottom();
  QPainterPath area;
  const QPen edge(color.darker(160), 0.8);
  if (far > near) {
    const QPolygonF side{f.at(x1, yTop, near), f.at(x1, yBase, near), f.at(x1, yBase, far), f.at(x1, yTop, far)};
    const QPolygonF lid{f.at(x0, yTop, near), f.at(x1, yTop, near), f.at(x1, yTop, far), f.at(x0, yTop, far)};
    p.setPen(edge);
    p.setBrush(color.darker(145));
    p.drawPolygon(side);
    p.setBrush(color.lighter(135));
    p.drawPolygon(lid);
    area.addPolygon(side);
    area.addPolygon(lid);
  }
  const QRectF face(f.at(x0, yTop, near), f.at(x1, yBase, near));
  QLinearGradient shade(face.topLeft(), face.topRight());
  shade.setColorAt(0, color.lighter(118));
  shade.setColorAt(1, color.darker(108));
  p.setPen(edge);
  p.setBrush(shade);
  p.drawRect(face);
  area.addRect(face);
  return area;
}

void DrawMarks(QPainter& p, const QVector<QVector<Mark>>& byCategory, const QRectF& plot) {
  const QFontMetricsF fm(p.font());
  // Each category's marks are copied, so moving boxes here leaves the caller's list untouched;
  // each box is first kept below the plot top.
  for (QVector<Mark> marks : byCategory) {
    // Later (front) series give way downwards when their label would cover an earlier one.
    for (int i = 0; i < marks.size(); ++i) {
      marks[i].box.moveTop(std::max(marks[i].box.top(), plot.top()));
      for (int j = 0; j < i; ++j)
        if (marks[i].box.intersects(marks[j].box)) marks[i].box.moveTop(marks[j].box.bottom() + 1);
      p.setPen(QPen(QColor(150, 150, 130), 0.8));
      p.setBrush(kMarkFill);
      p.drawRect(marks[i].box);
      p.setPen(kTextColor);
      p.drawText(marks[i].box, Qt::AlignCenter, marks[i].text);
    }
  }
}

// Names under the bars: level when every one fits its bar's width, else slanted and
// shortened to the room under the plot. The full name is the label's tooltip.
struct CategoryLabels {
  QStringList names;
  bool slanted = false;
  qreal room = 8;  // under the plot, the axis title included
};

constexpr qreal kSlantedLabelRoom = 80;
constexpr qreal kLabelGap = 6;

// One name wider than its cell less 4 px slants every name. Room is then a fixed 80 px when
// slanted, or the gap plus one line plus 4 px when level, with one more line when there is an axis
// title. A hidden axis or no names leaves room at 8.
CategoryLabels LayoutCategoryLabels(const Chart& chart, const QStringList& names, qreal cell,
                                    const QFontMetricsF& fm, const QFontMetricsF& titleMetrics) {
  CategoryLabels labels;
  if (!chart.categoryAxisVisible || names.isEmpty()) return labels;
  labels.names = names;
  for (const QString& name : names) labels.slanted = labels.slanted || fm.horizontalAdvance(name) > cell - 4;
  labels.room = labels.slanted ? kSlantedLabelRoom : kLabelGap + fm.height() + 4;
  if (!chart.categoryAxisTitle.isEmpty()) labels.room += titleMetrics.height() + 2;
  return labels;
}

void DrawCategoryLabels(QPainter& p, const BarFrame& f, const CategoryLabels& labels, qreal cell,
                        QVector<ChartHotSpot>& spots) {
  const QFontMetricsF fm(p.font());
  const qreal top = f.front.bottom() + kLabelGap;
  // A slanted name runs down to the left from under its bar, as far as the room allows.
  const qreal slantedWidth = (kSlantedLabelRoom - kLabelGap - fm.height()) * M_SQRT2;
  p.setPen(kTextColor);
  for (int i = 0; i < labels.names.size(); ++i) {
    const qreal centre = f.front.left() + (i + 0.5) * cell;
    const QString& name = labels.names[i];
    const QString text = labels.slanted ? fm.elidedText(name, Qt::ElideRight, slantedWidth) : name;
    const qreal width = fm.horizontalAdvance(text);
    QTransform place;
    QRectF box(centre - width / 2, top, width, fm.height());
    if (labels.slanted) {
      place.translate(centre + 3, top);
      place.rotate(-45);
      box = QRectF(-width, -fm.height() / 2, width, fm.height());
    }
    p.save();
    p.setTransform(place, true);
    p.drawText(box, Qt::AlignCenter, text);
    p.restore();
    QPainterPath area;
    area.addRect(box);
    // The hot spot is mapped through the same transform, so a slanted name's tooltip area follows
    // the slanted text.
    spots.append({place.map(area), name});
  }
}

// The title goes at the very bottom of the plot, in the line LayoutCategoryLabels added to the
// room.
void DrawCategoryTitle(QPainter& p, const QRectF& plot, const BarFrame& f, const QString& title, const QFont& font) {
  if (title.isEmpty()) return;
  const qreal h = QFontMetricsF(font).height();
  p.save();
  p.setFont(font);
  p.setPen(kTitleColor);
  p.drawText(QRectF(f.front.left(), plot.bottom() - h, f.front.width(), h), Qt::AlignCenter, title);
  p.restore();
}

// The highest level a series reaches: values, bands and marked levels (NaN values skipped).
double HighestValue(const ChartSeries& s) {
  double highest = 0;
  for (const ChartPoint& point : s.points) {
    if (!std::isnan(point.value)) highest = std::max(highest, point.value);
    if (point.band) highest = std::max(highest, point.band->second);
    if (point.reference) highest = std::max(highest, *point.reference);
  }
  return highest;
}

// True once any point of any series is not NaN, so a chart holding only NaN values shows
// emptyText.
bool HasValues(const Chart& chart) {
  for (const ChartSeries& s : chart.series)
    for (const ChartPoint& point : s.points)
      if (!std::isnan(point.value)) return true;
  return false;
}

void DrawEmptyText(QPainter& p, const QRectF& plot, const QString& text) {
  p.save();
  p.setFont(InterfaceFont(14));
  p.setPen(kTextColor);
  p.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, text);
  p.restore();
}

// A range as an I-beam over the bar, and a marked level as a dashed line across its cell.
void DrawBandAndReference(QPainter& p, const BarFrame& f, const ChartPoint& point, qreal x0, qreal x1, qreal share,
                          qreal cellLeft, qreal cellRight) {
  if (point.band) {
    // Off the middle, clear of the value label above the bar.
    const qreal x = x0 + (x1 - x0) * 0.8, w = (x1 - x0) * 0.1;
    const qreal lo = f.y(point.band->first), hi = f.y(point.band->second);
    p.setPen(QPen(QColor(30, 40, 60), 1.6));
    p.drawLine(f.at(x, lo, share), f.at(x, hi, share));
    p.drawLine(f.at(x - w, lo, share), f.at(x + w, lo, share));
    p.drawLine(f.at(x - w, hi, share), f.at(x + w, hi, share));
  }
  if (point.reference) {
    const qreal y = f.y(*point.reference);
    p.setPen(QPen(QColor(200, 30, 30), 2, Qt::DashLine));
    p.drawLine(f.at(cellLeft + 2, y, share), f.at(cellRight - 2, y, share));
  }
}

// Guides are named in the legend, where they cover no value.
void DrawGuides(QPainter& p, const BarFrame& f, const QVector<ChartGuide>& guides) {
  for (const ChartGuide& guide : guides) {
    const qreal y = f.y(guide.value);
    p.setPen(QPen(guide.color, 1.6, Qt::DashLine));
    p.drawLine(QPointF(f.front.left(), y), QPointF(f.front.right(), y));
  }
}

// Each line series as joined points on the front face, with a dot and a tooltip per point.
void DrawLines(QPainter& p, const BarFrame& f, const QVector<const ChartSeries*>& lines, qreal cell,
               QVector<QVector<Mark>>& marks, QVector<ChartHotSpot>& spots) {
  const QFontMetricsF fm(p.font());
  for (const ChartSeries* s : lines) {
    QPolygonF joined;
    QVector<QPair<QPointF, int>> dots;
    for (int i = 0; i < s->points.size(); ++i) {
      // NaN points get no dot, and the polyline joins the points on either side of the gap
      // directly.
      if (std::isnan(s->points[i].value)) continue;
      const QPointF at(f.front.left() + (i + 0.5) * cell, f.y(s->points[i].value));
      joined.append(at);
      dots.append({at, i});
    }
    p.setPen(QPen(s->color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(joined);
    for (const auto& [at, i] : dots) {
      const ChartPoint& point = s->points[i];
      p.setPen(QPen(s->color.darker(150), 1));
      p.setBrush(s->color);
      p.drawEllipse(at, 3.5, 3.5);
      QPainterPath area;
      area.addEllipse(at, 7, 7);
      spots.append({area, point.label + QStringLiteral("\n") + s->title + QStringLiteral("：") + ValueText(point.value)});
      if (!s->marksVisible || i >= marks.size()) continue;
      const QString value = ValueText(point.value);
      const QSizeF size(fm.horizontalAdvance(value) + 6, fm.height() + 1);
      // The value label sits 5 px above the dot and goes into the category's marks along with the
      // bar labels.
      marks[i].append({QRectF(QPointF(at.x() - size.width() / 2, at.y() - size.height() - 5), size), value});
    }
  }
}

// Pie series are ignored. The category count is the longest series, and the scale covers the
// series' highest levels and every guide.
void DrawBars(QPainter& p, const QRectF& plot, const Chart& chart, QVector<ChartHotSpot>& spots) {
  QVector<const ChartSeries*> bars, lines;
  int categories = 0;
  double maxValue = 0;
  for (const ChartSeries& s : chart.series) {
    if (s.kind == ChartSeries::Kind::Pie) continue;
    (s.kind == ChartSeries::Kind::Bar ? bars : lines).append(&s);
    categories = std::max(categories, int(s.points.size()));
    maxValue = std::max(maxValue, HighestValue(s));
  }
  for (const ChartGuide& guide : chart.guides) maxValue = std::max(maxValue, guide.value);
  const QFont tickFont = InterfaceFont(11);
  const QFont titleFont = InterfaceFont(12, true);
  const QFontMetricsF tm(tickFont);
  BarFrame f;
  std::tie(f.axisMax, f.step) = ValueAxisScale(maxValue, chart.valueAxisMaximum);
  const qreal tickWidth = tm.horizontalAdvance(ValueText(f.axisMax));
  // The left margin is 24 px when there is a rotated axis title (else 4), plus the width of the
  // axisMax tick text, plus 10 px.
  const qreal left = plot.left() + (chart.valueAxisTitle.isEmpty() ? 4 : 24) + tickWidth + 10;
  // The 3D depth is 3.5% of the plot width, kept between 10 and 24 px. The back wall sits that far
  // right and three quarters of it higher.
  const qreal depth = chart.view3D ? std::clamp(plot.width() * 0.035, 10.0, 24.0) : 0.0;
  f.depth = QPointF(depth, -depth * 0.75);
  const qreal right = plot.right() - 10 - f.depth.x();
  QStringList names;
  // Category names come from the first bar series or, if there is none, the first line series.
  const ChartSeries* named = !bars.isEmpty() ? bars.first() : lines.value(0, nullptr);
  if (named)
    for (const ChartPoint& point : named->points) names.append(point.label);
  const CategoryLabels labels = LayoutCategoryLabels(chart, names, (right - left) / std::max(categories, 1), tm,
                                                     QFontMetricsF(titleFont));
  // The front face's top is lowered by the depth's height so the back wall stays inside the plot,
  // and its bottom leaves the room the category labels asked for.
  f.front = QRectF(QPointF(left, plot.top() + 8 - f.depth.y()), QPointF(right, plot.bottom() - labels.room));
  if (f.front.width() < 20 || f.front.height() < 20) return;
  DrawWalls(p, f, tickFont);

  if (!chart.valueAxisTitle.isEmpty()) {
    p.save();
    p.setFont(titleFont);
    p.setPen(kTitleColor);
    p.translate(plot.left() + 10, f.front.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-f.front.height() / 2, -10, f.front.height(), 20), Qt::AlignCenter, chart.valueAxisTitle);
    p.restore();
  }
  // Walls and axis title are still drawn before emptyText, so an empty chart keeps its frame.
  if (!chart.emptyText.isEmpty() && !HasValues(chart)) {
    DrawEmptyText(p, f.front, chart.emptyText);
    return;
  }
  if (categories == 0) return;
  const qreal cell = f.front.width() / categories;
  const qreal barWidth = cell * 0.62;
  QVector<QVector<Mark>> marks(categories);
  p.setFont(tickFont);
  // In 2D the series stand on one another (the later one, a part of the earlier, in
  // front). In 3D they stand side by side, each a whole box: one behind another would
  // hide an equal one but for its lid. Category by category from the left, so that a
  // box covers the side of the one before it and no other.
  const qreal near = 0.0;
  const qreal far = chart.view3D ? 1.0 : 0.0;
  // Example: cell 100 gives barWidth 62. With 2 bar series in 3D each slot is 31, so the second
  // series starts at the cell left + 19 + 31. In 2D every series uses the full width at the same
  // x.
  const qreal slot = chart.view3D ? barWidth / bars.size() : barWidth;
  for (int i = 0; i < categories; ++i) {
    const qreal cellLeft = f.front.left() + i * cell;
    for (int k = 0; k < bars.size(); ++k) {
      const ChartSeries& s = *bars[k];
      if (i >= s.points.size()) continue;
      const ChartPoint& point = s.points[i];
      const qreal x0 = cellLeft + (cell - barWidth) / 2 + (chart.view3D ? k * slot : 0.0), x1 = x0 + slot;
      // A value of 0 or less gets no bar, tooltip or mark; only its band and reference are drawn.
      if (point.value <= 0) {
        DrawBandAndReference(p, f, point, x0, x1, near, cellLeft, cellLeft + cell);
        continue;
      }
      const qreal yTop = f.y(point.value);
      const QPainterPath area = DrawBar(p, f, x0, x1, yTop, near, far, PointColor(s, point));
      DrawBandAndReference(p, f, point, x0, x1, near, cellLeft, cellLeft + cell);
      const QString value = ValueText(point.value);
      spots.append({area, point.label + QStringLiteral("\n") + (s.title.isEmpty() ? value : s.title + QStringLiteral("：") + value)});
      if (!s.marksVisible) continue;
      // The label is anchored at the middle of the bar's top, halfway back in 3D.
      const QPointF anchor = f.at((x0 + x1) / 2, yTop, (near + far) / 2);
      const QSizeF size(tm.horizontalAdvance(value) + 6, tm.height() + 1);
      marks[i].append({QRectF(QPointF(anchor.x() - size.width() / 2, anchor.y() - size.height() - 3), size), value});
    }
  }
  // The order sets what covers what: lines over bars, guides over both, value marks over all
  // three, and category labels last, below the front face.
  DrawLines(p, f, lines, cell, marks, spots);
  DrawGuides(p, f, chart.guides);
  DrawMarks(p, marks, plot);
  DrawCategoryLabels(p, f, labels, cell, spots);
  if (chart.categoryAxisVisible) DrawCategoryTitle(p, plot, f, chart.categoryAxisTitle, titleFont);
}

// ---- frame --------------------------------------------------------------------------

void DrawBackground(QPainter& p, const QRectF& area) {
  // The half-pixel inset places the 1 px frame exactly on pixel rows.
  QLinearGradient back(area.topLeft(), area.bottomLeft());
  back.setColorAt(0, QColor(255, 255, 255));
  back.setColorAt(1, QColor(232, 240, 250));
  p.setPen(QPen(kFrameColor, 1));
  p.setBrush(back);
  p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The note sits at its distance from the top, moved up when a bottom legend would cover it.
QRectF NoteRect(const Chart& chart, const QRectF& area, const LegendBox& legend, qreal height) {
  qreal y = area.top() + chart.noteTop;
  if (!legend.items.isEmpty() && chart.legendPosition == LegendPosition::Bottom)
    y = std::min(y, legend.rect.top() - height - 4);
  // The note is also kept 4 px above the bottom of the area.
  y = std::min(y, area.bottom() - height - 4);
  return QRectF(area.left(), y, area.width(), height);
}

// The note line and its caption under it; returns the top of what was drawn.
qreal DrawNote(QPainter& p, const Chart& chart, const QRectF& area, const LegendBox& legend, const QRectF& free) {
  const QFont noteFont = InterfaceFont(14, true);
  const QFont captionFont = InterfaceFont(12);
  const qreal noteHeight = QFontMetricsF(noteFont).height();
  const qreal captionHeight = chart.noteCaption.isEmpty() ? 0 : QFontMetricsF(captionFont).height() + 2;
  const QRectF note = NoteRect(chart, area, legend, noteHeight + captionHeight);
  p.setFont(noteFont);
  p.setPen(kTitleColor);
  // The note takes its horizontal extent from free, so a side legend pushes it off centre, but its
  // height comes from NoteRect.
  p.drawText(QRectF(free.left(), note.top(), free.width(), noteHeight), Qt::AlignCenter, chart.note);
  if (captionHeight > 0) {
    p.setFont(captionFont);
    p.setPen(kTextColor);
    p.drawText(QRectF(free.left(), note.top() + noteHeight + 2, free.width(), captionHeight - 2), Qt::AlignCenter,
               chart.noteCaption);
  }
  return note.top();
}

}  // namespace

void Chart::setMarksVisible(bool on) {
  // Applies to every series, pies included.
  for (ChartSeries& s : series) s.marksVisible = on;
}

namespace {

// The magnitude is the power of ten at or below range/8, and the first of 1, 2, 5 or 10 times it
// that gives at most 8 steps wins. Example: range 110 gives magnitude 10; step 10 needs 11 steps,
// so step 20 (6 steps) is chosen. No step is below 1.
double NiceStep(double range) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(range, 1.0) / 8)));
  for (double base : {1.0, 2.0, 5.0, 10.0}) {
    const double step = std::max(1.0, base * magnitude);
    if (std::ceil(range / step) <= 8) return step;
  }
  return 10 * magnitude;
}

}  // namespace

QPair<double, double> ValueAxisScale(double maxValue, double fixedMaximum) {
  // A fixed maximum is kept only while the values fit under it; otherwise the scale is derived as
  // below.
  if (fixedMaximum > 0 && maxValue <= fixedMaximum) return {fixedMaximum, NiceStep(fixedMaximum)};
  if (maxValue <= 0) return {10, 2};
  const double target = maxValue * 1.1;  // room for the value labels above the highest bar
  const double step = NiceStep(target);
  // Example: maxValue 100 gives target 110 and step 20, so the axis runs to ceil(5.5)·20 = 120.
  // With no positive values the axis is 10 with step 2.
  return {std::ceil(target / step) * step, step};
}

QVector<ChartHotSpot> PaintChart(QPainter& p, const QRectF& area, const Chart& chart) {
  QVector<ChartHotSpot> spots;
  // Paired with the restore at the end, so the caller's painter state is unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  DrawBackground(p, area);

  QRectF free = area.adjusted(8, 6, -8, -6);
  if (!chart.title.isEmpty()) {
    const QFont font = InterfaceFont(17, true);
    p.setFont(font);
    p.setPen(kTitleColor);
    const qreal h = QFontMetricsF(font).height() + 6;
    p.drawText(QRectF(free.left(), free.top(), free.width(), h), Qt::AlignCenter, chart.title);
    free.setTop(free.top() + h + 2);
  }

  const QFont legendFont = InterfaceFont(12);
  p.setFont(legendFont);
  LegendBox legend;
  // The legend is laid out before the note so that NoteRect can move the note clear of a bottom
  // legend.
  if (chart.legendVisible) legend = LayoutLegend(LegendItems(chart), free, chart, QFontMetricsF(legendFont));
  DrawLegend(p, legend, spots);

  // The plot's bottom stops 4 px above the top of the note and its caption.
  if (!chart.note.isEmpty()) free.setBottom(std::min(free.bottom(), DrawNote(p, chart, area, legend, free) - 4));

  // Only the first series decides. A pie chart draws that series alone and ignores the rest.
  const bool pie = !chart.series.isEmpty() && chart.series.first().kind == ChartSeries::Kind::Pie;
  p.setFont(InterfaceFont(11));
  if (pie)
    DrawPie(p, free, chart.series.first(), chart.view3D, spots);
  else
    DrawBars(p, free, chart, spots);
  p.restore();
  return spots;
}

// A uniform scale that keeps the aspect ratio, centred in the target. An empty layout size draws
// nothing, which avoids dividing by zero. The hot spots are not kept.
void PaintChartScaled(QPainter& painter, const QRectF& target, const Chart& chart, const QSizeF& layoutSize) {
  if (layoutSize.isEmpty()) return;
  const qreal scale = std::min(target.width() / layoutSize.width(), target.height() / layoutSize.height());
  painter.save();
  painter.translate(target.center() - QPointF(layoutSize.width(), layoutSize.height()) * scale / 2);
  painter.scale(scale, scale);
  PaintChart(painter, QRectF(QPointF(0, 0), layoutSize), chart);
  painter.restore();
}

ChartView::ChartView(QWidget* parent) : QWidget(parent) {}

// The copy is kept, and hot spots stay those of the last paint until the repaint that update()
// schedules.
void ChartView::setChart(const Chart& chart) {
  chart_ = chart;
  update();
}

// Paints anew at widget size on white, without touching hotSpots_.
QImage ChartView::toImage() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintChart(p, QRectF(rect()), chart_);
  return image;
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Each paint replaces the hot spots, so tooltips always follow what was last drawn.
  hotSpots_ = PaintChart(p, QRectF(rect()), chart_);
}

bool ChartView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  // Searching from the end lets the spot drawn last, on top, win, for example a category label
  // over a bar's area.
  for (auto spot = hotSpots_.crbegin(); spot != hotSpots_.crend(); ++spot) {
    if (spot->area.contains(help->pos())) {
      QToolTip::showText(help->globalPos(), spot->text, this);
      return true;
    }
  }
  // When the tooltip misses every spot, any shown tip is hidden and the event is still reported as
  // handled.
  QToolTip::hideText();
  event->ignore();
  return true;
}
