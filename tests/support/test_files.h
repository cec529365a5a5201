#pragma once

#include <QByteArray>
#include <QString>

// Writes a file whole, making its folder; false when it cannot.
bool WriteTestFile(const QString& path, const QByteArray& bytes);
// A file's bytes, empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);
