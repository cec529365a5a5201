#pragma once

#include <QLabel>

// A one-line label that ends a text too long for it with "…" instead of cutting it
// mid-character; text() keeps the whole text, and the tooltip shows it.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  void setWholeText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
