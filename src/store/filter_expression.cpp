#include "store/filter_expression.h"

#include <optional>
#include <vector>

#include "store/jet_dialect.h"
#include "store/sql_database.h"

struct FilterExpression::Node {
  enum Kind { Or, And, Not, Compare, Like, IsNull, IsNotNull, Field, Constant } kind;
  // Comparisons in the order of their spelling below; read once per row.
  enum Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual } op = Equal;
  QVariant value;  // field name or constant
  std::vector<std::unique_ptr<Node>> children;
  int column = -1;                        // bound field
  std::shared_ptr<JetLikePattern> like;   // compiled constant pattern
};

namespace {

using Node = FilterExpression::Node;
using Tri = std::optional<bool>;

struct Token {
  enum Kind { Word, Number, Text, Symbol, End } kind;
  QString text;
};

std::vector<Token> Tokenize(const QString& s) {
  std::vector<Token> tokens;
  qsizetype i = 0;
  while (i < s.size()) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      ++i;
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString text;
      qsizetype j = i + 1;
      for (; j < s.size(); ++j) {
        if (s.at(j) == c) {
          if (j + 1 < s.size() && s.at(j + 1) == c) {
            text += c;
            ++j;
            continue;
          }
          break;
        }
        text += s.at(j);
      }
      if (j >= s.size()) throw SqlError(QStringLiteral("unterminated text in filter: %1").arg(s));
      tokens.push_back({Token::Text, text});
      i = j + 1;
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < s.size() && s.at(i + 1).isDigit())) {
      qsizetype j = i;
      while (j < s.size() && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.'))) ++j;
      tokens.push_back({Token::Number, s.mid(i, j - i)});
      i = j;
    } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[')) {
      if (c == QLatin1Char('[')) {
        const qsizetype close = s.indexOf(QLatin1Char(']'), i);
        if (close < 0) throw SqlError(QStringLiteral("unterminated name in filter: %1").arg(s));
        tokens.push_back({Token::Word, s.mid(i + 1, close - i - 1)});
        i = close + 1;
        continue;
      }
      qsizetype j = i;
      while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_'))) ++j;
      tokens.push_back({Token::Word, s.mid(i, j - i)});
      i = j;
    } else {
      static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("!=")};
      const QString two = s.mid(i, 2);
      if (twoChar.contains(two)) {
        tokens.push_back({Token::Symbol, two == QLatin1String("!=") ? QStringLiteral("<>") : two});
        i += 2;
      } else if (QStringLiteral("=<>()-").contains(c)) {
        tokens.push_back({Token::Symbol, QString(c)});
        ++i;
      } else {
        throw SqlError(QStringLiteral("unexpected '%1' in filter: %2").arg(c).arg(s));
      }
    }
  }
  tokens.push_back({Token::End, {}});
  return tokens;
}

class Parser {
 public:
  Parser(const QString& source) : source_(source), tokens_(Tokenize(source)) {}

  std::unique_ptr<Node> parse() {
    auto node = parseOr();
    if (peek().kind != Token::End) error();
    return node;
  }

 private:
  const Token& peek() const { return tokens_[pos_]; }
  bool isWord(const char* word) const {
    return peek().kind == Token::Word && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool isSymbol(const char* symbol) const { return peek().kind == Token::Symbol && peek().text == QLatin1String(symbol); }
  [[noreturn]] void error() const { throw SqlError(QStringLiteral("cannot read filter: %1").arg(source_)); }

  // Filters are written by the program; a deeper one is no filter of ours and would
  // only exhaust the stack.
  static constexpr int kMaxNesting = 64;
  struct Nesting {
    explicit Nesting(Parser* parser) : parser_(parser) {
      if (++parser_->depth_ > kMaxNesting) parser_->error();
    }
    ~Nesting() { --parser_->depth_; }
    Parser* parser_;
  };

  std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
    auto node = std::make_unique<Node>(Node{kind, {}, {}, {}});
    node->children.push_back(std::move(a));
    node->children.push_back(std::move(b));
    return node;
  }

  // A chain of or/and is one node with many children, so a long list stays shallow.
  std::unique_ptr<Node> parseOr() {
    auto first = parseAnd();
    if (!isWord("or")) return first;
    auto node = std::make_unique<Node>(Node{Node::Or, {}, {}, {}});
    node->children.push_back(std::move(first));
    while (isWord("or")) {
      ++pos_;
      node->children.push_back(parseAnd());
    }
    return node;
  }

  std::unique_ptr<Node> parseAnd() {
    auto first = parseNot();
    if (!isWord("and")) return first;
    auto node = std::make_unique<Node>(Node{Node::And, {}, {}, {}});
    node->children.push_back(std::move(first));
    while (isWord("and")) {
      ++pos_;
      node->children.push_back(parseNot());
    }
    return node;
  }

  std::unique_ptr<Node> parseNot() {
    if (isWord("not")) {
      ++pos_;
      const Nesting nested(this);
      auto node = std::make_unique<Node>(Node{Node::Not, {}, {}, {}});
      node->children.push_back(parseNot());
      return node;
    }
    return parseComparison();
  }

