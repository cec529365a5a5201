// picgen: draws the shell's dialog, progress and about pictures into a folder.
// Run by hand when the art changes; the PNGs it writes are committed under pic/.
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Small pictures are drawn four times larger and shrunk, which gives cleaner
// edges than anti-aliasing alone at 32 pixels.
constexpr int kOversample = 4;

QImage Paint(QSize size, const Drawing& draw, bool transparent = false) {
  QImage image(size * kOversample, QImage::Format_ARGB32_Premultiplied);
  image.fill(transparent ? Qt::transparent : Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kOversample, kOversample);
  draw(painter);
  painter.end();
  return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QLinearGradient Vertical(qreal height, std::initializer_list<QGradientStop> stops) {
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setStops(QGradientStops(stops));
  return gradient;
}

QColor WithAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// A raised frame: light on the top and left edges, shade on the bottom and right.
// Filled strips rather than lines, so each ring is exactly one pixel wide.
void Bevel(QPainter& p, QRectF rect, QColor light, QColor shade, int width) {
  for (int i = 0; i < width; ++i) {
    const QRectF r = rect.adjusted(i, i, -i, -i);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), light);
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), shade);
    p.fillRect(QRectF(r.right() - 1, r.top(), 1, r.height()), shade);
  }
}

// ---------- message dialog ----------

const QColor kDialogBase(152, 180, 209);

void DrawDialogBack(QPainter& p) {
  const QRectF area(0, 0, 399, 110);
  p.fillRect(area, Vertical(area.height(), {{0, kDialogBase.lighter(114)}, {0.55, kDialogBase}, {1, kDialogBase.darker(108)}}));
  // A soft light behind where the icon sits.
  QRadialGradient glow(QPointF(40, 40), 70);
  glow.setColorAt(0, QColor(255, 255, 255, 70));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(area, glow);
  Bevel(p, area, QColor(226, 236, 246), QColor(96, 122, 152), 1);
  Bevel(p, area.adjusted(1, 1, -1, -1), QColor(190, 208, 228), QColor(128, 154, 184), 1);
}

void DrawDialogTitle(QPainter& p) {
  const QRectF area(0, 0, 399, 25);
  p.fillRect(area, Vertical(area.height(), {{0, QColor(86, 126, 184)}, {0.48, QColor(52, 90, 150)}, {0.52, QColor(40, 76, 136)}, {1, QColor(30, 60, 114)}}));
  // Faint sheen towards the left, where the title text starts.
  QLinearGradient sheen(0, 0, area.width(), 0);
  sheen.setColorAt(0, QColor(255, 255, 255, 40));
  sheen.setColorAt(0.6, QColor(255, 255, 255, 0));
  p.fillRect(area, sheen);
  Bevel(p, area, QColor(138, 170, 214), QColor(18, 40, 82), 1);
}

// ---------- icons ----------

void DrawIconShadow(QPainter& p, const QPainterPath& shape) {
  p.save();
  p.translate(0.6, 1.1);
  p.fillPath(shape, QColor(0, 0, 0, 60));
  p.restore();
}

// A glassy highlight over the upper part of a round or triangular icon.
void DrawGloss(QPainter& p, const QPainterPath& shape) {
  p.save();
  p.setClipPath(shape);
  QPainterPath gloss;
  gloss.addEllipse(QRectF(4, -10, 24, 24));
  p.fillPath(gloss, Vertical(14, {{0, QColor(255, 255, 255, 120)}, {1, QColor(255, 255, 255, 0)}}));
  p.restore();
}

void DrawRoundIcon(QPainter& p, QColor light, QColor dark, const Drawing& mark) {
  QPainterPath disc;
  disc.addEllipse(QRectF(2, 2, 27, 27));
  DrawIconShadow(p, disc);
  QRadialGradient body(QPointF(12, 10), 22);
  body.setColorAt(0, light);
  body.setColorAt(1, dark);
  p.fillPath(disc, body);
  p.setPen(QPen(dark.darker(130), 1));
  p.drawPath(disc);
  DrawGloss(p, disc);
  mark(p);
}

void DrawInfoIcon(QPainter& p) {
  DrawRoundIcon(p, QColor(96, 170, 245), QColor(22, 88, 178), [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(15.5, 9.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(13.6, 13.2, 3.8, 11.5), 1.4, 1.4);
  });
}

void DrawErrorIcon(QPainter& p) {
  DrawRoundIcon(p, QColor(255, 118, 102), QColor(184, 24, 24), [](QPainter& p) {
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(20.5, 20.5));
    p.drawLine(QPointF(20.5, 10.5), QPointF(10.5, 20.5));
  });
}

void DrawWarnIcon(QPainter& p) {
  QPainterPath triangle;
  triangle.moveTo(16, 2.5);
  triangle.lineTo(30, 28);
  triangle.lineTo(2, 28);
  triangle.closeSubpath();
  // Rounded corners: stroke the outline with round joins and merge it in.
  QPainterPathStroker rounding;
  rounding.setWidth(3);
  rounding.setJoinStyle(Qt::RoundJoin);
  const QPainterPath shape = triangle.united(rounding.createStroke(triangle)).simplified();
  DrawIconShadow(p, shape);
  p.fillPath(shape, Vertical(30, {{0, QColor(255, 222, 96)}, {1, QColor(236, 150, 14)}}));
  p.setPen(QPen(QColor(168, 100, 0), 1));
  p.drawPath(shape);
  DrawGloss(p, shape);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 40, 10));
  QPainterPath bar;
  bar.moveTo(14, 11);
  bar.lineTo(18, 11);
  bar.lineTo(17, 21);
  bar.lineTo(15, 21);
  bar.closeSubpath();
  p.drawPath(QPainterPathStroker(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)).createStroke(bar).united(bar));
  p.drawEllipse(QPointF(16, 24.3), 1.9, 1.9);
}

