#include "practice/question_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/rich_text_view.h"

namespace {

QLineEdit* AnswerBox(const QString& name, const QString& caption, QWidget* panel, int top) {
  auto* label = new QLabel(caption + QStringLiteral("："), panel);
  label->setGeometry(24, top + 2, 100, 24);
  auto* box = new QLineEdit(panel);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setReadOnly(true);
  box->setGeometry(124, top, 200, 28);
  return box;
}

}  // namespace

QuestionView::QuestionView(QWidget* parent) : QWidget(parent) {
  stems_ = new QSplitter(Qt::Vertical, this);
  upper_ = new RichTextView;
  upper_->setObjectName(QStringLiteral("upperStem"));
  upper_->setAccessibleName(QStringLiteral("题干"));
  lower_ = new RichTextView;
  lower_->setObjectName(QStringLiteral("lowerStem"));
  lower_->setAccessibleName(QStringLiteral("小题题干"));
  stems_->addWidget(upper_);
  stems_->addWidget(lower_);
  stems_->setHandleWidth(6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stems_);

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("answerPanel"));
  panel_->setStyleSheet(QStringLiteral("#answerPanel { background: #f2f7fd; border: 2px solid #5f82ad; }"));
  verdict_ = new QLabel(panel_);
  verdict_->setObjectName(QStringLiteral("verdict"));
  verdict_->setGeometry(24, 24, 600, 30);
  verdict_->setFont(InterfaceFont(20, true));
  yourAnswer_ = AnswerBox(QStringLiteral("yourAnswer"), QStringLiteral("你的答案"), panel_, 78);
  correctAnswer_ = AnswerBox(QStringLiteral("correctAnswer"), QStringLiteral("正确答案"), panel_, 122);
  panel_->setGeometry(0, 0, 0, height());
  stems_->setSizes({1, 0});
}

void QuestionView::showStem(const QByteArray& stem) {
  stems_->setSizes({1, 0});
  upper_->setStoredText(stem);
  lower_->clear();
}

void QuestionView::showComposite(const QByteArray& sharedStem, const QByteArray& ownStem) {
  if (stems_->sizes().value(1) <= 0) stems_->setSizes({std::max(1, height() - 156), 150});
  upper_->setStoredText(sharedStem);
  lower_->setStoredText(ownStem);
}

void QuestionView::clearStems() {
  upper_->clear();
  lower_->clear();
}

bool QuestionView::panelOpen() const { return panel_->width() > 0; }

void QuestionView::slideInPanel(const AnswerPanel& panel) {
  verdict_->setText(panel.verdict);
  verdict_->setStyleSheet(panel.right ? QStringLiteral("color: #1e7a34;") : QStringLiteral("color: #b3261e;"));
  yourAnswer_->setText(panel.yourAnswer);
  correctAnswer_->setText(panel.key);
  slideTo(width());
}

void QuestionView::slideOutPanel() { slideTo(0); }

void QuestionView::closePanelNow() { panel_->resize(0, height()); }

void QuestionView::toggleAnswerPanel(QAbstractButton* toggle, const AnswerPanel& panel) {
  if (toggle->text() == QStringLiteral("答案")) {
    toggle->setText(QStringLiteral("返回"));
    slideInPanel(panel);
  } else {
    toggle->setText(QStringLiteral("答案"));
    slideOutPanel();
  }
}

void QuestionView::shutAnswerPanel(QAbstractButton* toggle) {
  if (toggle->text() != QStringLiteral("返回")) return;
  toggle->setText(QStringLiteral("答案"));
  closePanelNow();
}

void ShowQuestionStem(Bank& dm, QuestionView& view, const QString& id, const QByteArray& ownStem) {
  try {
    if (!id.contains(QLatin1Char('-'))) return view.showStem(ownStem);
    dm.Cn1Query2.close();
    dm.Cn1Query2.setSql(QStringLiteral("select * from tab_title where A1=:A1"));
    dm.Cn1Query2.setParameter(QStringLiteral("A1"), id.left(16));
    dm.Cn1Query2.open();
    view.showComposite(dm.Cn1Query2.isEmpty() ? QByteArray() : dm.Cn1Query2.field(QStringLiteral("A15")).toByteArray(),
                       ownStem);
  } catch (const std::exception&) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法打开试题！"), 1, 2);
  }
}

void QuestionView::slideTo(int target) {
  panel_->raise();
  panel_->show();
  int step = 20;
  int w = panel_->width();
  while (w != target) {
    w = w < target ? std::min(target, w + step) : std::max(target, w - step);
    step += 20;
    panel_->resize(w, height());
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

void QuestionView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  panel_->resize(panel_->width(), height());
}
