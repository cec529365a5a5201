#include "regulations/question_points.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>

#include "regulations/regulation_rules.h"
#include "shell/services/app_state.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

namespace {

constexpr int kHeadingHeight = 33;
constexpr int kBottomHeight = 36;
constexpr int kHandleWidth = 3;

struct PointsLayout {
  QSize window;
  int listWidth;
};

PointsLayout LayoutFor(const QString& screenMode) {
  if (screenMode == QLatin1String("800")) return {{657, 421}, 185};
  return {{917, 585}, 401};
}

}  // namespace

QuestionPoints::QuestionPoints(Bank& dm, QWidget* parent)
    : ScreenDialog(parent), dm_(dm), articles_(&dm.ADOCn1, QStringLiteral("articleQuery"), this) {
  setObjectName(QStringLiteral("QuestionPoints"));
  setWindowTitle(QStringLiteral("相关考点"));
  setFont(InterfaceFont(14));

  heading_ = new QLabel(QStringLiteral("考点："), this);
  heading_->setObjectName(QStringLiteral("heading"));
  heading_->setAccessibleName(QStringLiteral("法规名称"));
  heading_->setAlignment(Qt::AlignCenter);
  heading_->setFont(InterfaceFont(18, true));
  heading_->setStyleSheet(QStringLiteral("color: #1d3d66;"));

  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("splitter"));
  splitter_->setHandleWidth(kHandleWidth);
  splitter_->setChildrenCollapsible(false);
  list_ = new QListWidget(splitter_);
  list_->setObjectName(QStringLiteral("articleList"));
  list_->setAccessibleName(QStringLiteral("考点列表"));
  list_->setStyleSheet(QStringLiteral("QListWidget { background: #f7faff; border: 1px solid #9db4d0; }"
                                      "QListWidget::item { padding: 3px; }"
                                      "QListWidget::item:selected { background: #2f6db3; color: white; }"));
  text_ = new RichTextView(splitter_);
  text_->setObjectName(QStringLiteral("articleText"));
  text_->setAccessibleName(QStringLiteral("考点内容"));
  splitter_->addWidget(list_);
  splitter_->addWidget(text_);
  connect(splitter_, &QSplitter::splitterMoved, text_->viewport(), [this] { text_->viewport()->update(); });
  connect(list_, &QListWidget::currentRowChanged, this, &QuestionPoints::showArticle);
  connect(&articles_, &Dataset::currentChanged, this, &QuestionPoints::showCurrentArticleText);

  bottomBar_ = new QWidget(this);
  bottomBar_->setObjectName(QStringLiteral("bottomBar"));
  close_ = new QPushButton(QStringLiteral("关  闭"), bottomBar_);
  close_->setObjectName(QStringLiteral("closeButton"));
  close_->setAccessibleName(QStringLiteral("关闭"));
  close_->setFont(InterfaceFont(13));
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

bool QuestionPoints::LoadQuestionPoints(const QString& questionId) {
  const QueryResult result = dm_.ADOCn1.select(
      QStringLiteral("select k3,k4,k5,k6,k7,k8,k9,k10,k11,k12 from tab_answ where a1=?"), {questionId});
  if (result.rows.isEmpty()) return false;
  pointIds_ = PointIdsOfSlots(result.rows.first());
  return !pointIds_.isEmpty();
}

void QuestionPoints::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (!event->spontaneous()) loadFromBank();
}

void QuestionPoints::layOut() {
  const PointsLayout layout = LayoutFor(AppState::screenMode);
  setFixedSize(layout.window);
  const int w = layout.window.width();
  const int middle = layout.window.height() - kHeadingHeight - kBottomHeight;
  heading_->setGeometry(0, 0, w, kHeadingHeight);
  splitter_->setGeometry(0, kHeadingHeight, w, middle);
  splitter_->setSizes({layout.listWidth, w - layout.listWidth - kHandleWidth});
  bottomBar_->setGeometry(0, kHeadingHeight + middle, w, kBottomHeight);
  close_->setGeometry(w - 100, 6, 84, 24);
}

void QuestionPoints::loadFromBank() {
  layOut();
  if (pointIds_.isEmpty()) return;
  // One bound parameter per point id.
  QStringList placeholders;
  for (int i = 0; i < pointIds_.size(); ++i) placeholders.append(QStringLiteral(":p%1").arg(i));
  articles_.setSql(QStringLiteral("select id,n,sn from tab_rule where ftid in(") + placeholders.join(QLatin1Char(',')) +
                   QLatin1Char(')'));
  for (int i = 0; i < pointIds_.size(); ++i) articles_.setParameter(placeholders.at(i), pointIds_.at(i));
  articles_.open();
  articles_.first();
  list_->clear();
  const int title = articles_.columnOf(QStringLiteral("sn"));
  for (int i = 0; i < articles_.recordCount(); ++i) list_->addItem(articles_.fieldAt(i, title).toString());
  if (list_->count() > 0) list_->setCurrentRow(0);
}

void QuestionPoints::showArticle(int line) {
  if (line < 0 || !articles_.active()) return;
  articles_.setRecNo(line + 1);
  showCurrentArticleText();
  // The regulation comes from the article's own row, so line and heading stay in
  // step in whatever order the articles arrive.
  showRegulationName(articles_.text(QStringLiteral("id")));
}

void QuestionPoints::showCurrentArticleText() {
  if (!articles_.active() || articles_.recNo() == 0) return text_->clear();
  text_->setStoredText(articles_.field(QStringLiteral("n")).toByteArray());
}

void QuestionPoints::showRegulationName(const QString& regulationId) {
  const QVariant name = dm_.ADOCn1.scalar(QStringLiteral("select n from tab_fgmc where id=?"), {regulationId});
  if (!name.isNull()) heading_->setText(name.toString());
}

void QuestionPoints::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient back(0, 0, 0, height());
  back.setColorAt(0, QColor(232, 240, 250));
  back.setColorAt(1, QColor(206, 221, 240));
  p.fillRect(rect(), back);
}

bool ShowQuestionPoints(Bank& dm, const QString& questionId, QWidget* parent) {
  QuestionPoints window(dm, parent);
  if (!window.LoadQuestionPoints(questionId)) return false;
  ModalResponder::exec(&window, {QStringLiteral("screen"), window.windowTitle(), questionId, {}});
  // The practice and exam screens come back if they were hidden meanwhile.
  if (parent && !parent->isVisible()) parent->show();
  return true;
}
