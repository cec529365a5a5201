#include "toolkit/number_format.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

// Numbers as a person typed them: whole numbers without decimals.
QString GeneralNumber(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

bool IsGeneral(const QString& code) {
  return code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
         code == QStringLiteral("G/通用格式");
}

// positive;negative;zero;text — split where no quote, escape or bracket protects the ';'.
QStringList SplitSections(const QString& code) {
  QStringList sections{QString()};
  bool quoted = false;
  int bracket = 0;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && c == u'\\' && i + 1 < code.size()) {
      sections.last() += c;
      sections.last() += code[++i];
      continue;
    } else if (!quoted && c == u'[') {
      ++bracket;
    } else if (!quoted && c == u']' && bracket > 0) {
      --bracket;
    } else if (!quoted && bracket == 0 && c == u';') {
      sections.append(QString());
      continue;
    }
    sections.last() += c;
  }
  return sections;
}

enum class TokenKind { Literal, Code, Bracket };

struct Token {
  TokenKind kind;
  QString text;  // codes lower-cased: "yyyy", "m", "0", ".", "e+", "ampm"
};

constexpr QStringView kDateLetters = u"ymdhse";

bool StartsWithAt(const QString& code, qsizetype at, QStringView word) {
  return QStringView(code).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The section as literals, bracketed parts and codes: date letters by runs, the
// number placeholders one by one.
QList<Token> Tokenize(const QString& section) {
  QList<Token> tokens;
  auto literal = [&](const QString& text) { tokens.append({TokenKind::Literal, text}); };
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    const QChar lower = c.toLower();
    if (c == u'"') {
      const qsizetype end = section.indexOf(u'"', i + 1);
      literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
      i = end < 0 ? section.size() : end;
    } else if (c == u'\\' && i + 1 < section.size()) {
      literal(section.mid(++i, 1));
    } else if (c == u'_' && i + 1 < section.size()) {
      literal(QStringLiteral(" "));  // room as wide as the next character
      ++i;
    } else if (c == u'*' && i + 1 < section.size()) {
      ++i;  // a fill: nothing to fill in a cell of text
    } else if (c == u'[') {
      const qsizetype end = section.indexOf(u']', i + 1);
      const QString inside = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
      // [$¥-804]: a currency sign and a locale; [Red], [>100], [h]: a colour, a condition, elapsed time.
      if (inside.startsWith(u'$')) literal(inside.mid(1).section(QLatin1Char('-'), 0, 0));
      else tokens.append({TokenKind::Bracket, inside.toLower()});
      i = end < 0 ? section.size() : end;
    } else if (StartsWithAt(section, i, u"AM/PM") || StartsWithAt(section, i, u"上午/下午")) {
      tokens.append({TokenKind::Code, c == u'上' ? QStringLiteral("上午") : QStringLiteral("ampm")});
      i += 4;
    } else if (StartsWithAt(section, i, u"A/P")) {
      tokens.append({TokenKind::Code, QStringLiteral("a/p")});
      i += 2;
    } else if (lower == u'e' && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
      tokens.append({TokenKind::Code, QStringLiteral("e") + section[++i]});
    } else if (kDateLetters.contains(lower) || (lower == u'a' && StartsWithAt(section, i, u"aaa"))) {
      qsizetype end = i;
      while (end < section.size() && section[end].toLower() == lower) ++end;
      tokens.append({TokenKind::Code, section.mid(i, end - i).toLower()});
      i = end - 1;
    } else if (QStringView(u"0#?.,%@").contains(c)) {
      tokens.append({TokenKind::Code, QString(c)});
    } else {
      literal(QString(c));
    }
  }
  return tokens;
}

QChar CodeLetter(const Token& token) { return token.kind == TokenKind::Code ? token.text.front() : QChar(); }

bool IsElapsed(const Token& token) {
  static const QStringList elapsed = {QStringLiteral("h"), QStringLiteral("hh"), QStringLiteral("m"),
                                      QStringLiteral("mm"), QStringLiteral("s"), QStringLiteral("ss")};
  return token.kind == TokenKind::Bracket && elapsed.contains(token.text);
}

