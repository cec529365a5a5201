/*
 * Turns the argument list into a CommandLine and supplies the help and version texts. The first
 * argument is skipped. -h, -v and --bank (as a separate argument or after "=") are recognised, and
 * Qt's own options are stepped over by their span. Non-option arguments are ignored, and any other
 * argument starting with a dash ends parsing with an error that carries the usage.
 */
#include "shell/services/command_line.h"

namespace {

const QString kBankOption = QStringLiteral("--bank");

// Qt's own options, which QApplication takes out of the command line (with one dash
// or two, the value after "=" or as the next argument), and whether one takes a value.
struct QtOption {
  const char* name;
  bool takesValue;
};

// Only the names matter here: the dashes and any "=value" are stripped before comparison.
const QtOption kQtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},    {"qwindowtitle", true},  {"session", true},
    {"display", true},     {"geometry", true},           {"title", true},         {"name", true},
    {"style", true},       {"stylesheet", true},         {"visual", true},        {"ncols", true},
    {"reverse", false},    {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"cmap", false},       {"sync", false},              {"qmljsdebugger", false}, {"testability", false},
};

// How many arguments a Qt option at i spans: 0 when it is none of Qt's.
int QtOptionSpan(const QStringList& arguments, qsizetype i) {
  QString option = arguments[i];
  if (!option.startsWith(QLatin1Char('-'))) return 0;
  // Strips two leading dashes or one, so "-style" and "--style" both become "style".
  option.remove(0, option.startsWith(QLatin1String("--")) ? 2 : 1);
  const bool valueAttached = option.contains(QLatin1Char('='));
  option = option.section(QLatin1Char('='), 0, 0);
  for (const QtOption& known : kQtOptions)
    if (option == QLatin1String(known.name)) return known.takesValue && !valueAttached && i + 1 < arguments.size() ? 2 : 1;
  return 0;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
      line.help = true;
    } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
      line.version = true;
    } else if (argument == kBankOption) {
      // A missing or empty next argument is an error, and parsing stops there.
      if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
        line.error = QStringLiteral("--bank 后应给出题库文件的路径。");
        return line;
      }
      line.bank = arguments[++i];
    } else if (argument.startsWith(kBankOption + QLatin1Char('='))) {
      line.bank = argument.mid(kBankOption.size() + 1);
      // Unlike the separate form, this error does not stop the loop.
      if (line.bank.isEmpty()) line.error = QStringLiteral("--bank 后应给出题库文件的路径。");
    } else if (const int span = QtOptionSpan(arguments, i)) {
      // One less than the span, because the loop's own increment steps past the last one.
      i += span - 1;
    } else if (argument.startsWith(QLatin1Char('-'))) {
      line.error = QStringLiteral("不认识的选项“%1”。\n\n").arg(argument) + CommandLineHelp();
      return line;
    }
  }
  return line;
}

QString CommandLineHelp() {
  return QStringLiteral(
      "用法：quorvane [选项]\n"
      "安全生产考试学习与模拟考试系统。\n"
      "\n"
      "选项：\n"
      "  --bank <文件>    打开指定的题库文件，而不是程序目录或用户数据目录中的题库\n"
      "  -h, --help       显示本帮助并退出\n"
      "  -v, --version    显示版本号并退出\n"
      "  以及 Qt 自己的选项（-platform、-style、-reverse 等）\n"
      "\n"
      "日志：QT_LOGGING_RULES=\"quorvane.*.info=true\" 打开各部分的运行记录\n"
      "（quorvane.shell、quorvane.store、quorvane.exam、quorvane.upgrade）。\n");
}

// QUORVANE_VERSION has to be a string literal, since it is joined to the neighbouring literals at
// compile time.
QString VersionText() { return QStringLiteral("Quorvane " QUORVANE_VERSION "\n"); }
