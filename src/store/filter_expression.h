#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// The small filter language of data sets: comparisons (=, <>, <, >, <=, >=, like,
// is [not] null) of field names, numbers and quoted texts, joined by and/or/not and
// parentheses (at most 64 deep). Text compares without letter case; a comparison with NULL is unknown,
// so a row whose f1 is NULL does not pass "f1<>1".
class FilterExpression {
 public:
  // Throws SqlError when the text cannot be read.
  explicit FilterExpression(const QString& text);
  ~FilterExpression();
  FilterExpression(FilterExpression&&) noexcept;
  FilterExpression& operator=(FilterExpression&&) noexcept;

  // Resolves field names to columns once, so rows can be matched without lookups.
  // Throws SqlError for a name that has no column.
  void bindColumns(const std::function<int(const QString& field)>& columnOf);
  bool matchesRow(const QVariantList& row) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
};

// Compares two values as the bank does: numbers as numbers, text without letter case.
// Returns <0, 0, >0; both must be non-null.
int CompareBankValues(const QVariant& a, const QVariant& b);
