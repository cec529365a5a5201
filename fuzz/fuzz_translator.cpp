// Statements of the bank's dialect come from upgrade files as well as from the
// program; the translation must take any text. The first line is also tried as a
// "like" pattern against the rest.
#include "fuzz_support.h"
#include "store/jet_dialect.h"
#include "store/sql_database.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString statement = FuzzText(data, size);
  try {
    const TranslatedSql numbered = TranslateJetSql(statement);
    const TranslatedSql named =
        TranslateJetSql(statement, [](const QString& path) { return QStringLiteral("up%1").arg(path.size()); });
    if (numbered.attachments.size() != named.attachments.size())
      FuzzFail("the attached files depend on how schemas are named");
  } catch (const SqlError&) {
  }
  const qsizetype newline = statement.indexOf(QLatin1Char('\n'));
  const QString pattern = newline < 0 ? statement : statement.left(newline);
  const QString text = newline < 0 ? statement : statement.mid(newline + 1);
  if (JetLikeMatch(pattern, text) != JetLikePattern(pattern).matches(text))
    FuzzFail("a compiled pattern matches otherwise than a one-off match");
  return 0;
}
