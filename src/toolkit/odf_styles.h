#pragma once

#include <QString>

// Qt's ODF writer names only a Western face, no language and no styles part, and writes
// every paragraph as a plain one: a reader then draws the Chinese in whatever Asian face
// it picks (often a Japanese one). This gives such a document (a file Qt wrote) a styles
// part whose default paragraph style carries asianFace and the language zh-CN, and makes
// its first paragraph, the title, a level-1 heading. False when the file cannot be
// rewritten; the document is then left as Qt wrote it.
bool SetChineseOdfStyles(const QString& path, const QString& asianFace);
