#include "toolkit/fonts.h"

#include <QStringList>

QFont SongFont(int pixelSize, bool bold) {
  QFont font;
  const QStringList families = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Noto Sans CJK SC")};
  font.setFamilies(families);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
