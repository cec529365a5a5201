// Filters of data sets: text that is no filter must be refused with SqlError, and a
// filter that is read must match rows of numbers, texts and NULLs without fault.
#include <QVariantList>

#include "fuzz_support.h"
#include "store/filter_expression.h"
#include "store/sql_database.h"

namespace {

constexpr int kColumns = 8;

// Every name but "missing" reads one of the columns, chosen by its letters, so each
// operator meets each kind of value.
int ColumnOf(const QString& field) {
  if (field.compare(QLatin1String("missing"), Qt::CaseInsensitive) == 0) return -1;
  unsigned sum = 0;
  for (const QChar c : field) sum += c.toCaseFolded().unicode();
  return int(sum % kColumns);
}

const QList<QVariantList>& Rows() {
  static const QList<QVariantList> rows = {
      {QVariant(), 1, QStringLiteral("01abc"), 2.5, QString(), QByteArray("x"), qlonglong(-7), QStringLiteral("A%")},
      {0, QStringLiteral(""), QStringLiteral(" 12 "), QVariant(), 1e300, QStringLiteral("中文"), true, QVariant()},
      {QStringLiteral("*"), QStringLiteral("?")},  // shorter than the columns read
      {},
  };
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietQtMessages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    FilterExpression filter(FuzzText(data, size));
    filter.bindColumns(ColumnOf);
    for (const QVariantList& row : Rows()) filter.matchesRow(row);
  } catch (const SqlError&) {
  }
  return 0;
}
