#include "toolkit/vertical_label.h"

#include <QFontMetrics>

VerticalLabel::VerticalLabel(const QString& caption, QWidget* parent)
    : QLabel(parent), designPixels_(std::max(QFontInfo(font()).pixelSize(), 8)) {
  setAlignment(Qt::AlignCenter);
  setFixedWidth(24);
  setStyleSheet(QStringLiteral("color: #1d3d66;"));
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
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

void VerticalLabel::fitFont() {
  const int lines = std::max<int>(1, caption_.size());
  QFont f = font();
  for (int pixels = designPixels_; pixels >= 7; --pixels) {
    f.setPixelSize(pixels);
    if (QFontMetrics(f).lineSpacing() * lines <= height() || height() <= 0) break;
  }
  setFont(f);
}
