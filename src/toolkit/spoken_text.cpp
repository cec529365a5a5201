#include "toolkit/spoken_text.h"

#include <QLCDNumber>
#include <QLabel>

namespace {

QString SpokenName(const QString& caption, const QString& value) {
  if (caption.isEmpty() || value.isEmpty()) return caption + value;
  return caption + QStringLiteral("：") + value;
}

}  // namespace

void ShowSpokenText(QLabel* label, const QString& text, const QString& caption) {
  label->setText(text);
  label->setAccessibleName(SpokenName(caption, text));
}

void ShowSpokenCount(QLCDNumber* counter, int value, const QString& caption) {
  counter->display(value);
  counter->setAccessibleName(SpokenName(caption, QString::number(value)));
}
