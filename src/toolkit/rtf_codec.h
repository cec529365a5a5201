#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The bank stores its rich-text fields (stems, analyses, articles, guidance) as
// RTF bytes. These functions move them in and out of QTextDocument, keeping
// text, bold, italic, underline, font size, colour, paragraphs and line breaks.
// Anything else in the RTF (fonts, tables, pictures) is read past.

// True when the bytes start (after optional whitespace) with "{\rtf".
bool LooksLikeRtf(const QByteArray& data);

// Fills doc from stored rich text, replacing what it held; the load is not
// undoable and leaves the document unmodified. Bytes that are not RTF are shown
// as plain text (UTF-8, or GBK when they are not valid UTF-8). Damaged RTF
// shows whatever can be read.
void RtfToDocument(const QByteArray& data, QTextDocument* doc);

// Plain text of stored rich text: paragraphs and line breaks become "\n".
QString RtfToPlainText(const QByteArray& data);

// Writes a document as 7-bit RTF (code page 936, Song face). Every paragraph
// ends with \par; non-ASCII characters are \uN with a GBK fallback.
QByteArray DocumentToRtf(const QTextDocument& doc);

// Plain text, one paragraph per "\n"-separated line, as RTF.
QByteArray PlainTextToRtf(const QString& text);

// An HTML fragment, as QTextDocument::setHtml reads it, as RTF.
QByteArray HtmlToRtf(const QString& html);
