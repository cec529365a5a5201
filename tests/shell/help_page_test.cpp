#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "program_files.h"

namespace {

// The help page as the build lays it beside the program.
QString HelpPage() {
  QFile page(ProgramFilesDir() + QStringLiteral("/mxhelp.htm"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(page.readAll());
}

QStringList Captures(const QString& text, const QString& pattern) {
  QStringList found;
  auto matches = QRegularExpression(pattern).globalMatch(text);
  while (matches.hasNext()) found << matches.next().captured(1);
  return found;
}

}  // namespace

TEST(HelpPageTest, EveryPictureThePageShowsLiesBesideIt) {
  const QString page = HelpPage();
  ASSERT_FALSE(page.isEmpty()) << "no mxhelp.htm in " << ProgramFilesDir().toStdString();
  const QStringList pictures = Captures(page, QStringLiteral("<img[^>]*\\ssrc=\"([^\"]+)\""));
  ASSERT_FALSE(pictures.isEmpty());
  const QDir programDir(ProgramFilesDir());
  for (const QString& picture : pictures) {
    SCOPED_TRACE(picture.toStdString());
    // Relative, so the page shows them from the build folder and the installed one alike.
    EXPECT_TRUE(QDir::isRelativePath(picture));
    EXPECT_FALSE(picture.contains(QLatin1String("..")));
    EXPECT_TRUE(QFileInfo(programDir.filePath(picture)).isFile());
    // The program's own pictures share the folder; the help's keep to their own names.
    EXPECT_TRUE(QFileInfo(picture).fileName().startsWith(QLatin1String("help_")));
  }
}

TEST(HelpPageTest, EveryLinkInThePageLeadsToASection) {
  const QString page = HelpPage();
  ASSERT_FALSE(page.isEmpty());
  const QStringList ids = Captures(page, QStringLiteral("\\sid=\"([^\"]+)\""));
  EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size()) << "an id is used twice";
  const QStringList links = Captures(page, QStringLiteral("<a[^>]*\\shref=\"([^\"]+)\""));
  ASSERT_FALSE(links.isEmpty());
  for (const QString& link : links) {
    SCOPED_TRACE(link.toStdString());
    // A self-contained page: its own sections only.
    ASSERT_TRUE(link.startsWith(QLatin1Char('#')));
    EXPECT_TRUE(ids.contains(link.mid(1)));
  }
}

TEST(HelpPageTest, ThePageNeedsNothingFromOutside) {
  const QString page = HelpPage();
  ASSERT_FALSE(page.isEmpty());
  for (const char* outside : {"<script", "http:", "https:", "<link", "@import", "url("}) {
    SCOPED_TRACE(outside);
    EXPECT_FALSE(page.contains(QLatin1String(outside), Qt::CaseInsensitive));
  }
}
