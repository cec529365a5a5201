/*
 * Builds the program's framed message box and keeps one shared instance, made on first use unless
 * start-up installs one. ShowMessage and AskQuestion set the button words and the Esc result. They
 * then call present, which sets the text, lets arrange size the window to the message, picks the
 * icon and runs the dialog modally through ModalResponder. Each button ends the dialog with its
 * own result, 1, 3 or 2.
 */
#include "shell/services/message_dialog.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include "shell/services/app_state.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

// A QPointer clears itself when the dialog is destroyed, so the next use creates a new one.
QPointer<MessageDialog> sharedDialog;

QPixmap Picture(const QString& name) { return QPixmap(AppState::programDir + QStringLiteral("pic/") + name); }

constexpr int kButtonTop = 80;
constexpr int kMessageLeft = 56;
constexpr int kMessageTop = 40;

}  // namespace

MessageDialog::MessageDialog(QWidget* parent) : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("MessageDialog"));
  setWindowTitle(QStringLiteral("提示框"));
  setFont(InterfaceFont(14));
  setFixedSize(kDesignedWidth, kDesignedHeight);

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("title"));
  title_->setGeometry(6, 6, kDesignedWidth - 12, 16);
  title_->setStyleSheet(QStringLiteral("color: white; font-style: italic;"));

  icons_ = new QStackedWidget(this);
  icons_->setObjectName(QStringLiteral("icons"));
  icons_->setGeometry(8, 32, 32, 32);
  // The page order fixes iconPage: 0 is the information icon, 1 the warning and 2 the error.
  const QPair<const char*, const char*> pages[] = {
      {"icon_info.png", "提示"}, {"icon_warn.png", "警告"}, {"icon_error.png", "错误"}};
  for (const auto& [file, name] : pages) {
    auto* icon = new QLabel(icons_);
    icon->setPixmap(Picture(QString::fromLatin1(file)));
    icon->setAccessibleName(QString::fromUtf8(name));
    icons_->addWidget(icon);
  }

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setAttribute(Qt::WA_TranslucentBackground);

  // Left to right the buttons sit at 64, 160 and 256, so button3 is the middle one. Each button's
  // "result" property is what escapeResult reads.
  button1_ = makeButton("button1", 64, 1);
  button3_ = makeButton("button3", 160, 3);
  button2_ = makeButton("button2", 256, 2);
}

QPushButton* MessageDialog::makeButton(const char* name, int left, int result) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, kButtonTop, 73, 25);
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty("result", result);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { border: 1px solid #4a6a8f; border-radius: 8px; color: #13294b;"
      " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #c9d8ea); }"
      "QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #a9c4e4); }"
      "QPushButton:focus { border: 2px solid #2b4f7e; }"));
  // done() ends the modal run and returns this result to the caller of present.
  connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  return button;
}

void MessageDialog::arrange(int kind) {
  // Kind 0 shows buttons 1 and 2, kind 1 button 3, kind 2 all three, and kind 3 button 1 only.
  button1_->setVisible(kind == 0 || kind == 2 || kind == 3);
  button2_->setVisible(kind == 0 || kind == 2);
  button3_->setVisible(kind == 1 || kind == 2);
  const int width = kind == 3 ? 200 : kDesignedWidth;
  // A long message makes the window taller rather than cutting the text.
  const int messageWidth = width - kMessageLeft - 10;
  // The minimum is 80 - 40 - 6 = 34. At width 399 the message is 333 wide, and a message that fits
  // puts the buttons at 40 + 34 + 6 = 80, the designed position.
  const int messageHeight =
      std::max(kButtonTop - kMessageTop - 6, message_->heightForWidth(messageWidth));
  message_->setGeometry(kMessageLeft, kMessageTop, messageWidth, messageHeight);
  const int buttonTop = kMessageTop + messageHeight + 6;
  for (QPushButton* b : {button1_, button2_, button3_}) b->move(b->x(), buttonTop);
  // The window is 30 taller than the button row. With buttonTop 80 that gives 110, the designed
  // height.
  setFixedSize(width, buttonTop + kDesignedHeight - kButtonTop);
  title_->resize(width - 12, 16);
}

