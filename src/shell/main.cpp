#include <QApplication>
#include <cstdio>

#include "shell/app_state.h"
#include "store/data_module.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  TDM1 dm;
  if (!dm.connected()) {
    std::fprintf(stderr, "无法连接数据库！\n");
    return 1;
  }
  const auto count = [&](const char* table) {
    return dm.ADOCn1.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt();
  };
  std::printf("Quorvane bank %s%s\n", qPrintable(AppState::programDir), qPrintable(BankRelativePath()));
  std::printf("chapters %d, questions %d, regulations %d, articles %d, log days %d\n", count("tab_kmmc"),
              count("tab_answ"), count("tab_fgmc"), count("tab_rule"), count("tab_rz"));
  return 0;
}
