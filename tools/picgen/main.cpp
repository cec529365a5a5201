// picgen: draws the shell's dialog, progress and about pictures, the question-board
// and type-bar key faces and the backgrounds of the chapter browser, the paper
// archive and the exam settings into a folder.
// Run by hand when the art changes; the PNGs and BMPs it writes are committed under pic/.
// With --icons it draws the desktop icon instead, as a hicolor theme tree: an SVG
// and a PNG of each size named; the build does that, see cmake/Packaging.cmake.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgGenerator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>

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

// Fixed 100 dpi stamp, whatever screen the platform plugin reports, so
// unchanged pictures come out byte for byte the same.
void StampResolution(QImage& image) {
  image.setDotsPerMeterX(3937);
  image.setDotsPerMeterY(3937);
}

QLinearGradient Vertical(qreal height, std::initializer_list<QGradientStop> stops) {
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setStops(QGradientStops(stops));
  return gradient;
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
  DrawRoundIcon(p, QColor(96, 170, 245), QColor(22, 88, 178), [](QPainter& mark) {
    mark.setPen(Qt::NoPen);
    mark.setBrush(Qt::white);
    mark.drawEllipse(QPointF(15.5, 9.5), 2.3, 2.3);
    mark.drawRoundedRect(QRectF(13.6, 13.2, 3.8, 11.5), 1.4, 1.4);
  });
}