bool IsDateSection(const QList<Token>& tokens) {
  return std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& token) {
    const QChar letter = CodeLetter(token);
    return IsElapsed(token) || (token.kind == TokenKind::Code && token.text != QLatin1String("e+") &&
                                token.text != QLatin1String("e-") && (kDateLetters.contains(letter) || letter == u'a'));
  });
}

// ---- dates and times

QDate DateOfSerial(qint64 days, DateSystem system) {
  if (system == DateSystem::From1904) return QDate(1904, 1, 1).addDays(days);
  // The 1900 system counts a 29 February 1900 that never was (serial 60).
  return days < 60 ? QDate(1899, 12, 31).addDays(days) : QDate(1899, 12, 30).addDays(days);
}

QString Padded(qint64 number, qsizetype width) { return QStringLiteral("%1").arg(number, int(width), 10, QLatin1Char('0')); }

QString ChineseWeekday(const QDate& date) {
  static const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                    QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
  return names.value(date.dayOfWeek() - 1);
}

// An "m" is minutes right after hours or right before seconds, else the month.
bool IsMinutes(const QList<Token>& tokens, qsizetype at) {
  for (qsizetype i = at - 1; i >= 0; --i) {
    const QChar letter = CodeLetter(tokens[i]);
    if (tokens[i].kind == TokenKind::Bracket && tokens[i].text.startsWith(u'h')) return true;
    if (kDateLetters.contains(letter)) {
      if (letter == u'h') return true;
      break;
    }
  }
  for (qsizetype i = at + 1; i < tokens.size(); ++i) {
    const QChar letter = CodeLetter(tokens[i]);
    if (tokens[i].kind == TokenKind::Bracket && tokens[i].text.startsWith(u's')) return true;
    if (kDateLetters.contains(letter)) return letter == u's';
  }
  return false;
}

// Digits of a second shown after the seconds ("ss.00").
int SecondFractionDigits(const QList<Token>& tokens) {
  for (qsizetype i = 1; i + 1 < tokens.size(); ++i) {
    if (tokens[i].text != QLatin1String(".") || CodeLetter(tokens[i - 1]) != u's') continue;
    int digits = 0;
    while (i + 1 + digits < tokens.size() && tokens[i + 1 + digits].text == QLatin1String("0")) ++digits;
    return std::min(digits, 3);
  }
  return 0;
}

QString FormatDate(const QList<Token>& tokens, double serial, DateSystem system) {
  if (serial < 0 || serial > 2958465) return GeneralNumber(serial);  // before 1900 or after 9999
  const int fraction = SecondFractionDigits(tokens);
  const double unit = 1000.0 / std::pow(10.0, fraction);  // milliseconds of the last digit shown
  const qint64 totalMs = qint64(std::llround(serial * 86400000.0 / unit) * unit);
  const QDate date = DateOfSerial(totalMs / 86400000, system);
  const QTime time = QTime::fromMSecsSinceStartOfDay(int(totalMs % 86400000));
  const bool twelveHours = std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& token) {
    return token.text == QLatin1String("ampm") || token.text == QLatin1String("a/p") || token.text == QStringLiteral("上午");
  });
  QString shown;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    const qsizetype width = token.text.size();
    if (token.kind == TokenKind::Literal) {
      shown += token.text;
    } else if (token.kind == TokenKind::Bracket) {
      if (!IsElapsed(token)) continue;
      const qint64 seconds = totalMs / 1000;
      const qint64 elapsed = token.text.startsWith(u'h') ? seconds / 3600 : token.text.startsWith(u'm') ? seconds / 60 : seconds;
      shown += Padded(elapsed, width);
    } else if (token.text.startsWith(u'y') || token.text.startsWith(u'e')) {
      shown += width <= 2 && token.text.startsWith(u'y') ? Padded(date.year() % 100, 2) : QString::number(date.year());
    } else if (token.text.startsWith(u'm')) {
      if (IsMinutes(tokens, i)) shown += Padded(time.minute(), std::min<qsizetype>(width, 2));
      else if (width <= 2) shown += Padded(date.month(), width);
      else shown += QStringLiteral("%1月").arg(date.month());
    } else if (token.text.startsWith(u'd')) {
      if (width <= 2) shown += Padded(date.day(), width);
      else shown += (width == 3 ? QStringLiteral("周") : QStringLiteral("星期")) + ChineseWeekday(date);
    } else if (token.text == QLatin1String("ampm")) {
      shown += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    } else if (token.text == QLatin1String("a/p")) {
      shown += time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
    } else if (token.text.startsWith(u'a')) {
      shown += (width == 3 ? QString() : QStringLiteral("星期")) + ChineseWeekday(date);
    } else if (token.text.startsWith(u'h')) {
      const int hour = twelveHours ? (time.hour() + 11) % 12 + 1 : time.hour();
      shown += Padded(hour, std::min<qsizetype>(width, 2));
    } else if (token.text.startsWith(u's')) {
      shown += Padded(time.second(), std::min<qsizetype>(width, 2));
    } else if (token.text == QStringLiteral("上午")) {
      shown += time.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
    } else if (token.text == QLatin1String(".") && i > 0 && CodeLetter(tokens[i - 1]) == u's' && fraction > 0) {
      shown += QLatin1Char('.') + Padded(time.msec(), 3).left(fraction);
      i += fraction;
    } else {
      shown += token.text;
    }
  }
  return shown;
}

