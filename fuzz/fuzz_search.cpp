// What a learner types into the search box and what the bank's texts hold: the match
// expression may carry nothing but quoted phrases of letters, digits and characters,
// and an excerpt may carry no markup but its own marks.
#include <QRegularExpression>

#include "fuzz_support.h"
#include "store/search_index.h"

namespace {

const QString kMarkOpen = QStringLiteral("<span style=\"background-color:#ffe08a;color:#b00000;\">");
const QString kMarkClose = QStringLiteral("</span>");

void CheckExpression(const QString& expression) {
  static const QRegularExpression phrases(QStringLiteral("^(\"[^\"*]+\\*?( [^\"* ]+\\*?)*\"( |$))*$"));
  if (!phrases.match(expression).hasMatch()) FuzzFail("the match expression is more than quoted phrases");
  for (const QChar c : expression)
    if (c.unicode() < 0x80 && !c.isLetterOrNumber() && c != u'"' && c != u' ' && c != u'*')
      FuzzFail("punctuation reached the match expression");
}

void CheckWords(const QString& words) {
  for (const QChar c : words)
    if (c.unicode() < 0x80 && !c.isLetterOrNumber() && c != u' ') FuzzFail("punctuation reached the stored words");
}

void CheckExcerpt(QString html) {
  html.remove(kMarkOpen);
  html.remove(kMarkClose);
  if (html.contains(u'<') || html.contains(u'>')) FuzzFail("markup of the text reached the excerpt");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  QuietQtMessages();
  return 0;
}

// The input is a query, then after the first line break the text searched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = FuzzText(data, size);
  const qsizetype split = input.indexOf(u'\n');
  const QString query = split < 0 ? input : input.left(split);
  const QString text = split < 0 ? input : input.mid(split + 1);
  CheckExpression(SearchMatchExpression(query));
  CheckWords(SearchWords({query, text}));
  const QStringList terms = SearchTerms(query);
  CheckExcerpt(HitExcerptHtml(text, terms));
  TextHoldsTerms(text, terms);
  return 0;
}
