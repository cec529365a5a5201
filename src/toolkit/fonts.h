#pragma once

#include <QFont>

class QApplication;

// The two faces of the program, named here and nowhere else. Both name their
// Simplified Chinese variants first, so that CJK text never takes Japanese glyph
// forms from a face that happens to cover it.
//
// Content (question stems, analyses, article texts, exported papers): a Song face.
QFont SongFont(int pixelSize, bool bold = false);
// The Simplified Chinese face of the Song font by its name, for documents other
// programs draw (they pick no face for Chinese of their own accord). A face of its
// own: the Noto CJK collections share one outline table, so a reader's PDF names
// their Japanese face whichever region was asked for.
QString SongChineseFace();
// Everything around it (windows, labels, buttons, dialogs): a sans face.
QFont InterfaceFont(int pixelSize, bool bold = false);

// Makes the interface face the default of every widget, dialogs of Qt's own included.
void InstallProgramFonts(QApplication& app);