void DrawErrorIcon(QPainter& p) {
  DrawRoundIcon(p, QColor(255, 118, 102), QColor(184, 24, 24), [](QPainter& mark) {
    mark.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    mark.drawLine(QPointF(10.5, 10.5), QPointF(20.5, 20.5));
    mark.drawLine(QPointF(20.5, 10.5), QPointF(10.5, 20.5));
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

// ---------- shared faces and text ----------

QFont Song(int pixelSize) {
  QFont font(QStringLiteral("AR PL UMing CN"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

// Text with a one-pixel drop shadow, so light captions hold on mid-tone faces.
void ShadowedText(QPainter& p, QRectF box, const QString& text, const QFont& font, QColor colour, QColor shadow,
                  int flags = Qt::AlignCenter) {
  p.setFont(font);
  p.setPen(shadow);
  p.drawText(box.translated(0, 1), flags, text);
  p.setPen(colour);
  p.drawText(box, flags, text);
}

struct Tone {
  QColor top;
  QColor bottom;
  QColor border;
};

// The small key faces of the question board and the type bar. The corner colour
// is the light panel they stand on, so the rounding does not show as notches.
const QColor kKeyGround(234, 240, 247);

void DrawKeyFace(QPainter& p, QSizeF size, const Tone& tone, bool sunken) {
  p.fillRect(QRectF(QPointF(0, 0), size), kKeyGround);
  const QRectF face(0.5, 0.5, size.width() - 1, size.height() - 1);
  QPainterPath shape;
  shape.addRoundedRect(face, 3, 3);
  p.fillPath(shape, Vertical(size.height(), {{0, tone.top}, {1, tone.bottom}}));
  p.save();
  p.setClipPath(shape);
  if (sunken) {
    // Shade falling in from the top and left edges reads as pressed in.
    p.fillRect(QRectF(0, 0, size.width(), 3), Vertical(3, {{0, QColor(0, 30, 80, 70)}, {1, QColor(0, 30, 80, 0)}}));
    QLinearGradient left(0, 0, 3, 0);
    left.setColorAt(0, QColor(0, 30, 80, 50));
    left.setColorAt(1, QColor(0, 30, 80, 0));
    p.fillRect(QRectF(0, 0, 3, size.height()), left);
  } else {
    // A soft sheen on the upper half and a light rim make the key stand up.
    p.fillRect(QRectF(0, 0, size.width(), size.height() * 0.5),
               Vertical(size.height() * 0.5, {{0, QColor(255, 255, 255, 150)}, {1, QColor(255, 255, 255, 30)}}));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(face.adjusted(1, 1, -1, -1), 2, 2);
  }
  p.restore();
  p.setPen(QPen(tone.border, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

// ---------- question board ----------

const QSizeF kBoardKey(30, 26);

// A folded-over top-right corner carrying a tiny mark; kept away from the
// centre where the question number is drawn.
void DrawCornerTab(QPainter& p, QColor colour, const Drawing& mark) {
  const qreal w = kBoardKey.width();
  QPainterPath face;
  face.addRoundedRect(QRectF(0.5, 0.5, w - 1, kBoardKey.height() - 1), 3, 3);
  QPainterPath tab;
  tab.moveTo(w - 12, 0);
  tab.lineTo(w, 0);
  tab.lineTo(w, 12);
  tab.closeSubpath();
  p.save();
  p.setClipPath(face);
  p.fillPath(tab, colour);
  p.restore();
  mark(p);
}

void DrawBoardUp(QPainter& p) {
  DrawKeyFace(p, kBoardKey, {QColor(252, 253, 255), QColor(214, 223, 234), QColor(138, 156, 180)}, false);
}

void DrawBoardDown(QPainter& p) {
  DrawKeyFace(p, kBoardKey, {QColor(146, 190, 240), QColor(190, 218, 250), QColor(30, 92, 170)}, true);
}

void DrawBoardRight(QPainter& p) {
  DrawKeyFace(p, kBoardKey, {QColor(238, 250, 240), QColor(196, 232, 204), QColor(74, 150, 96)}, false);
  DrawCornerTab(p, QColor(56, 162, 90), [](QPainter& mark) {
    mark.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    mark.setBrush(Qt::NoBrush);
    mark.drawPolyline(QPolygonF({QPointF(23.6, 3.4), QPointF(25.2, 5.0), QPointF(28.0, 1.9)}));
  });
}

void DrawBoardWrong(QPainter& p) {
  DrawKeyFace(p, kBoardKey, {QColor(254, 240, 238), QColor(246, 204, 200), QColor(176, 80, 72)}, false);
  DrawCornerTab(p, QColor(206, 64, 56), [](QPainter& mark) {
    mark.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    mark.drawLine(QPointF(24.0, 1.9), QPointF(27.0, 4.9));
    mark.drawLine(QPointF(27.0, 1.9), QPointF(24.0, 4.9));
  });
}

// Answered, not yet graded: a warm amber face in a blue rim, with a blue rule
// low down, clear of the number in the middle.
void DrawBoardOver(QPainter& p) {
  DrawKeyFace(p, kBoardKey, {QColor(255, 249, 234), QColor(246, 222, 166), QColor(64, 108, 170)}, false);
  p.fillRect(QRectF(7, kBoardKey.height() - 5, kBoardKey.width() - 14, 2), QColor(52, 104, 178));
}

// ---------- type bar ----------

const QSizeF kTypeKey(75, 24);

void DrawTypeUp(QPainter& p) {
  DrawKeyFace(p, kTypeKey, {QColor(252, 253, 255), QColor(212, 224, 236), QColor(128, 150, 178)}, false);
}

void DrawTypeDown(QPainter& p) {
  DrawKeyFace(p, kTypeKey, {QColor(146, 190, 240), QColor(190, 218, 250), QColor(30, 92, 170)}, true);
  // An amber rule along the bottom marks the chosen type, as a selected tab;
  // it keeps clear of the caption in the middle.
  p.fillRect(QRectF(5, kTypeKey.height() - 3, kTypeKey.width() - 10, 1), QColor(240, 168, 40));
}

// ---------- screens over a background picture ----------

// A face the window covers with a transparent button.
struct Face {
  QRectF rect;
  const Tone* tone;
  const char16_t* caption;
};

// Small dark lettering the window does not draw itself (units beside boxes).
struct Note {
  QRectF box;
  const char16_t* text;
};

struct ScreenArt {
  const char16_t* title;
  QSizeF size;
  qreal stripHeight;
  int titlePixels;
  int captionPixels;
  QRectF grid;   // empty: no grid
  QRectF panel;  // empty: no panel
  QList<Face> faces;
  qreal waveScale = 1;
  const char16_t* panelHeading = nullptr;  // drawn in the panel's top band
  qreal headingHeight = 0;
  QList<Note> notes;
};

const Tone kTealButton{QColor(70, 196, 184), QColor(14, 112, 122), QColor(8, 80, 90)};
const Tone kBlueButton{QColor(96, 162, 236), QColor(24, 80, 160), QColor(14, 54, 118)};
const Tone kSlateButton{QColor(146, 166, 194), QColor(74, 96, 128), QColor(48, 66, 94)};
// Deleting is the one act that cannot be undone, so its face is warmer.
const Tone kRoseButton{QColor(236, 138, 124), QColor(166, 52, 46), QColor(116, 32, 30)};

// Chapter browser: practice modes, entry, then the two window buttons.
const ScreenArt kChapterNormal{u"章节练习", {936, 603}, 60, 26, 15, {29, 101, 734, 379}, {785, 100, 130, 380},
                               {{{96, 501, 84, 37}, &kTealButton, u"练习新题"},
                                {{183, 501, 84, 37}, &kTealButton, u"错题重做"},
                                {{269, 501, 84, 37}, &kTealButton, u"习题重温"},
                                {{355, 501, 84, 37}, &kTealButton, u"今日复习"},
                                {{441, 501, 84, 37}, &kBlueButton, u"试题录入"},
                                {{580, 494, 86, 35}, &kSlateButton, u"设置"},
                                {{673, 494, 85, 35}, &kSlateButton, u"关闭"}}};

const ScreenArt kChapterCompact{u"章节练习", {760, 473}, 50, 22, 13, {25, 136, 596, 176}, {635, 100, 110, 270},
                                {{{78, 393, 69, 31}, &kTealButton, u"练习新题"},
                                 {{149, 393, 69, 31}, &kTealButton, u"错题重做"},
                                 {{219, 393, 69, 31}, &kTealButton, u"习题重温"},
                                 {{289, 393, 69, 31}, &kTealButton, u"今日复习"},
                                 {{359, 393, 69, 31}, &kBlueButton, u"试题录入"},
                                 {{475, 387, 68, 29}, &kSlateButton, u"设置"},
                                 {{549, 387, 69, 29}, &kSlateButton, u"关闭"}}};

// Paper archive: the paper actions above the window buttons, right of the grid;
// the counters stand in the panel under its heading.
const ScreenArt kArchiveNormal{u"查阅试卷", {934, 610}, 60, 26, 15, {29, 100, 580, 420}, {640, 100, 265, 300},
                               {{{640, 426, 125, 38}, &kTealButton, u"查阅"},
                                {{780, 426, 125, 38}, &kRoseButton, u"删除"},
                                {{640, 482, 125, 38}, &kSlateButton, u"设置"},
                                {{780, 482, 125, 38}, &kSlateButton, u"关闭"}},
                               1, u"成绩统计", 40};

const ScreenArt kArchiveCompact{u"查阅试卷", {761, 479}, 50, 22, 13, {22, 78, 466, 332}, {510, 78, 229, 222},
                                {{{510, 330, 107, 32}, &kTealButton, u"查阅"},
                                 {{632, 330, 107, 32}, &kRoseButton, u"删除"},
                                 {{510, 378, 107, 32}, &kSlateButton, u"设置"},
                                 {{632, 378, 107, 32}, &kSlateButton, u"关闭"}},
                                1, u"成绩统计", 32};

// Exam settings: the window draws its own check boxes, boxes and buttons over
// the panel; only the units are lettered here.
const ScreenArt kExamSettings{u"考试设置", {360, 159}, 32, 17, 13, {}, {12, 42, 336, 74}, {}, 0.5, nullptr, 0,
                              {{{280, 50, 60, 24}, u"分"}, {{280, 86, 60, 24}, u"分钟"}}};

void DrawGlossyButton(QPainter& p, QRectF rect, const Tone& tone) {
  const qreal radius = rect.height() * 0.22;
  QPainterPath shape;
  shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // Soft shadow just under the face; the face itself keeps to its rectangle.
  for (const auto& [drop, alpha] : {std::pair{2.0, 22}, std::pair{1.0, 40}}) {
    p.save();
    p.translate(0, drop);
    p.fillPath(shape, QColor(10, 30, 60, alpha));
    p.restore();
  }
  QLinearGradient body(0, rect.top(), 0, rect.bottom());
  body.setColorAt(0, tone.top);
  body.setColorAt(1, tone.bottom);
  p.fillPath(shape, body);
  p.save();
  p.setClipPath(shape);
  // Glass highlight over the upper half, ending in a crisp line as on a lit bead.
  QPainterPath gloss;
  const QRectF upper(rect.left() + 1.5, rect.top() + 1.5, rect.width() - 3, rect.height() * 0.48);
  gloss.addRoundedRect(upper, radius - 1, radius - 1);
  QLinearGradient shine(0, upper.top(), 0, upper.bottom());
  shine.setColorAt(0, QColor(255, 255, 255, 125));
  shine.setColorAt(1, QColor(255, 255, 255, 22));
  p.fillPath(gloss, shine);
  // Light bouncing up from below.
  QRadialGradient bounce(QPointF(rect.center().x(), rect.bottom() + rect.height() * 0.2), rect.width() * 0.55);
  bounce.setColorAt(0, QColor(255, 255, 255, 70));
  bounce.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(rect, bounce);
  p.restore();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);
  p.setPen(QPen(tone.border, 1));
  p.drawPath(shape);
}

void DrawTitleStrip(QPainter& p, const ScreenArt& art) {
  const QRectF strip(0, 0, art.size.width(), art.stripHeight);
  QLinearGradient across(0, 0, strip.width(), 0);
  across.setColorAt(0, QColor(10, 27, 49));
  across.setColorAt(0.45, QColor(15, 51, 84));
  across.setColorAt(1, QColor(18, 96, 112));
  p.fillRect(strip, across);
  p.fillRect(strip, Vertical(strip.height(), {{0, QColor(255, 255, 255, 34)}, {0.5, QColor(255, 255, 255, 8)},
                                                {0.51, QColor(0, 0, 0, 0)}, {1, QColor(0, 0, 0, 40)}}));
  // A glow where the title sits, as the menu lights its heading.
  QRadialGradient glow(QPointF(strip.height() * 1.6, strip.height() * 0.3), strip.height() * 3);
  glow.setColorAt(0, QColor(45, 127, 196, 90));
  glow.setColorAt(1, QColor(45, 127, 196, 0));
  p.fillRect(strip, glow);

  // Faint rings at the right end echo the menu's emblem.
  p.save();
  p.setClipRect(strip);
  p.setBrush(Qt::NoBrush);
  const QPointF ringCentre(strip.width() - strip.height() * 1.1, strip.height() * 0.5);
  for (const auto& [factor, alpha] : {std::pair{0.9, 60}, std::pair{1.5, 40}, std::pair{2.2, 26}}) {
    QPen pen(QColor(60, 201, 185, alpha), 1.2);
    if (factor > 2) pen.setDashPattern({3, 4});
    p.setPen(pen);
    p.drawEllipse(ringCentre, strip.height() * factor, strip.height() * factor);
  }
  p.restore();

  // The product shield, small, before the title.
  const qreal h = strip.height() * 0.62;
  const QRectF shieldBox(strip.height() * 0.42, (strip.height() - h) / 2, h * 0.8, h);
  const QPainterPath shield = ShieldPath(shieldBox);
  QLinearGradient body(shieldBox.topLeft(), shieldBox.bottomRight());
  body.setColorAt(0, QColor(69, 215, 195));
  body.setColorAt(1, QColor(27, 95, 168));
  p.fillPath(shield, body);
  p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shield);
  const auto at = [&](qreal x, qreal y) {
    return QPointF(shieldBox.left() + x * shieldBox.width(), shieldBox.top() + y * shieldBox.height());
  };
  p.setPen(QPen(QColor(255, 207, 92), h * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({at(0.25, 0.52), at(0.44, 0.68), at(0.78, 0.34)}));

  // Amber rule under the strip, fading at both ends.
  QLinearGradient rule(0, 0, strip.width(), 0);
  rule.setColorAt(0, QColor(246, 181, 67, 0));
  rule.setColorAt(0.2, QColor(246, 181, 67, 255));
  rule.setColorAt(0.75, QColor(246, 181, 67, 200));
  rule.setColorAt(1, QColor(246, 181, 67, 0));
  p.fillRect(QRectF(0, strip.bottom(), strip.width(), 2), rule);
  p.fillRect(QRectF(0, strip.bottom() + 2, strip.width(), 1), QColor(10, 27, 49, 60));
}

// Calm waves along the bottom, as on the about box.
void DrawWaves(QPainter& p, const QRectF& area, qreal scale) {
  const qreal w = area.width();
  const qreal h = area.height();
  const auto wave = [&](qreal base, qreal lift, QColor colour) {
    QPainterPath path(QPointF(0, base));
    path.cubicTo(QPointF(w * 0.3, base - lift), QPointF(w * 0.63, base + lift), QPointF(w, base - lift * 0.6));
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    p.fillPath(path, colour);
  };
  wave(h - 34 * scale, 14 * scale, QColor(99, 174, 242, 40));
  wave(h - 20 * scale, 10 * scale, QColor(60, 201, 185, 50));
}

// The grid's bed: white, pressed in, so the grid reads as set into the page.
void DrawGridBed(QPainter& p, const QRectF& grid) {
  const QRectF bed = grid.adjusted(-2, -2, 2, 2);
  p.fillRect(bed.adjusted(-2, -2, 2, 2), QColor(255, 255, 255, 140));
  Bevel(p, bed, QColor(132, 154, 182), QColor(246, 250, 255), 1);
  Bevel(p, bed.adjusted(1, 1, -1, -1), QColor(186, 202, 222), QColor(226, 234, 244), 1);
  p.fillRect(grid, Qt::white);
}

// A raised card with the product's colour bar along its top; a heading band,
// when there is one, ends in a faint rule.
void DrawPanel(QPainter& p, const QRectF& panel, qreal headingHeight) {
  QPainterPath card;
  card.addRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  p.save();
  p.translate(0, 1.5);
  p.fillPath(card, QColor(10, 30, 60, 28));
  p.restore();
  QLinearGradient cardFill(0, panel.top(), 0, panel.bottom());
  cardFill.setColorAt(0, QColor(255, 255, 255));
  cardFill.setColorAt(1, QColor(232, 241, 249));
  p.fillPath(card, cardFill);
  p.save();
  p.setClipPath(card);
  QLinearGradient accent(panel.left(), 0, panel.right(), 0);
  accent.setColorAt(0, QColor(27, 95, 168));
  accent.setColorAt(0.6, QColor(60, 201, 185));
  accent.setColorAt(1, QColor(246, 181, 67));
  p.fillRect(QRectF(panel.left(), panel.top(), panel.width(), 4), accent);
  p.restore();
  if (headingHeight > 0) {
    QLinearGradient rule(panel.left(), 0, panel.right(), 0);
    rule.setColorAt(0, QColor(150, 176, 204, 0));
    rule.setColorAt(0.5, QColor(150, 176, 204, 220));
    rule.setColorAt(1, QColor(150, 176, 204, 0));
    p.fillRect(QRectF(panel.left() + 10, panel.top() + headingHeight, panel.width() - 20, 1), rule);
  }
  p.setPen(QPen(QColor(150, 176, 204), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(card);
}

void DrawScreenBack(QPainter& p, const ScreenArt& art) {
  const QRectF area(QPointF(0, 0), art.size);
  p.fillRect(area, Vertical(area.height(), {{0, QColor(250, 252, 255)}, {0.7, QColor(236, 243, 250)}, {1, QColor(222, 233, 245)}}));
  DrawWaves(p, area, art.waveScale);
  DrawTitleStrip(p, art);
  if (!art.grid.isEmpty()) DrawGridBed(p, art.grid);
  if (!art.panel.isEmpty()) DrawPanel(p, art.panel, art.headingHeight);
  for (const Face& face : art.faces) DrawGlossyButton(p, face.rect, *face.tone);

  // Borderless window: a navy edge keeps it apart from whatever lies behind.
  Bevel(p, area, QColor(10, 27, 49), QColor(10, 27, 49), 1);
  Bevel(p, area.adjusted(1, 1, -1, -1), QColor(255, 255, 255, 120), QColor(150, 172, 198), 1);
}

// Lettering goes on after the shrink, at final size, so the glyphs stay hinted
// and crisp instead of thinning out in the average.
void DrawScreenText(QPainter& p, const ScreenArt& art) {
  QFont title = Song(art.titlePixels);
  title.setLetterSpacing(QFont::AbsoluteSpacing, qRound(art.titlePixels * 0.18));
  const qreal strip = art.stripHeight;
  const QRectF textBox(strip * 1.15, 0, art.size.width() / 2, strip);
  ShadowedText(p, textBox, QString::fromUtf16(art.title), title, QColor(234, 242, 251), QColor(6, 18, 31),
               Qt::AlignLeft | Qt::AlignVCenter);
  for (const Face& face : art.faces)
    ShadowedText(p, face.rect, QString::fromUtf16(face.caption), Song(art.captionPixels), Qt::white,
                 face.tone->border.darker(150));
  if (art.panelHeading) {
    const QRectF band(art.panel.left(), art.panel.top() + 4, art.panel.width(), art.headingHeight - 4);
    ShadowedText(p, band, QString::fromUtf16(art.panelHeading), Song(art.captionPixels + 1), QColor(29, 61, 102),
                 QColor(255, 255, 255));
  }
  for (const Note& note : art.notes) {
    p.setFont(Song(art.captionPixels));
    p.setPen(QColor(29, 61, 102));
    p.drawText(note.box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf16(note.text));
  }
}

Drawing Back(const ScreenArt& art) {
  return [&art](QPainter& p) { DrawScreenBack(p, art); };
}
Drawing Lettering(const ScreenArt& art) {
  return [&art](QPainter& p) { DrawScreenText(p, art); };
}

struct Picture {
  const char* file;
  QSize size;
  Drawing draw;
  bool transparent;
  Drawing lettering = nullptr;  // drawn at final size over the shrunk picture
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
    {"orvoup.bmp", {30, 26}, DrawBoardUp, false},
    {"orvodw.bmp", {30, 26}, DrawBoardDown, false},
    {"orvoyes.bmp", {30, 26}, DrawBoardRight, false},
    {"orvono.bmp", {30, 26}, DrawBoardWrong, false},
    {"orvotxup.bmp", {75, 24}, DrawTypeUp, false},
    {"orvotxdw.bmp", {75, 24}, DrawTypeDown, false},
    {"orvoover.bmp", {30, 26}, DrawBoardOver, false},
    {"kmmc_back.png", {936, 603}, Back(kChapterNormal), false, Lettering(kChapterNormal)},
    {"kmmc_back800.png", {760, 473}, Back(kChapterCompact), false, Lettering(kChapterCompact)},
    {"check_back.png", {934, 610}, Back(kArchiveNormal), false, Lettering(kArchiveNormal)},
    {"check_back800.png", {761, 479}, Back(kArchiveCompact), false, Lettering(kArchiveCompact)},
    {"eset_back.png", {360, 159}, Back(kExamSettings), false, Lettering(kExamSettings)},
};

// ---------- desktop icon ----------

// The menu's emblem on a navy tile, in a 256-unit box. Drawn without clipping,
// which the SVG writer does not keep, and in the menu's own coordinates (its
// emblem is 132 units across), so the shapes match it point for point.
constexpr int kIconBox = 256;

QPainterPath EmblemShield() {
  QPainterPath shield(QPointF(66, 26));
  shield.cubicTo(78, 34, 90, 37, 100, 38);
  shield.cubicTo(101, 78, 90, 98, 66, 110);
  shield.cubicTo(42, 98, 31, 78, 32, 38);
  shield.cubicTo(42, 37, 54, 34, 66, 26);
  shield.closeSubpath();
  return shield;
}

// At 32 pixels and below the rings would blur into a grey halo, so small icons
// show the shield alone, larger, with a bolder outline.
void DrawAppIcon(QPainter& p, bool small) {
  const QPointF centre(kIconBox / 2, kIconBox / 2);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(12, 12, 232, 232), 50, 50);
  QLinearGradient night(0, 12, 0, 244);
  night.setColorAt(0, QColor(0x0f, 0x33, 0x54));
  night.setColorAt(1, QColor(0x0a, 0x1b, 0x31));
  p.fillPath(tile, night);
  // The menu's blue light from the upper left, then a teal glow behind the emblem.
  QRadialGradient light(QPointF(60, 50), 190);
  light.setColorAt(0, QColor(0x2d, 0x7f, 0xc4, 110));
  light.setColorAt(1, QColor(0x2d, 0x7f, 0xc4, 0));
  p.fillPath(tile, light);
  QRadialGradient halo(centre, 112);
  halo.setColorAt(0.5, QColor(0x3c, 0xc9, 0xb9, 60));
  halo.setColorAt(1, QColor(0x3c, 0xc9, 0xb9, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(centre, 112, 112);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 40), 2));
  p.drawPath(tile);

  const qreal scale = small ? 2.3 : 1.62;
  p.save();
  p.translate(centre);
  p.scale(scale, scale);
  p.translate(-66, small ? -68 : -66);
  if (!small) {
    // Whole dashes all round, so no seam shows where the circle closes.
    constexpr int kDashes = 44;
    constexpr qreal kRingWidth = 4.2;
    const qreal period = 2 * std::numbers::pi * 63 / kDashes / kRingWidth;
    QPen ring(QColor(0xf6, 0xb5, 0x43, 210), kRingWidth, Qt::CustomDashLine, Qt::FlatCap);
    ring.setDashPattern({period * 0.5, period * 0.5});
    p.setPen(ring);
    p.drawEllipse(QPointF(66, 66), 63, 63);
    p.setPen(QPen(QColor(255, 255, 255, 64), 1.2));
    p.drawEllipse(QPointF(66, 66), 55, 55);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
      const qreal angle = (i * 120 - 90) * std::numbers::pi / 180;
      p.setBrush(i == 0 ? QColor(0xf6, 0xb5, 0x43) : QColor(0xbf, 0xe9, 0xff));
      p.drawEllipse(QPointF(66 + 55 * std::cos(angle), 66 + 55 * std::sin(angle)), 4, 4);
    }
  }

  const QPainterPath shield = EmblemShield();
  p.save();
  p.translate(0, 2.5);
  p.fillPath(shield, QColor(2, 10, 24, 110));
  p.restore();
  QLinearGradient body(40, 28, 96, 108);
  body.setColorAt(0, QColor(0x45, 0xd7, 0xc3));
  body.setColorAt(1, QColor(0x1b, 0x5f, 0xa8));
  p.fillPath(shield, body);
  // Left half a shade lighter, as on the menu.
  QPainterPath lit(QPointF(66, 29));
  lit.lineTo(66, 107);
  lit.cubicTo(44, 96, 34, 77, 34.5, 40);
  lit.cubicTo(44, 39, 55, 36, 66, 29);
  p.fillPath(lit, QColor(255, 255, 255, 33));
  p.setPen(QPen(QColor(255, 255, 255, 230), small ? 4 : 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shield);
  p.setPen(QPen(QColor(0xff, 0xcf, 0x5c), small ? 10 : 8.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(50, 67), QPointF(62, 79), QPointF(84, 54)}));
  p.restore();
}

bool WriteIconSvg(const QString& path) {
  QSvgGenerator svg;
  svg.setFileName(path);
  // At 96 dpi the generator's millimetres come out as 256 CSS pixels.
  svg.setResolution(96);
  svg.setSize(QSize(kIconBox, kIconBox));
  svg.setViewBox(QRect(0, 0, kIconBox, kIconBox));
  svg.setTitle(QStringLiteral("Quorvane"));
  svg.setDescription(QStringLiteral("A shield with a check mark on a navy tile"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  DrawAppIcon(painter, false);
  return painter.end();
}

// Writes <folder>/scalable/apps/quorvane.svg and <folder>/NxN/apps/quorvane.png
// for each size asked for.
int WriteIcons(const QDir& folder, const QList<int>& sizes) {
  const auto place = [&](const QString& sub) {
    folder.mkpath(sub);
    return folder.filePath(sub + QStringLiteral("/quorvane"));
  };
  const QString svg = place(QStringLiteral("scalable/apps")) + QStringLiteral(".svg");
  if (!WriteIconSvg(svg)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(svg));
    return 1;
  }
  for (const int pixels : sizes) {
    const QString png = place(QStringLiteral("%1x%1/apps").arg(pixels)) + QStringLiteral(".png");
    const qreal factor = qreal(pixels) / kIconBox;
    QImage image = Paint(QSize(pixels, pixels), [&](QPainter& p) {
      p.scale(factor, factor);
      DrawAppIcon(p, pixels <= 32);
    }, true);
    StampResolution(image);
    if (!image.save(png)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc >= 3 && std::strcmp(argv[1], "--icons") == 0;
  QList<int> sizes;
  bool sizesRead = true;
  for (int i = 3; icons && i < argc && sizesRead; ++i) sizes.append(QByteArray(argv[i]).toInt(&sizesRead));
  if (icons ? !sizesRead : argc != 2) {
    std::fprintf(stderr, "usage: picgen <folder> | picgen --icons <folder> [<pixels>...]\n");
    return 2;
  }
  // Captions need the font database; no screen is needed.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const char* target = argv[icons ? 2 : 1];
  const QDir folder(QString::fromLocal8Bit(target));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", target);
    return 1;
  }
  if (icons) return WriteIcons(folder, sizes);
  for (const Picture& picture : kPictures) {
    const QString path = folder.filePath(QString::fromLatin1(picture.file));
    QImage image = Paint(picture.size, picture.draw, picture.transparent);
    if (picture.lettering) {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::TextAntialiasing);
      picture.lettering(painter);
    }
    StampResolution(image);
    // The program's key faces are plain 24-bit Windows bitmaps.
    const bool bitmap = path.endsWith(QLatin1String(".bmp"));
    if (bitmap) image.convertTo(QImage::Format_RGB888);
    if (!image.save(path, bitmap ? "BMP" : nullptr)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