// ---- numbers

bool IsDigitPlaceholder(const Token& token) {
  return token.kind == TokenKind::Code && (token.text == u'0' || token.text == u'#' || token.text == u'?');
}

// "1234567" → "1,234,567".
QString Grouped(const QString& digits) {
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(',');
    grouped += digits[i];
  }
  return grouped;
}

// As many digits as a spreadsheet draws at most: a hostile code of a million zeros
// must not make every cell a megabyte.
constexpr int kMostDigits = 30;

// The digits of the number block: placeholders before and after the point.
struct NumberPattern {
  int integerZeros = 0;
  int decimals = 0;
  int decimalZeros = 0;
  bool point = false;
  bool grouping = false;
  int thousandsScaling = 0;
};

NumberPattern PatternOf(const QList<Token>& tokens, qsizetype first, qsizetype last) {
  NumberPattern pattern;
  for (qsizetype i = first; i <= last; ++i) {
    const QString& text = tokens[i].text;
    if (tokens[i].kind != TokenKind::Code) continue;
    if (text == u'.') pattern.point = true;
    else if (text == u',' && !pattern.point) pattern.grouping = true;
    else if (IsDigitPlaceholder(tokens[i]) && !pattern.point) pattern.integerZeros += text == u'0';
    else if (IsDigitPlaceholder(tokens[i])) {
      ++pattern.decimals;
      pattern.decimalZeros += text == u'0';
    }
  }
  for (qsizetype i = last + 1; i < tokens.size() && tokens[i].text == u','; ++i) ++pattern.thousandsScaling;
  pattern.integerZeros = std::min(pattern.integerZeros, kMostDigits);
  pattern.decimals = std::min(pattern.decimals, kMostDigits);
  pattern.decimalZeros = std::min(pattern.decimalZeros, pattern.decimals);
  pattern.thousandsScaling = std::min(pattern.thousandsScaling, 5);
  return pattern;
}

QString DigitsOf(double magnitude, const NumberPattern& pattern) {
  const QString fixed = QString::number(magnitude, 'f', pattern.decimals);
  QString whole = fixed.section(QLatin1Char('.'), 0, 0);
  QString decimals = fixed.section(QLatin1Char('.'), 1, 1);
  while (decimals.size() > pattern.decimalZeros && decimals.endsWith(u'0')) decimals.chop(1);
  if (whole == u'0' && pattern.integerZeros == 0) whole.clear();
  while (whole.size() < pattern.integerZeros) whole.prepend(QLatin1Char('0'));
  if (pattern.grouping) whole = Grouped(whole);
  return pattern.point ? whole + QLatin1Char('.') + decimals : whole;
}

