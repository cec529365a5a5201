// bankbuilder: makes bank and upgrade files from the source kept in the repository,
// and synthetic banks of any size for tests and benchmarks.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "bank_source.h"
#include "bank_writer.h"
#include "store/bank.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Builds Quorvane bank files."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("build <source-dir> <out> | synthetic <out>"));
  parser.addOption({QStringLiteral("plain"), QStringLiteral("Write the file without a key (upgrade files).")});
  parser.addOption({QStringLiteral("questions"), QStringLiteral("Synthetic: questions."), QStringLiteral("n"), QStringLiteral("1000")});
  parser.addOption({QStringLiteral("chapters"), QStringLiteral("Synthetic: chapters."), QStringLiteral("n"), QStringLiteral("100")});
  parser.addOption({QStringLiteral("articles"), QStringLiteral("Synthetic: articles."), QStringLiteral("n"), QStringLiteral("500")});
  parser.addOption({QStringLiteral("upgrade"), QStringLiteral("Synthetic: an upgrade file for a synthetic bank.")});
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  const QByteArray key = parser.isSet(QStringLiteral("plain")) ? QByteArray() : BankKey();

  try {
    if (args.size() == 3 && args[0] == QLatin1String("build")) {
      if (QFileInfo::exists(args[2])) {
        std::printf("%s exists; left as it is (it may hold a learner's progress).\n", qPrintable(args[2]));
        return 0;
      }
      BuildBankFromSource(args[1], args[2], key);
    } else if (args.size() == 2 && args[0] == QLatin1String("synthetic")) {
      if (QFileInfo::exists(args[1])) {
        std::fprintf(stderr, "%s exists; choose another name.\n", qPrintable(args[1]));
        return 1;
      }
      BuildSyntheticBank(args[1], key,
                         {parser.value(QStringLiteral("questions")).toInt(), parser.value(QStringLiteral("chapters")).toInt(),
                          parser.value(QStringLiteral("articles")).toInt(), parser.isSet(QStringLiteral("upgrade"))});
    } else {
      parser.showHelp(2);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bankbuilder: %s\n", e.what());
    return 1;
  }
  std::printf("wrote %s\n", qPrintable(args.last()));
  return 0;
}
