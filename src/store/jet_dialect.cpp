#include "store/jet_dialect.h"

#include <sqlcipher/sqlite3.h>

#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace {

using Rx = QRegularExpression;
constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;

QString QuoteLiteral(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// A statement cut into code and string literals (unquoted), so that nothing inside a
// literal is ever rewritten.
struct Segment {
  QString text;
  bool literal;
};

std::vector<Segment> SplitLiterals(const QString& sql) {
  std::vector<Segment> segments;
  QString code;
  qsizetype i = 0;
  while (i < sql.size()) {
    const QChar c = sql.at(i);
    if (c != QLatin1Char('\'') && c != QLatin1Char('"')) {
      code += c;
      ++i;
      continue;
    }
    segments.push_back({code, false});
    code.clear();
    QString literal;
    qsizetype j = i + 1;
    while (j < sql.size()) {
      if (sql.at(j) == c) {
        if (j + 1 < sql.size() && sql.at(j + 1) == c) {
          literal += c;
          j += 2;
          continue;
        }
        break;
      }
      literal += sql.at(j++);
    }
    segments.push_back({literal, true});
    i = j + 1;
  }
  segments.push_back({code, false});
  return segments;
}

struct Rewrite {
  Rx pattern;
  QString replacement;
};

QString Apply(QString code, const std::vector<Rewrite>& rewrites) {
  for (const Rewrite& r : rewrites) code.replace(r.pattern, r.replacement);
  return code;
}

QString TranslateCode(const QString& code, bool createTable) {
  static const std::vector<Rewrite> statementRewrites = {
      {Rx(QStringLiteral("\\bdelete\\s+\\*\\s+from\\b"), kCi), QStringLiteral("delete from")},
      {Rx(QStringLiteral("\\bleft\\s*\\("), kCi), QStringLiteral("jet_left(")},
      {Rx(QStringLiteral("\\bright\\s*\\("), kCi), QStringLiteral("jet_right(")},
      {Rx(QStringLiteral("\\blen\\s*\\("), kCi), QStringLiteral("jet_len(")},
      {Rx(QStringLiteral("\\bcint\\s*\\("), kCi), QStringLiteral("jet_cint(")},
  };
  // Column types, so that text compares without letter case.
  static const std::vector<Rewrite> typeRewrites = {
      {Rx(QStringLiteral("\\bmemo\\b"), kCi), QStringLiteral("TEXT")},
      {Rx(QStringLiteral("\\bimage\\b"), kCi), QStringLiteral("BLOB")},
      {Rx(QStringLiteral("\\btext\\b(\\s*\\(\\s*\\d+\\s*\\))?(?!\\s+collate)"), kCi), QStringLiteral("TEXT\\1 COLLATE NOCASE")},
  };
  const QString rewritten = Apply(code, statementRewrites);
  return createTable ? Apply(rewritten, typeRewrites) : rewritten;
}

}  // namespace

TranslatedSql TranslateJetSql(const QString& statement,
                              const std::function<QString(const QString&)>& schemaForFile) {
  static const Rx createTableRx(QStringLiteral("^\\s*create\\s+table\\b"), kCi);
  // "from t in '<file>'": the table is read from an attached schema; the file name
  // leaves the text.
  static const Rx inClauseRx(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+in\\s*$"), kCi);
  const bool createTable = createTableRx.match(statement).hasMatch();
  TranslatedSql result;
  const std::vector<Segment> segments = SplitLiterals(statement);
  for (size_t k = 0; k < segments.size(); ++k) {
    if (segments[k].literal) {
      result.sql += QuoteLiteral(segments[k].text);
      continue;
    }
    QString code = segments[k].text;
    const auto in = inClauseRx.match(code);
    if (in.hasMatch() && k + 1 < segments.size()) {
      const QString path = segments[++k].text;
      const QString schema = schemaForFile ? schemaForFile(path) : QStringLiteral("qv_in%1").arg(result.attachments.size());
      result.attachments.append({path, schema});
      code = code.left(in.capturedStart()) + QStringLiteral("from %1.%2").arg(schema, in.captured(1));
    }
    result.sql += TranslateCode(code, createTable);
  }
  return result;
}

namespace {

struct LikeTokenData {
  enum Kind { Star, AnyChar, Digit, Class, Literal } kind;
  QChar ch;
  bool negated = false;
  QVector<QPair<QChar, QChar>> ranges;
};

QChar Fold(QChar c) { return c.toCaseFolded(); }

using LikeToken = LikeTokenData;

QVector<LikeToken> ParseLikePattern(const QString& pattern) {
  QVector<LikeToken> tokens;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('*')) {
      tokens.append(LikeToken{LikeToken::Star, {}});
    } else if (c == QLatin1Char('?')) {
      tokens.append(LikeToken{LikeToken::AnyChar, {}});
    } else if (c == QLatin1Char('#')) {
      tokens.append(LikeToken{LikeToken::Digit, {}});
    } else if (c == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), i + 2) > i) {
      const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 2);
      LikeToken token{LikeToken::Class, {}};
      qsizetype k = i + 1;
      if (pattern.at(k) == QLatin1Char('!')) {
        token.negated = true;
        ++k;
      }
      for (; k < close; ++k) {
        if (k + 2 < close && pattern.at(k + 1) == QLatin1Char('-')) {
          token.ranges.append({Fold(pattern.at(k)), Fold(pattern.at(k + 2))});
          k += 2;
        } else {
          token.ranges.append({Fold(pattern.at(k)), Fold(pattern.at(k))});
        }
      }
      tokens.append(token);
      i = close;
    } else {
      tokens.append(LikeToken{LikeToken::Literal, Fold(c)});
    }
  }
  return tokens;
}

