#include "toolkit/rtf_codec.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringEncoder>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <random>
#include <string>
#include <vector>

// Readable failure messages; static so it cannot clash with another test file's.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QByteArray rtf(const char* s) { return QByteArray(s); }
QString u8(const char* s) { return QString::fromUtf8(s); }

QString describe(const QTextCharFormat& f) {
  QStringList parts;
  if (f.fontWeight() > QFont::Medium) parts << "B";
  if (f.fontItalic()) parts << "I";
  if (f.fontUnderline()) parts << "U";
  if (f.hasProperty(QTextFormat::FontPointSize)) parts << QString::number(f.fontPointSize()) + "pt";
  if (f.hasProperty(QTextFormat::ForegroundBrush)) parts << f.foreground().color().name();
  return parts.join(' ');
}

// The document as text with its styling marked, e.g. "a[B:b]\n[14pt #ff0000:c]".
// Paragraphs are joined by "\n"; a line break inside one shows as "↵".
QString annotate(const QTextDocument& doc) {
  QString out;
  QString runStyle;
  QString runText;
  auto emitRun = [&] {
    if (!runText.isEmpty())
      out += runStyle.isEmpty() ? runText : "[" + runStyle + ":" + runText + "]";
    runText.clear();
  };
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (block != doc.begin()) {
      emitRun();
      out += '\n';
    }
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QString style = describe(it.fragment().charFormat());
      if (style != runStyle) emitRun();
      runStyle = style;
      runText += it.fragment().text().replace(QChar(0x2028), u8("↵"));
    }
  }
  emitRun();
  return out;
}

QString annotateRtf(const QByteArray& data) {
  QTextDocument doc;
  RtfToDocument(data, &doc);
  return annotate(doc);
}

QByteArray gbk(const char* utf8) { return QStringEncoder("GBK").encode(u8(utf8)); }

struct TextCase {
  const char* name;
  QByteArray input;
  QString expected;
};

TEST(RtfCodecDetect, RecognisesOnlyAnRtfHeader) {
  const std::vector<std::pair<QByteArray, bool>> cases = {
      {"{\\rtf1 x}", true}, {" \r\n\t{\\rtf1", true},  {"{\\rtf", true},     {"", false},
      {"{\\rt", false},     {"plain {\\rtf1}", false}, {"{ \\rtf1}", false}, {"\\rtf1", false},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(LooksLikeRtf(input), expected) << input.constData();
}

TEST(RtfCodecReader, DecodesCharacters) {
  const std::vector<TextCase> cases = {
      {"GBK pairs under ansicpg936", rtf("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}"),
       u8("中文")},
      {"GBK pairs beside ASCII", rtf("{\\rtf1\\ansi\\ansicpg936 a\\'d6\\'d0b}"), u8("a中b")},
      {"GBK by font charset in a 1252 file",
       rtf("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\\f1 \\'d6\\'d0\\f0 \\'e9}"),
       u8("中é")},
      {"cp1252 without a code page", rtf("{\\rtf1\\ansi \\'e9\\'80}"), u8("é€")},
      {"\\u with \\uc1 skips '?'", rtf("{\\rtf1\\uc1\\u20013?\\u25991?}"), u8("中文")},
      {"\\uc1 is the default", rtf("{\\rtf1 \\u20013?x}"), u8("中x")},
      {"\\uc2 skips a GBK pair, not the next",
       rtf("{\\rtf1\\ansi\\ansicpg936\\uc2\\u20013\\'d6\\'d0\\'ce\\'c4x}"), u8("中文x")},
      {"\\uc1 before a two-byte fallback",
       rtf("{\\rtf1\\ansi\\ansicpg936\\uc1\\u20013\\'d6\\'d0x}"), u8("中x")},
      {"a wrapped source line inside a fallback", rtf("{\\rtf1\\u20013\r\n?x}"), u8("中x")},
      {"\\uc0 skips nothing", rtf("{\\rtf1\\uc0\\u20013 x}"), u8("中x")},
      {"negative \\u", rtf("{\\rtf1\\u-29739?\\u-26472?}"), u8("试题")},
      {"surrogate pair", rtf("{\\rtf1\\u-10179?\\u-8704?}"), u8("😀")},
      {"\\uc restored by the group end", rtf("{\\rtf1{\\uc0\\u20013}\\u25991?}"), u8("中文")},
      {"fallback skipping stops at a brace", rtf("{\\rtf1\\uc2{\\u20013?}x}"), u8("中x")},
      {"fallback skipping stops at an opening brace", rtf("{\\rtf1\\u20013{x}}"), u8("中x")},
      {"escaped braces and backslash", rtf("{\\rtf1 a\\\\b\\{c\\}d}"), u8("a\\b{c}d")},
      {"space after a control word is a delimiter", rtf("{\\rtf1\\b  x}"), u8(" x")},
      {"source line ends are ignored", rtf("{\\rtf1 a\r\nb}"), u8("ab")},
      {"tabs and symbols", rtf("{\\rtf1 a\\tab b\\emdash c\\~d\\-e}"), u8("a\tb—c\u00a0de")},
      {"\\line and \\par both end lines", rtf("{\\rtf1 a\\line b\\par c}"), u8("a\nb\nc")},
      {"backslash-newline is \\par", rtf("{\\rtf1 a\\\nb}"), u8("a\nb")},
      {"skipped destinations",
       rtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
           "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator Gen;}"
           "{\\pict\\pngblip 89504e47}{\\*\\shppict{\\pict 00}}{\\header H}body}"),
       u8("body")},
      {"field result kept, instruction dropped",
       rtf("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}"), u8("link")},
      {"\\bin bytes stepped over", rtf("{\\rtf1 a{\\pict\\bin4 {{}}}b}"), u8("ab")},
      {"text after the document is ignored", rtf("{\\rtf1 a}junk"), u8("a")},
  };
  for (const auto& c : cases) EXPECT_EQ(RtfToPlainText(c.input), c.expected) << c.name;
}

