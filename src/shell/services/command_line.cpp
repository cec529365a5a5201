#include "shell/services/command_line.h"

namespace {

const QString kBankOption = QStringLiteral("--bank");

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
      if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
        line.error = QStringLiteral("--bank 后应给出题库文件的路径。");
        return line;
      }
      line.bank = arguments[++i];
    } else if (argument.startsWith(kBankOption + QLatin1Char('='))) {
      line.bank = argument.mid(kBankOption.size() + 1);
      if (line.bank.isEmpty()) line.error = QStringLiteral("--bank 后应给出题库文件的路径。");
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
      "\n"
      "日志：QT_LOGGING_RULES=\"quorvane.*.info=true\" 打开各部分的运行记录\n"
      "（quorvane.shell、quorvane.store、quorvane.exam、quorvane.upgrade）。\n");
}

QString VersionText() { return QStringLiteral("Quorvane " QUORVANE_VERSION "\n"); }