  std::unique_ptr<Node> parseComparison() {
    if (isSymbol("(")) {
      ++pos_;
      const Nesting nested(this);
      auto inner = parseOr();
      if (!isSymbol(")")) error();
      ++pos_;
      return inner;
    }
    auto left = parseOperand();
    if (isWord("is")) {
      ++pos_;
      bool negated = false;
      if (isWord("not")) {
        negated = true;
        ++pos_;
      }
      if (!isWord("null")) error();
      ++pos_;
      auto node = std::make_unique<Node>(Node{negated ? Node::IsNotNull : Node::IsNull, {}, {}, {}});
      node->children.push_back(std::move(left));
      return node;
    }
    if (isWord("like")) {
      ++pos_;
      auto node = binary(Node::Like, std::move(left), parseOperand());
      return node;
    }
    static const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                            QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
    const qsizetype op = peek().kind == Token::Symbol ? comparisons.indexOf(peek().text) : -1;
    if (op < 0) error();
    ++pos_;
    auto node = binary(Node::Compare, std::move(left), parseOperand());
    node->op = Node::Op(op);
    return node;
  }

  std::unique_ptr<Node> parseOperand() {
    bool negative = false;
    if (isSymbol("-")) {
      negative = true;
      ++pos_;
    }
    const Token token = peek();
    ++pos_;
    switch (token.kind) {
      case Token::Number: {
        const double number = token.text.toDouble() * (negative ? -1 : 1);
        return std::make_unique<Node>(Node{Node::Constant, {}, number, {}});
      }
      case Token::Text:
        if (!negative) return std::make_unique<Node>(Node{Node::Constant, {}, token.text, {}});
        break;
      case Token::Word:
        if (!negative) return std::make_unique<Node>(Node{Node::Field, {}, token.text, {}});
        break;
      default:
        break;
    }
    error();
  }

  QString source_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// Values are read by reference: filters run over whole data sets.
using NodeReader = std::function<const QVariant&(const Node&)>;

const QVariant& Value(const Node& node, const NodeReader& field) {
  return node.kind == Node::Field ? field(node) : node.value;
}

void Bind(Node& node, const std::function<int(const QString&)>& columnOf) {
  if (node.kind == Node::Field) {
    node.column = columnOf(node.value.toString());
    if (node.column < 0) throw SqlError(QStringLiteral("no field %1 for the filter").arg(node.value.toString()));
  }
  for (auto& child : node.children) Bind(*child, columnOf);
  if (node.kind == Node::Like && node.children[1]->kind == Node::Constant)
    node.like = std::make_shared<JetLikePattern>(node.children[1]->value.toString());
}

bool IsNumeric(const QVariant& v, double* out) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      *out = v.toDouble();
      return true;
    default: {
      bool ok = false;
      *out = v.toString().trimmed().toDouble(&ok);
      return ok;
    }
  }
}

Tri Evaluate(const Node& node, const NodeReader& field) {
  switch (node.kind) {
    case Node::Or:
    case Node::And: {
      // Or stops at the first true, and at the first false; unknown wins otherwise.
      const bool decisive = node.kind == Node::Or;
      bool unknown = false;
      for (const auto& child : node.children) {
        const Tri value = Evaluate(*child, field);
        if (!value) unknown = true;
        else if (*value == decisive) return decisive;
      }
      return unknown ? std::nullopt : Tri(!decisive);
    }
    case Node::Not: {
      const Tri a = Evaluate(*node.children[0], field);
      return a ? Tri(!*a) : std::nullopt;
    }
    case Node::IsNull:
    case Node::IsNotNull: {
      const QVariant& v = Value(*node.children[0], field);
      const bool isNull = !v.isValid() || v.isNull();
      return node.kind == Node::IsNull ? isNull : !isNull;
    }
    case Node::Like: {
      const QVariant& text = Value(*node.children[0], field);
      const QVariant& pattern = Value(*node.children[1], field);
      if (text.isNull() || pattern.isNull()) return std::nullopt;
      return node.like ? node.like->matches(text.toString()) : JetLikeMatch(pattern.toString(), text.toString());
    }
    case Node::Compare: {
      const QVariant& a = Value(*node.children[0], field);
      const QVariant& b = Value(*node.children[1], field);
      if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull()) return std::nullopt;
      const int c = CompareBankValues(a, b);
      switch (node.op) {
        case Node::Equal:
          return c == 0;
        case Node::NotEqual:
          return c != 0;
        case Node::Less:
          return c < 0;
        case Node::Greater:
          return c > 0;
        case Node::LessOrEqual:
          return c <= 0;
        case Node::GreaterOrEqual:
          return c >= 0;
      }
      return std::nullopt;
    }
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

int CompareBankValues(const QVariant& a, const QVariant& b) {
  double x = 0, y = 0;
  const bool aNumberType = a.typeId() != QMetaType::QString && a.typeId() != QMetaType::QByteArray;
  const bool bNumberType = b.typeId() != QMetaType::QString && b.typeId() != QMetaType::QByteArray;
  if ((aNumberType || bNumberType) && IsNumeric(a, &x) && IsNumeric(b, &y)) return x < y ? -1 : (x > y ? 1 : 0);
  return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

FilterExpression::FilterExpression(const QString& text) : root_(Parser(text).parse()) {}
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

void FilterExpression::bindColumns(const std::function<int(const QString&)>& columnOf) { Bind(*root_, columnOf); }

bool FilterExpression::matchesRow(const QVariantList& row) const {
  static const QVariant missing;
  return Evaluate(*root_, [&row](const Node& n) -> const QVariant& {
           return n.column >= 0 && n.column < row.size() ? row.at(n.column) : missing;
         }).value_or(false);
}