TEST(RtfCodecReader, BuildsStyledParagraphs) {
  const std::vector<TextCase> cases = {
      {"nested groups restore bold", rtf("{\\rtf1 a{\\b b{\\i c}d}e\\b f\\b0 g}"),
       u8("a[B:b][B I:c][B:d]e[B:f]g")},
      {"colour table",
       rtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
           "\\cf1 r\\cf2 b\\cf0 a}"),
       u8("[#ff0000:r][#0000ff:b]a")},
      {"last colour without ';'", rtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0}\\cf1 x}"),
       u8("[#ff0000:x]")},
      {"colour beyond the table", rtf("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf7 x}"),
       u8("x")},
      {"sizes and \\plain", rtf("{\\rtf1\\fs28 x\\fs21 y\\plain z}"), u8("[14pt:x][10.5pt:y]z")},
      {"underline variants", rtf("{\\rtf1\\ul u\\ulnone n\\ul v\\ul0 w\\uldb d}"),
       u8("[U:u]n[U:v]w[U:d]")},
      {"\\pard keeps character format", rtf("{\\rtf1\\b x\\par\\pard y}"), u8("[B:x]\n[B:y]")},
      {"\\par starts a paragraph, \\line does not", rtf("{\\rtf1 a\\par b\\line c}"), u8("a\nb↵c")},
      {"a final \\par opens nothing", rtf("{\\rtf1 a\\par}"), u8("a")},
      {"an empty last paragraph", rtf("{\\rtf1 a\\par\\par}"), u8("a\n")},
      {"leading empty paragraph", rtf("{\\rtf1\\par a\\par}"), u8("\na")},
      {"style of a group inside a colour",
       rtf("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}{\\cf1\\fs32 a{\\b b}c}d}"),
       u8("[16pt #008000:a][B 16pt #008000:b][16pt #008000:c]d")},
  };
  for (const auto& c : cases) EXPECT_EQ(annotateRtf(c.input), c.expected) << c.name;
}

TEST(RtfCodecReader, ShowsNonRtfBytesAsPlainText) {
  const std::vector<TextCase> cases = {
      {"UTF-8", u8("中文\nabc").toUtf8(), u8("中文\nabc")},
      {"GBK when not UTF-8", gbk("试题\n答案"), u8("试题\n答案")},
      {"CR LF line ends", QByteArray("a\r\nb\rc"), u8("a\nb\nc")},
      {"braces that are not RTF", QByteArray("{not rtf} \\b"), u8("{not rtf} \\b")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RtfToPlainText(c.input), c.expected) << c.name;
    QTextDocument doc;
    RtfToDocument(c.input, &doc);
    EXPECT_EQ(doc.toPlainText(), c.expected) << c.name;
  }
}

TEST(RtfCodecReader, ReplacesContentAsAFreshLoad) {
  QTextDocument doc;
  QTextCursor(&doc).insertText("old text");
  ASSERT_TRUE(doc.isUndoAvailable());
  RtfToDocument("{\\rtf1{\\b new}}", &doc);
  EXPECT_EQ(annotate(doc), u8("[B:new]"));
  EXPECT_FALSE(doc.isUndoAvailable());
  EXPECT_FALSE(doc.isModified());
  EXPECT_TRUE(doc.isUndoRedoEnabled());
}

