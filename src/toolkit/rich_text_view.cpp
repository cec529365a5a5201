#include "toolkit/rich_text_view.h"

#include "toolkit/fonts.h"
#include "toolkit/rtf_codec.h"

RichTextView::RichTextView(QWidget* parent) : QTextBrowser(parent) {
  setReadOnly(true);
  setOpenLinks(false);
  document()->setDefaultFont(SongFont(16));
  setStyleSheet(QStringLiteral("QTextBrowser { background: white; border: 1px solid #9db4d0; }"));
}

void RichTextView::setStoredText(const QByteArray& stored) {
  RtfToDocument(stored, document());
  document()->setDefaultFont(SongFont(16));
}
