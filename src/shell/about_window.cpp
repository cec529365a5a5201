#include "shell/about_window.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "shell/services/app_state.h"
#include "shell/services/message_dialog.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/page_viewer.h"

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

AboutWindow::AboutWindow(QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("AboutWindow"));
  setWindowTitle(QStringLiteral("关于"));
  setFixedSize(395, 266);

  AddText(this, QStringLiteral("Quorvane 安全生产考试学习系统"), InterfaceFont(20, true), {16, 14, 363, 30});
  auto* logo = new QLabel(this);
  logo->setPixmap(QPixmap(AppState::programDir + QStringLiteral("pic/about_logo.png")));
  logo->setAccessibleName(QStringLiteral("Quorvane 标志"));
  logo->setGeometry(16, 54, 96, 96);
  AddText(this,
          QStringLiteral("章节练习 · 模拟考试 · 法规考点 · 学习计划\n版本 %1").arg(QStringLiteral(QUORVANE_VERSION)),
          InterfaceFont(12), {124, 62, 255, 80});
  AddRule(this, 160);
  AddText(this,
          QStringLiteral("Quorvane 工作室\n本软件附带的题库为演示题库，法规条文为便于学习所作的摘录或概述，"
                         "请以正式公布的文本为准。\n© 2026 Quorvane 工作室 保留所有权利。"),
          InterfaceFont(12), {16, 170, 363, 60});
  auto* close = new QPushButton(QStringLiteral("关 闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setGeometry(300, 232, 79, 26);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QPixmap back(AppState::programDir + QStringLiteral("pic/about_back.png"));
  if (!back.isNull()) painter.drawPixmap(rect(), back);
}

void ShowAbout(QWidget* parent) {
  AboutWindow about(parent);
  ModalResponder::exec(&about, {QStringLiteral("dialog"), about.windowTitle(), {}, {QStringLiteral("关 闭")}});
}

void OpenProgramPage(const QString& relativePath, const QString& title, QWidget* parent) {
  const QString path = AppState::programDir + relativePath;
  if (!QFileInfo(path).isFile()) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("找不到文件 %1，请重新安装本软件！").arg(relativePath), 1, 2);
    return;
  }
  PageViewer viewer(title, path, parent);
  ModalResponder::exec(&viewer, {QStringLiteral("dialog"), title, relativePath, {QStringLiteral("关闭")}});
}

void OpenHelp(QWidget* parent) { OpenProgramPage(QStringLiteral("mxhelp.htm"), QStringLiteral("帮助"), parent); }

void OpenRegulationCollection(QWidget* parent) {
  OpenProgramPage(QStringLiteral("htm/fg.htm"), QStringLiteral("法规汇编"), parent);
}
