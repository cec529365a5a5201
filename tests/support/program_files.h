#pragma once

#include <QString>

// The folder of the program under test, with its assets (pic/, htm/, the help page)
// laid beside it by the build.
QString ProgramFilesDir();
// The menu scene the build lays beside the program.
QString ProgramMenuFile();
// Bank sources the tests build from, copied into the build folder (testdata/bank,
// testdata/upgrades), so a copied build folder runs its tests anywhere.
QString TestDataDir();
// Copies the program's pictures into a program folder, as the build lays them.
void InstallPictures(const QString& programDir);
