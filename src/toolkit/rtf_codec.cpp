#include "toolkit/rtf_codec.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr QChar kLineBreak(0x2028);
constexpr int kMaxHalfPoints = 2000;  // 1000 pt; larger sizes are damage, not intent
constexpr int kMaxSkip = 16;          // \ucN beyond this would swallow whole paragraphs
constexpr std::size_t kMaxDepth = 1024;
constexpr qint64 kParamLimit = 1'000'000'000;

// The formatting the codec carries; everything else is left to the viewer.
struct CharStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;  // 0: the viewer's size
  QColor color;        // invalid: the viewer's colour
  int font = -1;       // -1: the document's default font
};

// ---------------------------------------------------------------- code pages

QByteArray codecName(int codepage) {
  static const QHash<int, QByteArray> names = {
      {936, "GBK"},         {950, "Big5"},        {932, "Shift_JIS"},
      {949, "windows-949"}, {437, "IBM437"},      {850, "IBM850"},
      {874, "windows-874"}, {10000, "macintosh"}, {65001, "UTF-8"}};
  if (codepage >= 1250 && codepage <= 1258) return "windows-" + QByteArray::number(codepage);
  return names.value(codepage, "windows-1252");
}

// \fcharsetN to a code page; 0 means "use the document's", which is also the
// safest reading of ANSI/default charsets in files written on Chinese systems.
int codepageOfCharset(int charset) {
  static const QHash<int, int> codepages = {{77, 10000}, {128, 932},  {129, 949},  {134, 936},
                                            {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
                                            {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251},
                                            {222, 874},  {238, 1250}, {255, 437}};
  return codepages.value(charset, 0);
}

bool isLeadByte(int codepage, uchar b) {
  switch (codepage) {
    case 932:
      return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xfe;
    default:
      return false;
  }
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the document would keep a character as text: it takes C0 controls (a tab
// aside) and frame marks for structure, so both readers leave them out.
bool isShownText(char16_t c) { return (c >= 0x20 || c == u'\t') && c != 0xfdd0 && c != 0xfdd1; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------- reading

// clang-format off
enum class Op {
  Bold, Italic, Underline, UnderlineOff, FontSize, Color, Font, Plain, Par, Char, Uc, Unicode,
  Codepage, Ansi, Mac, Pc, Pca, DefaultFont, FontTable, ColorTable, SkipDest, FontCharset,
  FontCodepage, Red, Green, Blue, Bin
};
// clang-format on

struct Action {
  Op op;
  char16_t ch = 0;  // for Op::Char
};

using ActionTable = std::vector<std::pair<std::string_view, Action>>;

// Sorted by name and searched by halves: every control word of every stored text
// passes here, so the lookup neither allocates nor hashes.
const ActionTable& actions() {
  static const ActionTable table = [] {
    // clang-format off
    ActionTable t = {
        {"b", {Op::Bold}}, {"i", {Op::Italic}}, {"ul", {Op::Underline}},
        {"uld", {Op::Underline}}, {"uldb", {Op::Underline}}, {"uldash", {Op::Underline}},
        {"ulw", {Op::Underline}}, {"ulwave", {Op::Underline}}, {"ulth", {Op::Underline}},
        {"ulnone", {Op::UnderlineOff}}, {"fs", {Op::FontSize}}, {"cf", {Op::Color}},
        {"f", {Op::Font}}, {"plain", {Op::Plain}},
        {"par", {Op::Par}}, {"sect", {Op::Par}}, {"page", {Op::Par}}, {"row", {Op::Par}},
        {"line", {Op::Char, 0x2028}}, {"tab", {Op::Char, u'\t'}}, {"cell", {Op::Char, u'\t'}},
        {"emdash", {Op::Char, 0x2014}}, {"endash", {Op::Char, 0x2013}},
        {"bullet", {Op::Char, 0x2022}}, {"lquote", {Op::Char, 0x2018}},
        {"rquote", {Op::Char, 0x2019}}, {"ldblquote", {Op::Char, 0x201c}},
        {"rdblquote", {Op::Char, 0x201d}}, {"emspace", {Op::Char, 0x2003}},
        {"enspace", {Op::Char, 0x2002}}, {"qmspace", {Op::Char, 0x2005}},
        {"uc", {Op::Uc}}, {"u", {Op::Unicode}}, {"ansicpg", {Op::Codepage}},
        {"ansi", {Op::Ansi}}, {"mac", {Op::Mac}}, {"pc", {Op::Pc}}, {"pca", {Op::Pca}},
        {"deff", {Op::DefaultFont}}, {"fonttbl", {Op::FontTable}},
        {"colortbl", {Op::ColorTable}}, {"fcharset", {Op::FontCharset}},
        {"cpg", {Op::FontCodepage}}, {"red", {Op::Red}}, {"green", {Op::Green}},
        {"blue", {Op::Blue}}, {"bin", {Op::Bin}}};
    // Destinations whose text is never part of the shown content.
    for (const char* name :
         {"stylesheet", "info", "pict", "object", "objdata", "header", "headerl", "headerr",
          "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
          "atnid", "atnauthor", "fldinst", "xe", "tc", "txe", "rxe", "template", "filetbl",
          "revtbl", "listtable", "listoverridetable", "rsidtbl", "generator", "themedata",
          "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "nonshppict",
          "shpinst", "pntxta", "pntxtb", "do", "userprops", "docvar", "bkmkstart", "bkmkend"})
      t.emplace_back(name, Action{Op::SkipDest});
    // clang-format on
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return t;
  }();
  return table;
}

// Where the reader sends what it finds.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void text(const QString& text, const CharStyle& style) = 0;
  virtual void paragraph() = 0;
};

enum class Dest { Body, FontTable, ColorTable, Skip };

// What a group saves and its closing brace restores.
struct Group {
  CharStyle style;
  Dest dest = Dest::Body;
  int uc = 1;
};

const Action* findAction(std::string_view name) {
  const ActionTable& table = actions();
  const auto it = std::lower_bound(table.begin(), table.end(), name,
                                   [](const auto& entry, std::string_view key) { return entry.first < key; });
  return it != table.end() && it->first == name ? &it->second : nullptr;
}

struct Word {
  std::string_view name;  // inside the text being read
  bool hasParam = false;
  int param = 0;
};

class Reader {
 public:
  Reader(const QByteArray& data, Sink& sink) : data_(data), sink_(sink) { groups_.emplace_back(); }
  void read();

 private:
  Group& top() { return groups_.back(); }
  bool atEnd() const { return pos_ >= data_.size(); }
  char peek() const { return data_[pos_]; }
  bool inBody() const { return groups_.back().dest == Dest::Body; }

  void openGroup();
  void closeGroup();
  void character(uchar c);
  void control();
  void controlSymbol(char c);
  void hexByte();
  Word readWord();
  void controlWord();
  void bodyWord(const Action& action, const Word& word);
  void fontTableWord(const Action& action, const Word& word);
  void colorTableWord(const Action& action, const Word& word);
  void unicode(const Word& word);
  void skipFallbackByte(uchar b);
  void endColor();
  void appendChar(QChar c);
  void flush();
  void flushBytes();
  void emitText();
  void finish();
  int codepage() const;
  QStringDecoder& decoderFor(int codepage);
  QColor colorAt(int index) const;

  const QByteArray& data_;
  qsizetype pos_ = 0;
  Sink& sink_;
  std::vector<Group> groups_;
  int excessDepth_ = 0;  // groups nested past kMaxDepth, only counted
  bool done_ = false;

  int documentCodepage_ = 1252;
  int defaultFont_ = 0;
  int fontBeingDefined_ = 0;
  QHash<int, int> fontCodepages_;
  std::vector<QColor> colors_;
  QColor colorBeingDefined_{0, 0, 0};
  bool colorStarted_ = false;

  int skip_ = 0;               // fallback units still to skip after \uN
  bool inDoubleByte_ = false;  // the last skipped byte was a lead byte
  QByteArray bytes_;           // \'xx and raw bytes, decoded together so pairs stay whole
  QString text_;               // decoded text not yet given to the sink
  int pendingParagraphs_ = 0;  // \par ends a paragraph; the next one starts only with content
};

void Reader::read() {
  while (!done_ && !atEnd()) {
    const char c = data_[pos_++];
    if (c == '{')
      openGroup();
    else if (c == '}')
      closeGroup();
    else if (c == '\\')
      control();
    else
      character(uchar(c));
  }
  finish();
}

void Reader::openGroup() {
  flush();
  skip_ = 0;  // a fallback never crosses a brace
  if (groups_.size() >= kMaxDepth) {
    ++excessDepth_;
    return;
  }
  groups_.push_back(top());
}

void Reader::closeGroup() {
  flush();
  skip_ = 0;
  if (excessDepth_ > 0) {
    --excessDepth_;
    return;
  }
  if (top().dest == Dest::ColorTable && colorStarted_) endColor();  // last entry missing ';'
  if (groups_.size() <= 1) return;
  groups_.pop_back();
  if (groups_.size() == 1) done_ = true;  // the document's own group has closed
}

void Reader::character(uchar c) {
  if (c == '\r' || c == '\n') return;  // line ends in RTF source carry no meaning
  if (skip_ > 0) {
    skipFallbackByte(c);
    return;
  }
  switch (top().dest) {
    case Dest::Body:
      if (c == '\t')
        appendChar(QChar(u'\t'));
      else if (c >= 0x20)
        bytes_.append(char(c));
      break;
    case Dest::ColorTable:
      if (c == ';') endColor();
      break;
    default:
      break;
  }
}

void Reader::control() {
  if (atEnd()) return;
  if (isAsciiLetter(peek()))
    controlWord();
  else
    controlSymbol(data_[pos_++]);
}

void Reader::controlSymbol(char c) {
  if (c == '\'') {
    hexByte();
    return;
  }
  if (skip_ > 0) {
    skipFallbackByte(0);
    return;
  }
  if (c == '*') {
    flush();
    top().dest = Dest::Skip;  // "{\*\x" marks a destination a reader may ignore
    return;
  }
  if (!inBody()) return;
  switch (c) {
    case '\\':
    case '{':
    case '}':
      bytes_.append(c);
      break;
    case '~':
      appendChar(QChar(0x00a0));
      break;
    case '_':
      appendChar(QChar(0x2011));
      break;
    case '\r':
    case '\n':
      flush();
      ++pendingParagraphs_;
      break;
    default:
      break;  // \- optional hyphen, \| and \: index marks
  }
}

void Reader::hexByte() {
  int value = 0;
  int digits = 0;
  while (digits < 2 && !atEnd() && hexValue(peek()) >= 0) {
    value = value * 16 + hexValue(data_[pos_++]);
    ++digits;
  }
  if (digits < 2) return;  // truncated escape: nothing to show
  if (skip_ > 0)
    skipFallbackByte(uchar(value));
  else if (inBody())
    bytes_.append(char(value));
}

// Skips one unit of a \uN fallback. Some writers give a two-byte GBK fallback
// after \uc1; when the count ends on a lead byte, its \'xx trail goes too.
void Reader::skipFallbackByte(uchar b) {
  --skip_;
  inDoubleByte_ = !inDoubleByte_ && isLeadByte(codepage(), b);
  if (skip_ > 0 || !inDoubleByte_) return;
  inDoubleByte_ = false;
  if (pos_ + 3 < data_.size() && data_[pos_] == '\\' && data_[pos_ + 1] == '\'' &&
      hexValue(data_[pos_ + 2]) >= 0 && hexValue(data_[pos_ + 3]) >= 0)
    pos_ += 4;
}

Word Reader::readWord() {
  Word w;
  const qsizetype start = pos_;
  while (!atEnd() && isAsciiLetter(peek())) ++pos_;
  w.name = std::string_view(data_.constData() + start, std::size_t(pos_ - start));
  bool negative = false;
  if (!atEnd() && peek() == '-' && pos_ + 1 < data_.size() && isDigit(data_[pos_ + 1])) {
    negative = true;
    ++pos_;
  }
  qint64 value = 0;
  while (!atEnd() && isDigit(peek())) {
    w.hasParam = true;
    value = std::min(value * 10 + (data_[pos_++] - '0'), kParamLimit);
  }
  w.param = int(negative ? -value : value);
  if (!atEnd() && peek() == ' ') ++pos_;  // the delimiting space belongs to the word
  return w;
}

void Reader::controlWord() {
  const Word word = readWord();
  const Action* found = findAction(word.name);
  const bool known = found != nullptr;
  if (known && found->op == Op::Bin) {
    // Raw bytes follow; they may contain braces, so they are stepped over blindly.
    pos_ += std::clamp<qint64>(word.param, 0, data_.size() - pos_);
    return;
  }
  if (skip_ > 0 && !(known && found->op == Op::Unicode)) {
    skipFallbackByte(0);
    return;
  }
  if (!known) return;
  // A character joins the text being gathered; any other word may change the style or
  // the paragraph, so what came before is handed on first.
  if (found->op != Op::Unicode && found->op != Op::Char) flush();
  const Action& action = *found;
  switch (top().dest) {
    case Dest::Skip:
      return;
    case Dest::FontTable:
      fontTableWord(action, word);
      return;
    case Dest::ColorTable:
      colorTableWord(action, word);
      return;
    case Dest::Body:
      bodyWord(action, word);
      return;
  }
}

void Reader::bodyWord(const Action& action, const Word& word) {
  CharStyle& s = top().style;
  const bool on = !word.hasParam || word.param != 0;
  switch (action.op) {
    case Op::Bold:
      s.bold = on;
      break;
    case Op::Italic:
      s.italic = on;
      break;
    case Op::Underline:
      s.underline = on;
      break;
    case Op::UnderlineOff:
      s.underline = false;
      break;
    case Op::FontSize:
      s.halfPoints = word.hasParam ? std::clamp(word.param, 0, kMaxHalfPoints) : 24;
      break;
    case Op::Color:
      s.color = colorAt(word.param);
      break;
    case Op::Font:
      if (word.hasParam) s.font = word.param;
      break;
    case Op::Plain:
      s = CharStyle{};
      break;
    case Op::Par:
      ++pendingParagraphs_;
      break;
    case Op::Char:
      appendChar(QChar(action.ch));
      break;
    case Op::Uc:
      top().uc = word.hasParam ? std::clamp(word.param, 0, kMaxSkip) : 1;
      break;
    case Op::Unicode:
      unicode(word);
      break;
    case Op::Codepage:
      if (word.param > 0) documentCodepage_ = word.param;
      break;
    case Op::Ansi:
      documentCodepage_ = 1252;
      break;
    case Op::Mac:
      documentCodepage_ = 10000;
      break;
    case Op::Pc:
      documentCodepage_ = 437;
      break;
    case Op::Pca:
      documentCodepage_ = 850;
      break;
    case Op::DefaultFont:
      defaultFont_ = word.param;
      break;
    case Op::FontTable:
      top().dest = Dest::FontTable;
      break;
    case Op::ColorTable:
      top().dest = Dest::ColorTable;
      colors_.clear();
      break;
    case Op::SkipDest:
      top().dest = Dest::Skip;
      break;
    default:
      break;
  }
}

void Reader::fontTableWord(const Action& action, const Word& word) {
  switch (action.op) {
    case Op::Font:
      fontBeingDefined_ = word.param;
      break;
    case Op::FontCharset:
      if (const int cp = codepageOfCharset(word.param)) fontCodepages_[fontBeingDefined_] = cp;
      break;
    case Op::FontCodepage:
      if (word.param > 0) fontCodepages_[fontBeingDefined_] = word.param;
      break;
    case Op::SkipDest:
      top().dest = Dest::Skip;
      break;
    default:
      break;
  }
}

void Reader::colorTableWord(const Action& action, const Word& word) {
  const int value = std::clamp(word.param, 0, 255);
  switch (action.op) {
    case Op::Red:
      colorBeingDefined_.setRed(value);
      break;
    case Op::Green:
      colorBeingDefined_.setGreen(value);
      break;
    case Op::Blue:
      colorBeingDefined_.setBlue(value);
      break;
    default:
      return;
  }
  colorStarted_ = true;
}

void Reader::unicode(const Word& word) {
  if (!word.hasParam) return;
  int value = word.param;
  if (value < 0) value += 65536;  // written as a signed 16-bit number
  if (value == 0x2029)
    ++pendingParagraphs_;
  else if (value >= 0 && value <= 0xffff && isShownText(char16_t(value)))
    appendChar(QChar(char16_t(value)));
  skip_ = top().uc;
  inDoubleByte_ = false;
}

void Reader::endColor() {
  // An entry with no components is "automatic" (usually the first).
  colors_.push_back(colorStarted_ ? colorBeingDefined_ : QColor());
  colorBeingDefined_ = QColor(0, 0, 0);
  colorStarted_ = false;
}

void Reader::appendChar(QChar c) {
  flushBytes();
  text_ += c;
}

// Escaped bytes may decode to controls or a paragraph mark, which are read as the
// same characters given by \uN are.
void Reader::flushBytes() {
  if (bytes_.isEmpty()) return;
  // Every code page a text may name reads plain ASCII as ASCII.
  const bool ascii = std::all_of(bytes_.cbegin(), bytes_.cend(), [](char b) { return uchar(b) < 0x80; });
  const QString decoded = ascii ? QString::fromLatin1(bytes_) : decoderFor(codepage()).decode(bytes_);
  bytes_.resize(0);
  for (const QChar c : decoded) {
    if (c == QChar::ParagraphSeparator) {
      emitText();
      ++pendingParagraphs_;
    } else if (isShownText(c.unicode())) {
      text_ += c;
    }
  }
}

// Hands pending text to the sink under the current style; called before
// anything that may change the style or the group.
void Reader::flush() {
  flushBytes();
  emitText();
}

void Reader::emitText() {
  if (text_.isEmpty()) return;
  for (; pendingParagraphs_ > 0; --pendingParagraphs_) sink_.paragraph();
  sink_.text(text_, top().style);
  text_.resize(0);  // keeps its room for the next piece
}

void Reader::finish() {
  flush();
  // The last \par only ends the last paragraph; it does not open an empty one.
  for (; pendingParagraphs_ > 1; --pendingParagraphs_) sink_.paragraph();
}

int Reader::codepage() const {
  const int font = groups_.back().style.font < 0 ? defaultFont_ : groups_.back().style.font;
  return fontCodepages_.value(font, documentCodepage_);
}

// Opening a converter costs more than a whole short text; each thread keeps the ones
// it opened (they hold no state between texts).
QStringDecoder& Reader::decoderFor(int codepage) {
  thread_local std::map<int, QStringDecoder> decoders;
  auto it = decoders.find(codepage);
  if (it == decoders.end()) {
    QStringDecoder decoder(codecName(codepage).constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
      decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    it = decoders.emplace(codepage, std::move(decoder)).first;
  }
  it->second.resetState();
  return it->second;
}

QColor Reader::colorAt(int index) const {
  if (index < 0 || std::size_t(index) >= colors_.size()) return {};
  return colors_[std::size_t(index)];
}

class PlainSink : public Sink {
 public:
  void text(const QString& text, const CharStyle&) override { out += text; }
  void paragraph() override { out += u'\n'; }
  QString out;
};

QTextCharFormat formatOf(const CharStyle& s) {
  QTextCharFormat f;
  if (s.bold) f.setFontWeight(QFont::Bold);
  if (s.italic) f.setFontItalic(true);
  if (s.underline) f.setFontUnderline(true);
  if (s.halfPoints > 0) f.setFontPointSize(s.halfPoints / 2.0);
  if (s.color.isValid()) f.setForeground(s.color);
  return f;
}

class DocumentSink : public Sink {
 public:
  explicit DocumentSink(QTextCursor& cursor) : cursor_(cursor) {}
  void text(const QString& text, const CharStyle& style) override {
    cursor_.insertText(text, formatOf(style));
  }
  void paragraph() override { cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat()); }

 private:
  QTextCursor& cursor_;
};

QString decodePlain(const QByteArray& data) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(data);
  if (utf8.hasError()) {
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    text = gbk.isValid() ? QString(gbk.decode(data)) : QString::fromLatin1(data);
  }
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// ---------------------------------------------------------------- writing

CharStyle styleOf(const QTextCharFormat& f) {
  CharStyle s;
  s.bold = f.fontWeight() > QFont::Medium;
  s.italic = f.fontItalic();
  s.underline = f.fontUnderline();
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
    s.halfPoints = qRound(f.fontPointSize() * 2);
  else if (const int px = f.intProperty(QTextFormat::FontPixelSize); px > 0)
    s.halfPoints = qRound(px * 1.5);  // at 96 dpi a pixel is 0.75 pt
  s.halfPoints = std::min(s.halfPoints, kMaxHalfPoints);
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    s.color = f.foreground().color();
  return s;
}

class Writer {
 public:
  void run(QStringView text, const CharStyle& style);
  void endParagraph() { body_ += "\\par\n"; }
  QByteArray finish() const;

 private:
  QByteArray controlsFor(const CharStyle& s);
  int colorIndex(const QColor& c);
  void appendText(QStringView text, int& uc);
  void appendNonAscii(QChar c, int& uc);

  QList<QRgb> colors_;
  QByteArray body_;
  int uc_ = 1;  // \ucN in force outside style groups
};

// Each styled run is its own group, so nothing has to be switched back off.
void Writer::run(QStringView text, const CharStyle& style) {
  if (text.isEmpty()) return;
  const QByteArray controls = controlsFor(style);
  if (controls.isEmpty()) {
    appendText(text, uc_);
    return;
  }
  int uc = uc_;  // a \ucN inside the group ends with it
  body_ += '{' + controls + ' ';
  appendText(text, uc);
  body_ += '}';
}

QByteArray Writer::controlsFor(const CharStyle& s) {
  QByteArray out;
  if (s.bold) out += "\\b";
  if (s.italic) out += "\\i";
  if (s.underline) out += "\\ul";
  if (s.halfPoints > 0) out += "\\fs" + QByteArray::number(s.halfPoints);
  if (s.color.isValid()) out += "\\cf" + QByteArray::number(colorIndex(s.color));
  return out;
}

int Writer::colorIndex(const QColor& c) {
  const QRgb rgb = c.rgb();
  qsizetype i = colors_.indexOf(rgb);
  if (i < 0) {
    colors_.append(rgb);
    i = colors_.size() - 1;
  }
  return int(i) + 1;  // entry 0 is "automatic"
}

void Writer::appendText(QStringView text, int& uc) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      body_ += '\\';
      body_ += char(u);
    } else if (u == '\t') {
      body_ += "\\tab ";
    } else if (u == 0x2028) {
      body_ += "\\line ";
    } else if (u == 0x00a0) {
      body_ += "\\~";
    } else if (u >= 0x20 && u < 0x7f) {
      body_ += char(u);
    } else if (u >= 0x80 && u != 0xfffc && u != 0xfdd0 && u != 0xfdd1) {
      appendNonAscii(c, uc);  // objects and frame marks above are not text
    }
  }
}