bool TokenMatches(const LikeToken& token, QChar c) {
  switch (token.kind) {
    case LikeToken::AnyChar:
      return true;
    case LikeToken::Digit:
      return c.isDigit();
    case LikeToken::Literal:
      return Fold(c) == token.ch;
    case LikeToken::Class: {
      const QChar f = Fold(c);
      bool inside = false;
      for (const auto& [lo, hi] : token.ranges) inside = inside || (f >= lo && f <= hi);
      return inside != token.negated;
    }
    case LikeToken::Star:
      break;
  }
  return false;
}

QString TextArg(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

// Codes and ids are ASCII: their characters are their bytes, with no conversion.
bool IsAscii(sqlite3_value* v, const unsigned char** text, int* bytes) {
  *text = sqlite3_value_text(v);
  *bytes = sqlite3_value_bytes(v);
  for (int i = 0; i < *bytes; ++i)
    if ((*text)[i] >= 0x80) return false;
  return true;
}

void SqlLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const int count = std::max(0, sqlite3_value_int(argv[1]));
  const unsigned char* text = nullptr;
  int bytes = 0;
  if (IsAscii(argv[0], &text, &bytes))
    return sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), std::min(count, bytes), SQLITE_TRANSIENT);
  ResultText(ctx, TextArg(argv[0]).left(count));
}

void SqlRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  ResultText(ctx, TextArg(argv[0]).right(std::max(0, sqlite3_value_int(argv[1]))));
}

void SqlLen(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, TextArg(argv[0]).size());
}

// Converts to a 16-bit integer, rounding halves to even; text that is no number is an error.
void SqlCint(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  bool ok = false;
  const double value = TextArg(argv[0]).trimmed().toDouble(&ok);
  if (!ok) return sqlite3_result_error(ctx, "Data type mismatch in criteria expression.", -1);
  const double rounded = std::nearbyint(value);
  if (rounded < -32768 || rounded > 32767) return sqlite3_result_error(ctx, "Overflow", -1);
  sqlite3_result_int(ctx, static_cast<int>(rounded));
}

void SqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(2, argv)) return sqlite3_result_null(ctx);
  Q_UNUSED(argc);
  // like(pattern, text): the engine passes the pattern first.
  sqlite3_result_int(ctx, JetLikeMatch(TextArg(argv[0]), TextArg(argv[1])) ? 1 : 0);
}

}  // namespace

struct JetLikePattern::Token : LikeTokenData {};

JetLikePattern::JetLikePattern(const QString& pattern) : tokens_(std::make_unique<QVector<Token>>()) {
  for (const LikeTokenData& t : ParseLikePattern(pattern)) tokens_->append(Token{t});
}
JetLikePattern::~JetLikePattern() = default;
JetLikePattern::JetLikePattern(JetLikePattern&&) noexcept = default;

namespace {

template <typename Tokens>
bool MatchTokens(const Tokens& tokens, const QString& text);

}  // namespace

bool JetLikePattern::matches(const QString& text) const { return MatchTokens(*tokens_, text); }

bool JetLikeMatch(const QString& pattern, const QString& text) { return JetLikePattern(pattern).matches(text); }

namespace {

template <typename Tokens>
bool MatchTokens(const Tokens& tokens, const QString& text) {
  qsizetype t = 0, s = 0, starToken = -1, starText = 0;
  while (s < text.size()) {
    if (t < tokens.size() && tokens[t].kind == LikeToken::Star) {
      starToken = t++;
      starText = s;
    } else if (t < tokens.size() && TokenMatches(tokens[t], text.at(s))) {
      ++t;
      ++s;
    } else if (starToken >= 0) {
      t = starToken + 1;
      s = ++starText;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == LikeToken::Star) ++t;
  return t == tokens.size();
}

}  // namespace

void RegisterJetFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function_v2(db, "jet_left", 2, flags, nullptr, SqlLeft, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "jet_right", 2, flags, nullptr, SqlRight, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "jet_len", 1, flags, nullptr, SqlLen, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "jet_cint", 1, flags, nullptr, SqlCint, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 2, flags, nullptr, SqlLike, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "like", 3, flags, nullptr, SqlLike, nullptr, nullptr, nullptr);
}
