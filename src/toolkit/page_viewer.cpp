#include "toolkit/page_viewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_style.h"

PageViewer::PageViewer(const QString& title, const QString& path, QWidget* parent)
    : ScreenDialog(parent,
                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint) {
  setObjectName(QStringLiteral("PageViewer"));
  setWindowTitle(title);
  setAccessibleName(title);
  setFont(InterfaceFont(14));

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("page"));
  browser_->setAccessibleName(title);
  browser_->setSource(QUrl::fromLocalFile(path));

  QPushButton* browserButton = MakeDialogButton(QStringLiteral("在浏览器中打开"), QStringLiteral("openInBrowser"), this);
  connect(browserButton, &QPushButton::clicked, this, &PageViewer::openInBrowser);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);

  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAccessibleName(close->text());
  close->setStyleSheet(ScreenButtonStyleSheet());
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(79, 28);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(browserButton);
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(browser_, 1);
  column->addLayout(buttons);

  const QScreen* screen = QGuiApplication::primaryScreen();
  resize(screen ? screen->availableSize() * 4 / 5 : QSize(800, 600));
}

// The desktop may accept the page and still show nothing (no browser behind
// xdg-open), so the window says what was asked and stays open either way.
void PageViewer::openInBrowser() {
  const QUrl page = browser_->source();
  status_->setText(ModalResponder::openUrl(page)
                       ? QStringLiteral("已请系统的浏览器打开本页；如果没有出现，说明本机没有可用的浏览器，可以继续在这里阅读。")
                       : QStringLiteral("本机没有可以打开网页的浏览器，请在这里阅读。"));
}

void PageViewer::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }
