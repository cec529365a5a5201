#include "toolkit/screen_fit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The window manager's frame is not known before a window was first shown; this
// allows for a title bar and thin borders.
const QSize kFrameAllowance(8, 34);

int Scaled(int value, double factor) { return int(std::lround(value * factor)); }
int ScaledDown(int value, double factor) { return int(std::floor(value * factor)); }

bool ManagedBy(const QLayout* layout, const QWidget* widget) {
  if (!layout) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget || ManagedBy(item->layout(), widget)) return true;
  }
  return false;
}

QFont ScaledFont(QFont font, double factor) {
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * factor);
  else if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, Scaled(font.pixelSize(), factor)));
  return font;
}

// Sizes written in a control's own style sheet ("font-size: 17px") win over its font.
QString ScaledStyleSheet(const QString& sheet, double factor) {
  static const QRegularExpression pixels(QStringLiteral("(font-size:\\s*)(\\d+)px"));
  QString scaled;
  qsizetype last = 0;
  for (auto it = pixels.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    scaled += sheet.mid(last, m.capturedStart() - last) + m.captured(1) +
              QString::number(std::max(1, Scaled(m.captured(2).toInt(), factor))) + QStringLiteral("px");
    last = m.capturedEnd();
  }
  return scaled + sheet.mid(last);
}

// Every control's font as it is now, then each one set scaled: fonts reach controls
// from their parents, from style sheets and from the application, and each must
// shrink exactly once.
void ScaleFonts(QWidget* window, double factor) {
  QList<QWidget*> widgets{window};
  for (QWidget* child : window->findChildren<QWidget*>())
    if (!child->isWindow()) widgets.append(child);
  QList<QFont> fonts;
  for (const QWidget* widget : widgets) fonts.append(widget->font());
  for (qsizetype i = 0; i < widgets.size(); ++i) {
    widgets[i]->setFont(ScaledFont(fonts[i], factor));
    if (!widgets[i]->styleSheet().isEmpty())
      widgets[i]->setStyleSheet(ScaledStyleSheet(widgets[i]->styleSheet(), factor));
  }
}

QSize ScaledLimit(const QSize& limit, double factor, int (*scale)(int, double)) {
  return {limit.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scale(limit.width(), factor),
          limit.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scale(limit.height(), factor)};
}

// Limits always shrink (a layout honours them); the box itself only where no layout
// places the widget. A window is rounded down, so that it stays within the screen.
enum class Box { Window, Placed, Laid };

void ScaleBox(QWidget* widget, double factor, Box box) {
  const QRect r = widget->geometry();
  const auto scale = box == Box::Window ? &ScaledDown : &Scaled;
  widget->setMinimumSize(ScaledLimit(widget->minimumSize(), factor, scale));
  widget->setMaximumSize(ScaledLimit(widget->maximumSize(), factor, scale));
  const QSize size(scale(r.width(), factor), scale(r.height(), factor));
  if (box == Box::Placed)
    widget->setGeometry(QRect(QPoint(Scaled(r.x(), factor), Scaled(r.y(), factor)), size));
  else if (box == Box::Window)
    widget->resize(size);
}

void ScaleChildren(QWidget* parent, double factor) {
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (!child || child->isWindow()) continue;
    if (ManagedBy(parent->layout(), child)) {
      ScaleBox(child, factor, Box::Laid);
    } else {
      ScaleBox(child, factor, Box::Placed);
      // Text does not shrink quite in step with its font: a one-line label keeps room
      // for its whole text when a few pixels give it.
      const auto* label = qobject_cast<QLabel*>(child);
      const int needed = label && !label->wordWrap() ? label->sizeHint().width() : 0;
      if (needed > child->width() && needed <= child->width() + std::max(4, child->width() / 10))
        child->resize(needed, child->height());
    }
    ScaleChildren(child, factor);
  }
}

QScreen* ScreenOf(const QWidget* window) {
  if (const QWidget* owner = window->parentWidget())
    if (QScreen* screen = owner->window()->screen()) return screen;
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

QSize FrameOf(const QWidget* window) {
  if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
  const QSize known = window->frameGeometry().size() - window->geometry().size();
  return known.isEmpty() ? kFrameAllowance : known;
}

}  // namespace

double FitScale(const QSize& window, const QSize& frame, const QSize& available) {
  const double sx = double(available.width()) / (window.width() + frame.width());
  const double sy = double(available.height()) / (window.height() + frame.height());
  return std::min({1.0, sx, sy});
}

void ScaleWidgetTree(QWidget* window, double factor) {
  ScaleFonts(window, factor);
  ScaleBox(window, factor, Box::Window);
  ScaleChildren(window, factor);
}

void FitWindowToScreen(QWidget* window) {
  const QScreen* screen = ScreenOf(window);
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  // A second pass when the real frame turned out larger than allowed for.
  for (int pass = 0; pass < 2; ++pass) {
    const double factor = FitScale(window->size(), FrameOf(window), available.size());
    if (factor >= 1.0) break;
    ScaleWidgetTree(window, factor);
  }

  const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  QRect placed(QPoint(0, 0), window->size() + FrameOf(window));
  placed.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : available.center());
  window->move(placed.topLeft());
  // Moved fully inside, by what the window manager really puts around it.
  const QRect frame = window->frameGeometry();
  QPoint shift(std::min(0, available.right() - frame.right()), std::min(0, available.bottom() - frame.bottom()));
  shift.rx() = std::max(shift.x(), available.left() - frame.left());
  shift.ry() = std::max(shift.y(), available.top() - frame.top());
  window->move(window->pos() + shift);
}
