#pragma once

#include <QLabel>

// A caption written top to bottom, one character a line, whose font shrinks until
// every character fits the label's height.
class VerticalLabel : public QLabel {
  Q_OBJECT

 public:
  explicit VerticalLabel(const QString& caption, QWidget* parent = nullptr);

  void setCaption(const QString& caption);
  QString caption() const { return caption_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitFont();

  QString caption_;
};
