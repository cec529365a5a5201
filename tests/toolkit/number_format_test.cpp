#include "toolkit/number_format.h"

#include <gtest/gtest.h>

namespace {

struct Shown {
  double value;
  QString code;
  const char* expected;
};

}  // namespace

// As LibreOffice Calc and Excel show the cell (serial 44440 is 2021-09-01).
TEST(SpreadsheetNumberFormat, ShowsNumbersAsTheSpreadsheetDoes) {
  const Shown cases[] = {
      {44440, QStringLiteral("General"), "44440"},
      {0.1 + 0.2, QString(), "0.3"},
      {12345.678, QStringLiteral("G/通用格式"), "12345.678"},
      {1500, BuiltInNumberFormatCode(3), "1,500"},
      {1234567.891, BuiltInNumberFormatCode(4), "1,234,567.89"},
      {-1500, QStringLiteral("#,##0;(#,##0)"), "(1,500)"},
      {-5, QStringLiteral("0"), "-5"},
      {-0.004, QStringLiteral("0.00"), "0.00"},
      {0, QStringLiteral("0.00;-0.00;\"—\""), "—"},
      {3.14159, BuiltInNumberFormatCode(2), "3.14"},
      {2, QStringLiteral("0.0"), "2.0"},
      {0.5, QStringLiteral("#.00"), ".50"},
      {2.5, QStringLiteral("0.##"), "2.5"},
      {0.5, BuiltInNumberFormatCode(9), "50%"},
      {0.125, BuiltInNumberFormatCode(10), "12.50%"},
      {0.6, QStringLiteral("0%"), "60%"},
      {12345, BuiltInNumberFormatCode(11), "1.23E+04"},
      {0.00012, QStringLiteral("0.0E+00"), "1.2E-04"},
      {1500, QStringLiteral("[$¥-804]#,##0.00"), "¥1,500.00"},
      {1500, QStringLiteral("#,##0.00\\ \"元\""), "1,500.00 元"},
      {85, QStringLiteral("0.0\"分\""), "85.0分"},
      {1.5, QStringLiteral("[Red]0.00"), "1.50"},
      {1234567, QStringLiteral("#,##0,"), "1,235"},
      {7, QStringLiteral("000"), "007"},
      {42, QStringLiteral("@"), "42"},
      {0.75, QStringLiteral("# ?/?"), "0.75"},
  };
  for (const Shown& c : cases)
    EXPECT_EQ(FormatSpreadsheetNumber(c.value, c.code), QString::fromUtf8(c.expected)) << qPrintable(c.code) << " " << c.value;
}

TEST(SpreadsheetNumberFormat, ShowsDatesAndTimesAsTheSpreadsheetDoes) {
  const Shown cases[] = {
      {44440, QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), "2021年9月1日"},
      {44440, QStringLiteral("[$-804]yyyy\"年\"m\"月\"d\"日\";@"), "2021年9月1日"},
      {44440, QStringLiteral("YYYY\"年\"M\"月\"D\"日\""), "2021年9月1日"},
      {44440, BuiltInNumberFormatCode(14), "2021/9/1"},
      {44440, BuiltInNumberFormatCode(31), "2021年9月1日"},
      {44440, QStringLiteral("YYYY-MM-DD"), "2021-09-01"},
      {44440, QStringLiteral("mm-dd-yy"), "09-01-21"},
      {44440, QStringLiteral("yyyy/m/d aaaa"), "2021/9/1 星期三"},
      {44440, QStringLiteral("m\"月\"d\"日\" ddd"), "9月1日 周三"},
      {44440.75, QStringLiteral("yyyy/m/d h:mm"), "2021/9/1 18:00"},
      {0.75, BuiltInNumberFormatCode(20), "18:00"},
      {0.5 + 30.0 / 86400, BuiltInNumberFormatCode(21), "12:00:30"},
      {0.75, BuiltInNumberFormatCode(18), "6:00 PM"},
      {0.25, BuiltInNumberFormatCode(34), "上午6时00分"},
      {1.25, BuiltInNumberFormatCode(46), "30:00:00"},
      {(5 * 60 + 7.25) / 86400, BuiltInNumberFormatCode(47), "05:07.3"},
      {(86399 + 0.4) / 86400, QStringLiteral("hh:mm:ss"), "23:59:59"},
      {59, QStringLiteral("yyyy-mm-dd"), "1900-02-28"},
      {61, QStringLiteral("yyyy-mm-dd"), "1900-03-01"},
      {-1, QStringLiteral("yyyy-mm-dd"), "-1"},
  };
  for (const Shown& c : cases)
    EXPECT_EQ(FormatSpreadsheetNumber(c.value, c.code), QString::fromUtf8(c.expected)) << qPrintable(c.code) << " " << c.value;
  EXPECT_EQ(FormatSpreadsheetNumber(42979, QStringLiteral("yyyy-mm-dd"), DateSystem::From1904), QStringLiteral("2021-09-02"));
}

// A workbook is a file from outside: no code makes a cell longer than a spreadsheet would.
TEST(SpreadsheetNumberFormat, AHostileCodeGivesACellOfReasonableLength) {
  const QString zeros(1000000, QLatin1Char('0'));
  for (const QString& code : {zeros, QStringLiteral("0.") + zeros, QStringLiteral("0E+") + zeros,
                              QStringLiteral("0") + QString(100000, QLatin1Char(',')), QString(100000, QLatin1Char('y'))})
    EXPECT_LT(FormatSpreadsheetNumber(1234.5, code).size(), 80) << code.left(10).toStdString();
}
