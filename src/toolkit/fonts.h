#pragma once

#include <QFont>

class QApplication;

// The two faces of the program, named here and nowhere else. Both name their
// Simplified Chinese variants first, so that CJK text never takes Japanese glyph
// forms from a face that happens to cover it.
//
// Content (question stems, analyses, article texts, exported papers): a Song face.
QFont SongFont(int pixelSize, bool bold = false);
// Everything around it (windows, labels, buttons, dialogs): a sans face.
QFont InterfaceFont(int pixelSize, bool bold = false);

// Makes the interface face the default of every widget, dialogs of Qt's own included.
void InstallProgramFonts(QApplication& app);
