// Stored rich text comes from banks and upgrade files written elsewhere: any bytes
// must load, both readers must agree on the text, and what loads must write back
// as 7-bit RTF that loads again.
#include <QTextDocument>

#include "fuzz_support.h"
#include "toolkit/rtf_codec.h"

namespace {

// What QTextDocument::toPlainText shows of a text: a no-break space as a space and,
// for text loaded as plain text, its paragraph and line separators and frame marks
// as line ends. The RTF reader turns those into paragraphs or leaves them out itself.
QString AsDocumentShowsIt(QString text, bool rtf) {
  for (QChar& c : text) {
    if (c.unicode() == 0x00a0) c = u' ';
    else if (!rtf && (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.unicode() == 0xfdd0 ||
                      c.unicode() == 0xfdd1))
      c = u'\n';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartGuiApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = FuzzBytes(data, size);
  const QString plain = RtfToPlainText(input);
  QTextDocument doc;
  RtfToDocument(input, &doc);
  if (doc.isModified()) FuzzFail("a load leaves the document modified");
  if (doc.toPlainText() != AsDocumentShowsIt(plain, LooksLikeRtf(input)))
    FuzzFail("the document and the plain reading differ");

  const QByteArray stored = DocumentToRtf(doc);
  if (!LooksLikeRtf(stored)) FuzzFail("written text is not RTF");
  for (const char b : stored)
    if (uchar(b) >= 0x80) FuzzFail("written RTF is not 7-bit");
  QTextDocument back;
  RtfToDocument(stored, &back);
  RtfToPlainText(stored);
  PlainTextToRtf(plain);
  return 0;
}