// ---------- progress window ----------

void DrawProgressBack(QPainter& p) {
  const QColor base(193, 209, 227);
  const QRectF area(0, 0, 358, 63);
  p.fillRect(area, Vertical(area.height(), {{0, base.lighter(108)}, {1, base.darker(104)}}));
  Bevel(p, area, QColor(246, 250, 255), QColor(92, 112, 138), 2);
  // A shallow groove inside the frame, like a pressed-in panel edge.
  Bevel(p, area.adjusted(5, 5, -5, -5), QColor(140, 160, 186), QColor(238, 244, 252), 1);
}

// ---------- about box ----------

// The product mark: a shield carrying a check, in the menu's colours.
QPainterPath ShieldPath(QRectF box) {
  const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
  QPainterPath shield;
  shield.moveTo(at(0.5, 0));
  shield.cubicTo(at(0.68, 0.09), at(0.86, 0.12), at(1, 0.12));
  shield.cubicTo(at(1.01, 0.6), at(0.86, 0.87), at(0.5, 1));
  shield.cubicTo(at(0.14, 0.87), at(-0.01, 0.6), at(0, 0.12));
  shield.cubicTo(at(0.14, 0.12), at(0.32, 0.09), at(0.5, 0));
  shield.closeSubpath();
  return shield;
}

void DrawLogo(QPainter& p) {
  const QPointF centre(48, 48);
  QRadialGradient halo(centre, 47);
  halo.setColorAt(0.55, QColor(60, 200, 185, 70));
  halo.setColorAt(1, QColor(60, 200, 185, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(centre, 47, 47);

  QPen ring(QColor(246, 181, 67), 3.2, Qt::CustomDashLine, Qt::FlatCap);
  ring.setDashPattern({1.1, 0.9});
  p.setPen(ring);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 42, 42);

  const QPainterPath shield = ShieldPath(QRectF(22, 16, 52, 64));
  p.save();
  p.translate(0, 1.5);
  p.fillPath(shield, QColor(10, 30, 60, 70));
  p.restore();
  QLinearGradient body(30, 18, 70, 80);
  body.setColorAt(0, QColor(69, 215, 195));
  body.setColorAt(1, QColor(27, 95, 168));
  p.fillPath(shield, body);
  // Lit from the left, as on the menu.
  p.save();
  p.setClipRect(QRectF(0, 0, 48, 96));
  p.fillPath(shield, QColor(255, 255, 255, 34));
  p.restore();
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(shield);

  p.setPen(QPen(QColor(255, 207, 92), 7.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(35, 49), QPointF(45, 59), QPointF(63, 38)}));
}

void DrawAboutBack(QPainter& p) {
  const QRectF area(0, 0, 395, 266);
  p.fillRect(area, Vertical(area.height(), {{0, QColor(250, 252, 255)}, {0.7, QColor(236, 243, 250)}, {1, QColor(220, 232, 245)}}));

  // Two calm waves along the bottom; the text area above stays clear.
  const auto wave = [&](qreal base, qreal lift, QColor colour) {
    QPainterPath path(QPointF(0, base));
    path.cubicTo(QPointF(120, base - lift), QPointF(250, base + lift), QPointF(395, base - lift * 0.6));
    path.lineTo(395, 266);
    path.lineTo(0, 266);
    path.closeSubpath();
    p.fillPath(path, colour);
  };
  wave(238, 14, QColor(99, 174, 242, 45));
  wave(250, 10, QColor(60, 201, 185, 55));

  // Faint rings in the top-right corner echo the menu's emblem.
  p.setBrush(Qt::NoBrush);
  for (const auto& [radius, alpha] : {std::pair{86.0, 26}, std::pair{64.0, 20}, std::pair{42.0, 14}}) {
    QPen pen(QColor(40, 100, 170, alpha), 1.4);
    if (radius > 80) pen.setDashPattern({3, 4});
    p.setPen(pen);
    p.drawEllipse(QPointF(395, 0), radius, radius);
  }

  QLinearGradient strip(0, 0, area.width(), 0);
  strip.setColorAt(0, QColor(27, 95, 168));
  strip.setColorAt(0.6, QColor(60, 201, 185));
  strip.setColorAt(1, QColor(246, 181, 67));
  p.fillRect(QRectF(0, 0, area.width(), 4), strip);
  Bevel(p, area, QColor(255, 255, 255), QColor(150, 172, 198), 1);
}

struct Picture {
  const char* file;
  QSize size;
  Drawing draw;
  bool transparent;
};

const Picture kPictures[] = {
    {"dlg_back.png", {399, 110}, DrawDialogBack, false},
    {"dlg_title.png", {399, 25}, DrawDialogTitle, false},
    {"icon_info.png", {32, 32}, DrawInfoIcon, true},
    {"icon_warn.png", {32, 32}, DrawWarnIcon, true},
    {"icon_error.png", {32, 32}, DrawErrorIcon, true},
    {"progress_back.png", {358, 63}, DrawProgressBack, false},
    {"about_back.png", {395, 266}, DrawAboutBack, false},
    {"about_logo.png", {96, 96}, DrawLogo, true},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picgen <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  for (const Picture& picture : kPictures) {
    const QString path = folder.filePath(QString::fromLatin1(picture.file));
    if (!Paint(picture.size, picture.draw, picture.transparent).save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
