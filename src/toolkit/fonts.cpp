#include "toolkit/fonts.h"

#include <QApplication>
#include <QStringList>

namespace {

constexpr int kDefaultInterfacePixels = 14;

QFont FontOf(const QStringList& families, int pixelSize, bool bold) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

QFont SongFont(int pixelSize, bool bold) {
  return FontOf({SongChineseFace(), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")},
                pixelSize, bold);
}

QString SongChineseFace() { return QStringLiteral("AR PL UMing CN"); }

QFont InterfaceFont(int pixelSize, bool bold) {
  return FontOf({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")}, pixelSize, bold);
}

void InstallProgramFonts(QApplication&) { QApplication::setFont(InterfaceFont(kDefaultInterfacePixels)); }
