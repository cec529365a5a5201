#pragma once

#include <QTextBrowser>

// Read-only view of stored rich text (RTF, or plain text that is not RTF).
class RichTextView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit RichTextView(QWidget* parent = nullptr);
  void setStoredText(const QByteArray& stored);
};