void MessageDialog::label(const QString& mode) {
  // In exam mode the buttons read 确定, 取消, 作废. Otherwise they read 确定, 确定, 取消, with the right
  // button as the cancel one.
  const bool exam = mode == QLatin1String("Exam");
  label(QStringLiteral("确定"), exam ? QStringLiteral("取消") : QStringLiteral("确定"),
        exam ? QStringLiteral("作废") : QStringLiteral("取消"));
}

void MessageDialog::label(const QString& left, const QString& middle, const QString& right) {
  const QPair<QPushButton*, QString> words[] = {{button1_, left}, {button3_, middle}, {button2_, right}};
  for (const auto& [b, text] : words) {
    b->setText(text);
    b->setAccessibleName(text);
    // Longer words widen their button rather than being cut.
    b->resize(std::max(73, b->fontMetrics().horizontalAdvance(text) + 16), b->height());
  }
}

int MessageDialog::present(const QString& caption, const QString& text, int kind, int iconPage) {
  setWindowTitle(caption);
  title_->setText(caption);
  message_->setText(text);
  message_->setAccessibleName(text);
  arrange(kind);  // after the text, whose height it makes room for
  // A page outside 0 to 2 leaves the icon shown last time.
  if (iconPage >= 0 && iconPage <= 2) icons_->setCurrentIndex(iconPage);
  QStringList visible;
  // The shown buttons' words are passed in left-to-right order.
  for (QPushButton* b : {button1_, button3_, button2_})
    if (!b->isHidden()) visible.append(b->text());
  return ModalResponder::exec(this, {QStringLiteral("dialog"), caption, text, visible});
}

int MessageDialog::ShowMessage(const QString& caption, const QString& text, int kind, int iconPage, const QString& mode) {
  label(mode);
  // Zero makes escapeResult work the answer out from the visible buttons' words.
  escapeResult_ = 0;
  return present(caption, text, kind, iconPage);
}

int MessageDialog::AskQuestion(const QString& caption, const QString& text, int iconPage, const QString& left,
                         const QString& right) {
  label(left, QString(), right);
  // Esc answers as the right button.
  escapeResult_ = 2;
  return present(caption, text, 0, iconPage);
}

int MessageDialog::escapeResult() const {
  // The 取消 button is searched for in the order 3, 2, 1; failing that, the first shown button in
  // the order 3, 1, 2 answers. For example, kind 0 outside exams gives 2, kind 1 in exam mode
  // gives 3, and kind 3 gives 1.
  if (escapeResult_ != 0) return escapeResult_;
  for (QPushButton* b : {button3_, button2_, button1_})
    if (!b->isHidden() && b->text() == QStringLiteral("取消")) return b->property("result").toInt();
  for (QPushButton* b : {button3_, button1_, button2_})
    if (!b->isHidden()) return b->property("result").toInt();
  return 0;
}

void MessageDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(152, 180, 209));
  // Both pictures are loaded on every paint. When a picture is missing, the plain colours
  // underneath stand in for it.
  const QPixmap back = Picture(QStringLiteral("dlg_back.png"));
  if (!back.isNull()) painter.drawPixmap(rect(), back);
  const QPixmap strip = Picture(QStringLiteral("dlg_title.png"));
  if (!strip.isNull()) painter.drawPixmap(QRect(0, 0, width(), 25), strip);
  else painter.fillRect(QRect(0, 0, width(), 25), QColor(52, 86, 128));
}

void InstallMessageDialog(MessageDialog* dialog) { sharedDialog = dialog; }

namespace {

MessageDialog& SharedDialog() {
  // Created without a parent; the QPointer notices if it is deleted elsewhere.
  if (!sharedDialog) sharedDialog = new MessageDialog;
  return *sharedDialog;
}

}  // namespace

int ShowMessageDialog(const QString& caption, const QString& text, int kind, int iconPage, const QString& mode) {
  return SharedDialog().ShowMessage(caption, text, kind, iconPage, mode);
}

int AskMessageDialog(const QString& caption, const QString& text, int iconPage, const QString& left,
                     const QString& right) {
  return SharedDialog().AskQuestion(caption, text, iconPage, left, right);
}
