#pragma once

#include <QString>

// The repository's folder, found by walking up from the test program.
QString SourceTreeDir();
// Copies the repository's pictures into a program folder, as the build lays them.
void InstallPictures(const QString& programDir);