QString ScientificDigits(double magnitude, const NumberPattern& mantissa, int exponentZeros, bool alwaysSign) {
  int exponent = magnitude == 0 ? 0 : int(std::floor(std::log10(magnitude)));
  double scaled = magnitude / std::pow(10.0, exponent);
  if (std::round(scaled * std::pow(10.0, mantissa.decimals)) >= 10 * std::pow(10.0, mantissa.decimals)) {
    ++exponent;
    scaled /= 10;
  }
  const QString sign = exponent < 0 ? QStringLiteral("-") : alwaysSign ? QStringLiteral("+") : QString();
  return DigitsOf(scaled, mantissa) + QLatin1Char('E') + sign + Padded(std::abs(exponent), std::max(exponentZeros, 1));
}

QString FormatNumber(const QList<Token>& tokens, double magnitude) {
  const auto firstIt = std::find_if(tokens.cbegin(), tokens.cend(), IsDigitPlaceholder);
  const auto lastIt = std::find_if(tokens.crbegin(), tokens.crend(), IsDigitPlaceholder);
  for (const Token& token : tokens)
    if (token.text == u'%') magnitude *= 100;
  if (firstIt == tokens.cend()) {
    QString literals;
    for (const Token& token : tokens)
      if (token.kind == TokenKind::Literal) literals += token.text;
    return literals;
  }
  const qsizetype first = firstIt - tokens.cbegin();
  const qsizetype last = tokens.size() - 1 - (lastIt - tokens.crbegin());
  const auto exponentAt =
      std::find_if(tokens.cbegin() + first, tokens.cbegin() + last + 1, [](const Token& token) {
        return token.text == QLatin1String("e+") || token.text == QLatin1String("e-");
      }) - tokens.cbegin();
  for (qsizetype i = first; i <= last; ++i)
    if (tokens[i].kind == TokenKind::Literal && tokens[i].text == u'/') return GeneralNumber(magnitude);  // a fraction

  QString digits;
  if (exponentAt <= last) {
    const NumberPattern mantissa = PatternOf(tokens, first, exponentAt - 1);
    const int exponentZeros = std::min<int>(
        int(std::count_if(tokens.cbegin() + exponentAt, tokens.cbegin() + last + 1, IsDigitPlaceholder)), 3);
    digits = ScientificDigits(magnitude, mantissa, exponentZeros, tokens[exponentAt].text == QLatin1String("e+"));
  } else {
    const NumberPattern pattern = PatternOf(tokens, first, last);
    digits = DigitsOf(magnitude / std::pow(1000.0, pattern.thousandsScaling), pattern);
  }
  QString shown;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    if (i == first) shown += digits;
    if ((i < first || i > last) && tokens[i].kind == TokenKind::Literal) shown += tokens[i].text;
    if ((i < first || i > last) && tokens[i].text == u'%') shown += QLatin1Char('%');
  }
  return shown;
}

}  // namespace

QString BuiltInNumberFormatCode(int id) {
  switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 52: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 53: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return {};
  }
}

QString FormatSpreadsheetNumber(double value, const QString& code, DateSystem dates) {
  if (!std::isfinite(value) || IsGeneral(code.trimmed())) return GeneralNumber(value);
  const QStringList sections = SplitSections(code);
  // The negative section draws the magnitude with its own signs; the first one draws
  // a negative number after a minus.
  const bool ownNegative = value < 0 && sections.size() >= 2;
  const QString& section = ownNegative ? sections[1] : value == 0 && sections.size() >= 3 ? sections[2] : sections[0];
  if (IsGeneral(section.trimmed())) return GeneralNumber(value);
  const QList<Token> tokens = Tokenize(section);
  if (IsDateSection(tokens)) return FormatDate(tokens, value, dates);
  if (std::any_of(tokens.cbegin(), tokens.cend(), [](const Token& token) { return token.text == u'@'; }))
    return GeneralNumber(value);
  const QString shown = FormatNumber(tokens, std::fabs(value));
  const bool minus = value < 0 && !ownNegative && shown.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return minus ? QLatin1Char('-') + shown : shown;
}
