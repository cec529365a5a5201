#pragma once

#include <QString>

// How a spreadsheet shows a number: the cell's number format (a built-in one by its
// id, or a custom code from the workbook's styles) applied to the stored value, so
// that what a learner typed as 2021年9月1日, 50% or 1,500 reads the same once imported.

// Where a workbook counts its date serials from (workbookPr date1904).
enum class DateSystem { From1900, From1904 };

// The code of a built-in number format, zh-CN where the standard leaves it to the
// locale (14 is yyyy/m/d); empty for General and for ids the standard does not fix.
QString BuiltInNumberFormatCode(int id);

// The value as a cell of that format code shows it. General (or an empty code) and
// what this does not draw (fractions) give the number as typed.
QString FormatSpreadsheetNumber(double value, const QString& code, DateSystem dates = DateSystem::From1900);
