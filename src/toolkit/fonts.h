#pragma once

#include <QFont>

// The program's Song face at a pixel size. Named explicitly, so CJK text never falls
// to a Japanese variant.
QFont SongFont(int pixelSize, bool bold = false);
