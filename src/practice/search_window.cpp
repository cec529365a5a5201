#include "practice/search_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QPushButton>
#include <QVBoxLayout>

#include "practice/practice_sets.h"
#include "shell/services/message_dialog.h"
#include "store/bank_trouble.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/marked_rows.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/screen_style.h"

namespace {

constexpr int kListLimit = 200;
const QSize kWindowSize(720, 520);
// A hit shows its heading and three lines of text around the first match.
constexpr int kHitLines = 4;

QString KindNoun(SearchKind kind) {
  return kind == SearchKind::Question ? QStringLiteral("试题") : QStringLiteral("法规条文");
}

QString FirstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0).trimmed(); }

QPushButton* AddButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  button->setMinimumSize(88, 30);
  button->setStyleSheet(ScreenButtonStyleSheet());
  return button;
}

// What failed, then what the learner can do about it.
void ShowSearchFailure(const QString& what, const SqlError& failure) {
  SetBusyCursor(false);
  ShowMessageDialog(QStringLiteral("提示"), what + TroubleAdvice(TroubleOf(failure)), 1, 1);
}

}  // namespace

SearchWindow::SearchWindow(Bank& dm, SearchKind kind, QWidget* parent)
    : ScreenDialog(parent), dm_(dm), kind_(kind) {
  setObjectName(QStringLiteral("SearchWindow"));
  setWindowTitle(QStringLiteral("搜索%1").arg(KindNoun(kind)));
  setFont(InterfaceFont(14));
  resize(kWindowSize);

  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("searchText"));
  text_->setAccessibleName(QStringLiteral("搜索内容"));
  text_->setPlaceholderText(kind == SearchKind::Question ? QStringLiteral("输入题干、选项、解析或笔记中的文字")
                                                         : QStringLiteral("输入条文标题或内容中的文字"));
  text_->setMaxLength(100);
  find_ = AddButton(QStringLiteral("搜索"), QStringLiteral("searchButton"), this);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);
  hits_ = new QStandardItemModel(this);
  results_ = MakeMarkedRowList(hits_, kHitLines, this);
  results_->setObjectName(QStringLiteral("results"));
  results_->setAccessibleName(QStringLiteral("搜索结果"));
  open_ = AddButton(kind == SearchKind::Question ? QStringLiteral("练习") : QStringLiteral("查看"),
                    QStringLiteral("openHit"), this);
  open_->setEnabled(false);
  QPushButton* close = AddButton(QStringLiteral("关闭"), QStringLiteral("close"), this);

  // The title inside too: some window managers show no title bar.
  auto* heading = new QLabel(windowTitle(), this);
  heading->setObjectName(QStringLiteral("heading"));
  heading->setFont(InterfaceFont(16, true));
  auto* top = new QHBoxLayout;
  top->addWidget(text_, 1);
  top->addWidget(find_);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(open_);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->addWidget(heading);
  layout->addLayout(top);
  layout->addWidget(results_, 1);
  layout->addLayout(bottom);

  connect(text_, &QLineEdit::returnPressed, this, &SearchWindow::runSearch);
  connect(find_, &QPushButton::clicked, this, &SearchWindow::runSearch);
  connect(results_, &QListView::activated, this, [this](const QModelIndex& index) { openHit(index.row()); });
  connect(results_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { open_->setEnabled(current.isValid()); });
  connect(open_, &QPushButton::clicked, this, [this] { openHit(results_->currentIndex().row()); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  find_->setDefault(false);
  find_->setAutoDefault(false);
  open_->setAutoDefault(false);
  close->setAutoDefault(false);
}

void SearchWindow::search(const QString& text) {
  text_->setText(text);
  runSearch();
}

void SearchWindow::runSearch() {
  const QString query = text_->text().trimmed();
  if (query.isEmpty()) {
    status_->setText(QStringLiteral("请输入要搜索的文字。"));
    return;
  }
  SetBusyCursor(true);
  SearchResult result;
  try {
    result = SearchBank(dm_.ADOCn1, query, kind_, kListLimit);
  } catch (const SearchIndexDamaged& failure) {
    return ShowSearchFailure(QStringLiteral("搜索索引已损坏，重建未能完成："), failure);
  } catch (const SqlError& failure) {
    return ShowSearchFailure(QStringLiteral("搜索未能完成："), failure);
  }
  SetBusyCursor(false);
  listHits(result, SearchTerms(query));
  const QString status = statusText(result, query);
  status_->setText(result.indexRebuilt ? QStringLiteral("搜索索引已损坏，已重新建立。") + status : status);
}

QString SearchWindow::statusText(const SearchResult& result, const QString& query) const {
  if (!result.searchable) return QStringLiteral("请输入要搜索的文字。");
  if (result.hits.isEmpty()) return QStringLiteral("没有找到包含“%1”的%2。").arg(query, KindNoun(kind_));
  if (result.truncated)
    return QStringLiteral("找到的%1超过 %2 条，只列出前 %2 条，可以再加一个词缩小范围。").arg(KindNoun(kind_)).arg(kListLimit);
  const QString hint = kind_ == SearchKind::Question ? QStringLiteral("双击一道题开始练习。")
                                                     : QStringLiteral("双击一条查看原文。");
  return QStringLiteral("找到 %1 条%2，%3").arg(result.hits.size()).arg(KindNoun(kind_), hint);
}

void SearchWindow::listHits(const SearchResult& result, const QStringList& terms) {
  hits_->clear();
  hitIds_.clear();
  for (const SearchHit& hit : result.hits) {
    hitIds_.append(hit.ref);
    const QString heading = kind_ == SearchKind::Question
                                ? hit.placeName
                                : QStringLiteral("%1　%2").arg(hit.placeName, FirstLine(hit.text));
    auto* item = new QStandardItem(heading + QLatin1Char('\n') + hit.text.simplified().left(120));
    item->setData(QStringLiteral("<div style=\"color:#1f4e8c;font-weight:bold;\">%1</div><div>%2</div>")
                      .arg(heading.toHtmlEscaped(), HitExcerptHtml(hit.text, terms)),
                  MarkedRowDelegate::kMarkupRole);
    hits_->appendRow(item);
  }
  open_->setEnabled(false);
  if (!hitIds_.isEmpty()) results_->setCurrentIndex(hits_->index(0, 0));
}

void SearchWindow::openHit(int row) {
  if (row < 0 || row >= hitIds_.size()) return;
  const QString id = hitIds_.at(row);
  if (kind_ == SearchKind::Article) {
    chosenArticle_ = id;
    accept();
    return;
  }
  const QString statement = QuestionListStatement(hitIds_, id);
  const QString hint = QStringLiteral("搜索结果：%1").arg(text_->text().trimmed());
  if (ShowPracticeSet(dm_, this, statement, hint) != PracticeRun::Practised)
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("这些试题已不在题库中！"), 1, 1);
}

void SearchWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }
