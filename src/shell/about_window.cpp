#include "shell/about_window.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

#include "shell/services/app_state.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

QLabel* AddText(QWidget* parent, const QString& text, const QFont& font, const QRect& geometry) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setGeometry(geometry);
  label->setWordWrap(true);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

void AddRule(QWidget* parent, int top) {
  for (int line = 0; line < 2; ++line) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #7f9cc0;"));
    rule->setGeometry(16, top + 3 * line, 363, 2);
  }
}

}  // namespace

TFrmAbout::TFrmAbout(QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("TFrmAbout"));
  setWindowTitle(QStringLiteral("关于"));
  setFixedSize(395, 266);

  AddText(this, QStringLiteral("Quorvane 安全生产考试学习系统"), SongFont(20, true), {16, 14, 363, 30});
  auto* logo = new QLabel(this);
  logo->setPixmap(QPixmap(AppState::programDir + QStringLiteral("pic/about_logo.png")));
  logo->setAccessibleName(QStringLiteral("Quorvane 标志"));
  logo->setGeometry(16, 54, 96, 96);
  AddText(this,
          QStringLiteral("章节练习 · 模拟考试 · 法规考点 · 学习计划\n版本 %1").arg(QStringLiteral(QUORVANE_VERSION)),
          SongFont(12), {124, 62, 255, 80});
  AddRule(this, 160);
  AddText(this,
          QStringLiteral("Quorvane 工作室\n本软件附带的题库为演示题库，法规条文为便于学习所作的摘录或概述，"
                         "请以正式公布的文本为准。\n© 2026 Quorvane 工作室 保留所有权利。"),
          SongFont(12), {16, 170, 363, 60});
  auto* close = new QPushButton(QStringLiteral("关 闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setGeometry(300, 232, 79, 26);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmAbout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QPixmap back(AppState::programDir + QStringLiteral("pic/about_back.png"));
  if (!back.isNull()) painter.drawPixmap(rect(), back);
}

void ShowAbout(QWidget* parent) {
  TFrmAbout about(parent);
  ModalResponder::exec(&about, {QStringLiteral("dialog"), about.windowTitle(), {}, {QStringLiteral("关 闭")}});
}

void OpenProgramPage(const QString& relativePath) {
  // The shell's answer is not examined: a missing page shows only the desktop's own error.
  ModalResponder::openUrl(QUrl::fromLocalFile(AppState::programDir + relativePath));
}

void OpenHelp() { OpenProgramPage(QStringLiteral("mxhelp.htm")); }
