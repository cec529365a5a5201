#include "toolkit/rich_text_view.h"

#include <QTextBlockFormat>
#include <QTextCursor>

#include "toolkit/fonts.h"
#include "toolkit/rtf_codec.h"

RichTextView::RichTextView(QWidget* parent) : QTextBrowser(parent) {
  setReadOnly(true);
  setOpenLinks(false);
  document()->setDefaultFont(SongFont(16));
  setStyleSheet(QStringLiteral("QTextBrowser { background: white; border: 1px solid #9db4d0; }"));
}

void RichTextView::setStoredText(const QByteArray& stored) {
  document()->setDefaultFont(SongFont(16));
  RtfToDocument(stored, document());
  // The Song face sets its lines tight; give them room to breathe.
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  cursor.mergeBlockFormat(spacing);
}
