#include "toolkit/vertical_label.h"

#include <QFontMetrics>

#include "toolkit/fonts.h"

namespace {
constexpr int kDesignPixels = 13;
constexpr int kSmallestPixels = 7;
}  // namespace

VerticalLabel::VerticalLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFixedWidth(24);
  // A palette, not a style sheet: a style sheet would put its own font back.
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(29, 61, 102));
  setPalette(palette);
  setCaption(caption);
}

void VerticalLabel::setCaption(const QString& caption) {
  caption_ = caption;
  setText(caption.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')));
  setAccessibleName(caption);
  fitFont();
}

void VerticalLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  fitFont();
}

// Measured on the text itself, so that the face its Chinese characters come from
// decides the line height.
void VerticalLabel::fitFont() {
  // The Song face: its tight lines let four characters stand in a short column.
  QFont f = SongFont(kDesignPixels, true);
  for (int pixels = kDesignPixels; pixels > kSmallestPixels; --pixels) {
    f.setPixelSize(pixels);
    if (height() <= 0 || QFontMetrics(f).boundingRect(QRect(0, 0, width(), 10000), Qt::AlignCenter, text()).height() <=
                             height())
      break;
  }
  setFont(f);
}