// GBK bytes of a character, "?" where GBK has none. Each thread keeps its encoder
// (opening one costs more than a short text) and the characters it has met.
QByteArray GbkFallback(QChar c) {
  if (c.isSurrogate()) return "?";
  thread_local QStringEncoder gbk("GBK");
  thread_local QHash<char16_t, QByteArray> known;
  const auto found = known.constFind(c.unicode());
  if (found != known.cend()) return *found;
  QByteArray bytes = "?";
  if (gbk.isValid()) {
    gbk.resetState();
    const QByteArray encoded = gbk.encode(QStringView(&c, 1));
    if (!gbk.hasError() && !encoded.isEmpty() && encoded.size() <= 2) bytes = encoded;
  }
  known.insert(c.unicode(), bytes);
  return bytes;
}

void Writer::appendNonAscii(QChar c, int& uc) {
  const QByteArray fallback = GbkFallback(c);
  // \ucN counts fallback bytes, and GBK characters take two.
  if (fallback.size() != uc) {
    uc = int(fallback.size());
    body_.append("\\uc").append(QByteArray::number(uc));
  }
  body_.append("\\u").append(QByteArray::number(int(qint16(c.unicode()))));
  if (fallback == "?") {
    body_ += '?';
    return;
  }
  static constexpr char kHexDigits[] = "0123456789abcdef";
  for (const char b : fallback) {
    const auto byte = uchar(b);
    body_.append("\\'").append(kHexDigits[byte >> 4]).append(kHexDigits[byte & 0xf]);
  }
}

