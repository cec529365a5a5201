/*
 * Drives ParseCommandLine through a table of argument lists, each compared for the help and
 * version flags, the bank path and whether an error was set. The Qt rows show that Qt's own
 * options are passed over together with their values. In "-style --bank", "--bank" is taken as the
 * style, so no bank is read. Likewise "-qwindowtitle" swallows the "-v" after it. Last, it checks
 * the wording of an unknown-option error and that the usage text follows it.
 */
#include <gtest/gtest.h>

#include "shell/services/command_line.h"

TEST(CommandLineTest, ReadsItsOwnOptionsAndLeavesTheRestToQt) {
  const struct {
    QStringList arguments;
    bool help, version;
    const char* bank;
    bool error;
  } cases[] = {
      {{}, false, false, "", false},
      {{"-h"}, true, false, "", false},
      {{"--help"}, true, false, "", false},
      {{"-v"}, false, true, "", false},
      {{"--version"}, false, true, "", false},
      {{"--bank", "/tmp/a b.mdb"}, false, false, "/tmp/a b.mdb", false},
      {{"--bank=/tmp/c.mdb"}, false, false, "/tmp/c.mdb", false},
      {{"--bank"}, false, false, "", true},
      {{"--bank="}, false, false, "", true},
      {{"-platform", "offscreen", "--bank", "x.mdb"}, false, false, "x.mdb", false},
      // Qt's own options in each of their forms; a value never reads as an option.
      {{"--platform=offscreen", "-style", "--bank", "-reverse"}, false, false, "", false},
      {{"-reverse", "-qwindowtitle", "-v"}, false, false, "", false},
      {{"--style", "fusion", "-h"}, true, false, "", false},
      // Anything else is refused.
      {{"--nosuch"}, false, false, "", true},
      {{"-x"}, false, false, "", true},
      {{"--bank", "a.mdb", "--verbose"}, false, false, "a.mdb", true},
      {{"--help=yes"}, false, false, "", true},
  };
  for (const auto& c : cases) {
    // The first element stands for the program's own name, as in QCoreApplication::arguments().
    const CommandLine line = ParseCommandLine(QStringList{QStringLiteral("quorvane")} + c.arguments);
    const QString name = c.arguments.join(QLatin1Char(' '));
    EXPECT_EQ(line.help, c.help) << qPrintable(name);
    EXPECT_EQ(line.version, c.version) << qPrintable(name);
    EXPECT_EQ(line.bank, QString::fromUtf8(c.bank)) << qPrintable(name);
    // Only the presence of an error is compared here: "--bank a.mdb --verbose" both sets the bank
    // and reports the unknown option.
    EXPECT_EQ(!line.error.isEmpty(), c.error) << qPrintable(name);
  }
  const CommandLine unknown = ParseCommandLine({QStringLiteral("quorvane"), QStringLiteral("--nosuch")});
  // The exact wording is checked once, for the unknown option.
  EXPECT_TRUE(unknown.error.startsWith(QStringLiteral("不认识的选项“--nosuch”。")));
  EXPECT_TRUE(unknown.error.endsWith(CommandLineHelp())) << "the usage comes with it";
  EXPECT_TRUE(CommandLineHelp().contains(QStringLiteral("--bank")));
  EXPECT_TRUE(VersionText().startsWith(QStringLiteral("Quorvane ")));
}