TEST(RtfCodecReader, MalformedInputShowsWhatCanBeRead) {
  const QByteArray deep =
      "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "y}";
  const std::vector<TextCase> cases = {
      {"unclosed group", rtf("{\\rtf1 abc{\\b def"), u8("abcdef")},
      {"extra closing braces", rtf("{\\rtf1 a}}}}b"), u8("a")},
      {"truncated \\'", rtf("{\\rtf1 a\\'"), u8("a")},
      {"truncated \\'x", rtf("{\\rtf1 a\\'c"), u8("a")},
      {"non-hex \\'", rtf("{\\rtf1 a\\'zzb}"), u8("azzb")},
      {"trailing backslash", rtf("{\\rtf1 a\\"), u8("a")},
      {"truncated \\u", rtf("{\\rtf1 a\\u"), u8("a")},
      {"huge \\u", rtf("{\\rtf1\\u99999999999999999999?x}"), u8("x")},
      {"huge negative \\u", rtf("{\\rtf1\\u-99999999999999999999?x}"), u8("x")},
      // A damaged skip count swallows at most 16 characters, never the rest of the group.
      {"huge \\uc", rtf("{\\rtf1{\\uc999999999\\u20013 abcdefghijklmnopqrstuvwxyz}!}"),
       u8("中qrstuvwxyz!")},
      {"huge \\fs", rtf("{\\rtf1\\fs99999999999999 x}"), u8("x")},
      {"huge colour values", rtf("{\\rtf1{\\colortbl;\\red99999999999\\green-5\\blue1;}\\cf1 x}"),
       u8("x")},
      {"\\bin past the end", rtf("{\\rtf1 a\\bin999999999 bcd}"), u8("a")},
      {"negative \\bin", rtf("{\\rtf1 a\\bin-5 bcd}"), u8("abcd")},
      {"long control word", QByteArray("{\\rtf1 a\\") + QByteArray(5000, 'x') + " b}", u8("ab")},
      {"deep nesting", deep, u8("xy")},
      // What the document would take for structure is no text for either reader.
      {"escaped control bytes", rtf("{\\rtf1 a\\'0d\\'0ab\\'00c\\'09d}"), u8("abc\td")},
      {"frame marks by \\u", rtf("{\\rtf1 a\\u64976?b\\u-559?c}"), u8("abc")},
      {"paragraph mark in UTF-8 bytes", rtf("{\\rtf1\\ansicpg65001 a\xe2\x80\xa9" "b}"), u8("a\nb")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RtfToPlainText(c.input), c.expected) << c.name;
    QTextDocument doc;
    RtfToDocument(c.input, &doc);
    EXPECT_EQ(doc.toPlainText(), c.expected) << c.name;
  }
  // Half a GBK character cannot be shown, but what precedes it must be.
  EXPECT_TRUE(RtfToPlainText("{\\rtf1\\ansi\\ansicpg936 ok\\'d6}").startsWith(u8("ok")));
}

// Random token soup must neither crash nor hang, and both readers must agree.
TEST(RtfCodecReader, RandomDamageIsSurvived) {
  // clang-format off
  const std::vector<QByteArray> tokens = {
      "{", "}", "\\", "\\'", "\\'d6", "\\'d0", "\\'c", "\\u", "\\u-", "\\uc", "\\uc2", "\\bin",
      "\\b", "\\b0", "\\i", "\\ul", "\\par", "\\line", "\\tab", "\\*", "\\fonttbl", "\\colortbl",
      "\\red", "\\f", "\\fs", "\\cf", "\\pict", "\\plain", "\\ansicpg936", "\\fcharset134", "9",
      "-", "99999999999", "a", " ", ";", "\xd6\xd0", "\xff", "\r\n", "\\~", "\\{"};
  // clang-format on
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
  std::uniform_int_distribution<int> length(0, 60);
  for (int round = 0; round < 3000; ++round) {
    QByteArray input = "{\\rtf1 ";
    for (int n = length(random); n > 0; --n) input += tokens[pick(random)];
    QTextDocument doc;
    RtfToDocument(input, &doc);
    QString plain = RtfToPlainText(input);
    plain.replace(QChar(0x00a0), u' ');
    ASSERT_EQ(doc.toPlainText(), plain) << input.toHex().constData();
  }
}

TEST(RtfCodecWriter, WritesSevenBitRtfWithGbkFallbacks) {
  const QString text = u8("中文试题 a{b}\\c é");
  const QByteArray out = PlainTextToRtf(text);
  for (const char b : out) ASSERT_LT(uchar(b), 0x80) << out.constData();
  EXPECT_TRUE(LooksLikeRtf(out));
  EXPECT_TRUE(out.contains("\\ansicpg936"));
  EXPECT_TRUE(out.contains("\\fcharset134 \\'cb\\'ce\\'cc\\'e5;")) << out.constData();
  // \ucN counts bytes, so strict readers need \uc2 before two-byte fallbacks.
  EXPECT_TRUE(out.contains("\\uc2\\u20013\\'d6\\'d0")) << out.constData();
  EXPECT_TRUE(out.contains("\\u-29739\\'ca\\'d4")) << out.constData();

  // A reader that ignores \u must find the same text in the GBK fallbacks.
  QString stripped = QString::fromLatin1(out);
  stripped.remove(QRegularExpression(QStringLiteral("\\\\uc?-?[0-9]+")));
  EXPECT_EQ(RtfToPlainText(stripped.toLatin1()), text) << stripped.toStdString();
}

TEST(RtfCodecRoundTrip, PlainTextSurvives) {
  // clang-format off
  const std::vector<QString> cases = {
      u8(""), u8("a"), u8("a\n"), u8("\n"), u8("a\n\nb"), u8("中文 mixed ASCII"), u8("tab\there"),
      u8("{}\\ braces"), u8("😀 outside GBK"), u8("€ ß é ñ"), u8("  leading spaces"),
      u8("12345 digits after é"),
  };
  // clang-format on
  for (const QString& text : cases) {
    EXPECT_EQ(RtfToPlainText(PlainTextToRtf(text)), text) << text.toStdString();
  }
}

TEST(RtfCodecRoundTrip, DocumentKeepsTextAndFormatting) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  cursor.insertText(u8("题目："), bold);
  cursor.insertText(u8("普通 text "), QTextCharFormat());
  QTextCharFormat redBig;
  redBig.setForeground(QColor(255, 0, 0));
  redBig.setFontPointSize(16);
  cursor.insertText(u8("红色"), redBig);
  cursor.insertText(QString(QChar(0x2028)) + u8("第二行"), QTextCharFormat());
  cursor.insertBlock();
  QTextCharFormat italicUnderline;
  italicUnderline.setFontItalic(true);
  italicUnderline.setFontUnderline(true);
  italicUnderline.setForeground(QColor(0, 0, 255));
  cursor.insertText(u8("x\ty {}\\"), italicUnderline);
  cursor.insertBlock();
  cursor.insertBlock();
  QTextCharFormat small;
  small.setFontPointSize(10.5);
  small.setForeground(QColor(255, 0, 0));
  cursor.insertText(u8("小"), small);

  const QString expected =
      u8("[B:题目：]普通 text [16pt #ff0000:红色]↵第二行\n"
         "[I U #0000ff:x\ty {}\\]\n"
         "\n"
         "[10.5pt #ff0000:小]");
  ASSERT_EQ(annotate(doc), expected);

  const QByteArray stored = DocumentToRtf(doc);
  QTextDocument back;
  RtfToDocument(stored, &back);
  EXPECT_EQ(annotate(back), expected) << stored.constData();
  EXPECT_EQ(RtfToPlainText(stored), u8("题目：普通 text 红色\n第二行\nx\ty {}\\\n\n小"));

  // Read as a single-byte file, each \uN must skip exactly its declared fallback,
  // including after a styled group has ended.
  QByteArray singleByte = stored;
  singleByte.replace("\\ansicpg936", "\\ansicpg1252").replace("\\fcharset134", "\\fcharset0");
  QTextDocument strict;
  RtfToDocument(singleByte, &strict);
  EXPECT_EQ(annotate(strict), expected) << stored.constData();
}

TEST(RtfCodecRoundTrip, HtmlFragmentKeepsFormatting) {
  const QString html =
      u8("<b>粗体</b>与<i>斜体</i><br/><span style=\"color:#00ff00; font-size:14pt\">绿色</span>"
         "<p><u>第二段</u></p>");
  QTextDocument source;
  source.setHtml(html);
  const QString expected = annotate(source);
  ASSERT_TRUE(expected.contains(u8("[B:粗体]"))) << expected.toStdString();
  ASSERT_TRUE(expected.contains(u8("[14pt #00ff00:绿色]"))) << expected.toStdString();

  QTextDocument back;
  RtfToDocument(HtmlToRtf(html), &back);
  EXPECT_EQ(annotate(back), expected);
}

}  // namespace