QByteArray Writer::finish() const {
  // The font is 宋体 (SimSun), spelled in GBK bytes.
  QByteArray out =
      "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang2052\\uc1\n"
      "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n"
      "{\\colortbl;";
  for (const QRgb rgb : colors_) {
    out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
           "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
  }
  out += "}\n\\pard\\plain\\f0\n";
  out += body_;
  out += "}\n";
  return out;
}

}  // namespace

bool LooksLikeRtf(const QByteArray& data) {
  qsizetype i = 0;
  while (i < data.size() &&
         (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

void RtfToDocument(const QByteArray& data, QTextDocument* doc) {
  if (!doc) return;
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);  // loading is not an edit the user can undo
  doc->clear();
  if (LooksLikeRtf(data)) {
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    DocumentSink sink(cursor);
    Reader(data, sink).read();
    cursor.endEditBlock();
  } else {
    doc->setPlainText(decodePlain(data));
  }
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
}

QString RtfToPlainText(const QByteArray& data) {
  if (!LooksLikeRtf(data)) return decodePlain(data);
  PlainSink sink;
  Reader(data, sink).read();
  sink.out.replace(kLineBreak, u'\n');
  return sink.out;
}

QByteArray DocumentToRtf(const QTextDocument& doc) {
  Writer writer;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid()) writer.run(fragment.text(), styleOf(fragment.charFormat()));
    }
    writer.endParagraph();
  }
  return writer.finish();
}

QByteArray PlainTextToRtf(const QString& text) {
  QString normalized = text;
  normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalized.replace(u'\r', u'\n');
  Writer writer;
  for (const QStringView line : QStringView(normalized).split(u'\n')) {
    writer.run(line, CharStyle{});
    writer.endParagraph();
  }
  return writer.finish();
}

QByteArray HtmlToRtf(const QString& html) {
  QTextDocument doc;
  doc.setHtml(html);
  return DocumentToRtf(doc);
}
