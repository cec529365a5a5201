#include "toolkit/page_viewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "toolkit/fonts.h"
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

  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setAccessibleName(close->text());
  close->setStyleSheet(ScreenButtonStyleSheet());
  close->setCursor(Qt::PointingHandCursor);
  close->setFixedSize(79, 28);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->addWidget(browser_, 1);
  column->addLayout(buttons);

  const QScreen* screen = QGuiApplication::primaryScreen();
  resize(screen ? screen->availableSize() * 4 / 5 : QSize(800, 600));
}

void PageViewer::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }
