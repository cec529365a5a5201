#include "regulations/regulation_browser.h"

#include <QShowEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "practice/rule_practice_screen.h"
#include "practice/search_window.h"
#include "regulations/regulation_rules.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/screen_style.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/spoken_text.h"

namespace {

const QString kMostCaption = QStringLiteral("重点(&M)");
const QString kAllCaption = QStringLiteral("全部(&A)");
const QString kCatalogueTitle = QStringLiteral("考 点 目 录");

constexpr int kNameColumn = 0;
constexpr int kQuestionsColumn = 1;
constexpr int kCounterColumnWidth = 80;
constexpr int kLoadedRowHeight = 22;
constexpr int kSetupRowHeight = 36;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 22;
constexpr int kTitleHeight = 36;
constexpr int kMargin = 4;

// A caption without its "(&X)" mnemonic.
QString AccessibleCaption(const QString& caption) {
  const qsizetype mnemonic = caption.indexOf(QStringLiteral("(&"));
  return mnemonic < 0 ? caption : caption.left(mnemonic);
}

}  // namespace

// The article view: the list of the open regulation's articles beside the text of the
// current one and its note.
class RegulationBrowser::ArticlePanel : public QSplitter {
 public:
  explicit ArticlePanel(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("articlePanel"));
    setChildrenCollapsible(false);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("articleList"));
    list->setAccessibleName(QStringLiteral("条文列表"));
    list->setFont(InterfaceFont(14));
    list->setStyleSheet(QStringLiteral("QListWidget { background: #f7faff; border: 1px solid #9db4d0; }"
                                       "QListWidget::item { padding: 3px; }"
                                       "QListWidget::item:selected { background: #2f6db3; color: white; }"));
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    text = new RichTextView(right);
    text->setObjectName(QStringLiteral("articleText"));
    text->setAccessibleName(QStringLiteral("条文内容"));
    note = new QLabel(right);
    note->setObjectName(QStringLiteral("articleNote"));
    note->setFont(InterfaceFont(13));
    note->setFixedHeight(24);
    note->setStyleSheet(QStringLiteral("color: #8a2a12; background: #fff6df; border: 1px solid #e8c77a; "
                                       "padding-left: 4px;"));
    column->addWidget(text, 1);
    column->addWidget(note);
    addWidget(list);
    addWidget(right);
    setStretchFactor(1, 1);
  }

  void fitTo(const QRect& area) {
    setGeometry(area);
    const int listWidth = area.width() * 3 / 10;
    setSizes({listWidth, area.width() - listWidth});
  }

  QListWidget* list;
  RichTextView* text;
  QLabel* note;
};

RegulationBrowser::RegulationBrowser(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("RegulationBrowser"));
  setWindowTitle(QStringLiteral("考试大纲"));
  setFont(InterfaceFont(14));
  compact_ = AppState::screenMode == QLatin1String("800");

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("title"));
  ShowSpokenText(title_, QStringLiteral("法规目录"));
  title_->setAlignment(Qt::AlignCenter);
  title_->setFont(InterfaceFont(compact_ ? 18 : 22, true));
  title_->setStyleSheet(QStringLiteral("color: #1d3d66;"));

  grid_ = new QTableWidget(0, 5, this);
  grid_->setObjectName(QStringLiteral("catalogueGrid"));
  grid_->setAccessibleName(QStringLiteral("法规目录"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setHighlightSections(false);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid_->setStyleSheet(QStringLiteral("QTableWidget { background: white; gridline-color: #c9d6e6; "
                                      "selection-background-color: #2f6db3; }"));
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { openChosenRegulation(); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) { showRegulationTip(row); });

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("searchBox"));
  search_->setAccessibleName(QStringLiteral("检索内容"));
  connect(search_, &QLineEdit::returnPressed, this, &RegulationBrowser::findRegulation);
  find_ = addButton(QStringLiteral("检索(&F)"), QStringLiteral("findButton"));
  select_ = addButton(QStringLiteral("选定(&S)"), QStringLiteral("selectButton"));
  fullText_ = addButton(QStringLiteral("全文(&T)"), QStringLiteral("fullTextButton"));
  fullText_->setToolTip(QStringLiteral("在所有法规条文的标题和内容中搜索"));
  most_ = addButton(kMostCaption, QStringLiteral("mostButton"));
  question_ = addButton(QStringLiteral("练习(&P)"), QStringLiteral("questionButton"));
  back_ = addButton(QStringLiteral("返回(&B)"), QStringLiteral("backButton"));
  exit_ = addButton(QStringLiteral("退出(&E)"), QStringLiteral("exitButton"));
  connect(find_, &QPushButton::clicked, this, &RegulationBrowser::findRegulation);
  connect(select_, &QPushButton::clicked, this, &RegulationBrowser::openChosenRegulation);
  connect(fullText_, &QPushButton::clicked, this, &RegulationBrowser::searchArticles);
  connect(most_, &QPushButton::clicked, this, &RegulationBrowser::showKeyArticles);
  connect(question_, &QPushButton::clicked, this, &RegulationBrowser::practiseArticleQuestions);
  connect(back_, &QPushButton::clicked, this, &RegulationBrowser::goBack);
  connect(exit_, &QPushButton::clicked, this, &RegulationBrowser::leave);
  most_->setEnabled(false);
  question_->setEnabled(false);
  back_->hide();

  // The text view follows the current article while it is bound.
  connect(&dm_.m_queryDetail, &Dataset::currentChanged, this, &RegulationBrowser::showCurrentArticleText);

  SetupCatalogueGrid();
  LoadCatalogue();
}

RegulationBrowser::~RegulationBrowser() = default;

QPushButton* RegulationBrowser::addButton(const QString& caption, const QString& name) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  b->setAccessibleName(AccessibleCaption(caption));
  b->setFont(InterfaceFont(13));
  b->setCursor(Qt::PointingHandCursor);
  // Enter belongs to the search box, not to whichever button a dialog would press.
  b->setAutoDefault(false);
  return b;
}

QListWidget* RegulationBrowser::articleList() const { return panel_ ? panel_->list : nullptr; }

void RegulationBrowser::SetupCatalogueGrid() {
  const QString nameHeader = compact_ ? QStringLiteral("                   法 规 名 称")
                                      : QStringLiteral("                             法 规 名 称");
  grid_->setHorizontalHeaderLabels(
      {nameHeader, QStringLiteral("  题  数"), QStringLiteral(" 已做题数"), QStringLiteral(" 已做道次"), QStringLiteral(" 做错道次")});
  grid_->setColumnWidth(kNameColumn, compact_ ? 410 : 554);
  for (int c = kQuestionsColumn; c < grid_->columnCount(); ++c) grid_->setColumnWidth(c, kCounterColumnWidth);
  for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowHeight(r, kSetupRowHeight);
}

void RegulationBrowser::LoadCatalogue() {
  catalogueIds_.clear();
  Dataset& catalogue = dm_.m_query;
  catalogue.close();
  catalogue.setSql(QStringLiteral("select * from tab_fgmc order by bh"));
  catalogue.open();
  if (catalogue.isEmpty()) return;
  grid_->setRowCount(0);
  const char* const counters[] = {"q", "q1", "q2", "q4"};
  for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
    const int row = grid_->rowCount();
    grid_->insertRow(row);
    grid_->setRowHeight(row, kLoadedRowHeight);
    grid_->setItem(row, kNameColumn, new QTableWidgetItem(catalogue.text(QStringLiteral("n"))));
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(PadCounter(catalogue.text(QString::fromLatin1(counters[c]))));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid_->setItem(row, kQuestionsColumn + c, item);
    }
    catalogueIds_.append(catalogue.text(QStringLiteral("id")));
  }
}

void RegulationBrowser::applyRowHeights() {
  const int height = compact_ ? 30 : 35;
  for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowHeight(r, height);
}

int RegulationBrowser::FindRegulationRow() const {
  if (grid_->rowCount() == 0 || search_->text().isEmpty()) return -1;
  QStringList names;
  for (int r = 0; r < grid_->rowCount(); ++r) names.append(grid_->item(r, kNameColumn)->text());
  return ::FindRegulationRow(names, search_->text());
}

void RegulationBrowser::findRegulation() {
  const int row = FindRegulationRow();
  if (row < 0) return;
  grid_->selectRow(row);
  grid_->scrollToItem(grid_->item(row, kNameColumn));
}

void RegulationBrowser::showRegulationTip(int row) {
  if (row < 0 || row >= grid_->rowCount()) return;
  setToolTip(grid_->item(row, kNameColumn)->text());
}

void RegulationBrowser::computeKeyThreshold(int row, const QString& id) {
  std::optional<qint64> articles;
  try {
    articles = dm_.ADOCn1.scalar(QStringLiteral("select count(*) as icou1 from tab_rule where (id = ?)"), {id})
                   .toLongLong();
  } catch (const SqlError&) {
    // A threshold of 1 shows every article with questions as a key one.
  }
  keyThreshold_ = KeyThreshold(grid_->item(row, kQuestionsColumn)->text(), articles);
}

void RegulationBrowser::openChosenRegulation() {
  const int row = grid_->currentRow();
  if (row < 0 || row >= catalogueIds_.size()) return;
  const QString id = catalogueIds_.at(row);
  if (IsHeadingId(id)) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请选择具体章节!"), 3, 1);
    return;
  }
  computeKeyThreshold(row, id);
  SwitchView(View::Articles);
  Dataset& articles = dm_.m_queryDetail;
  articles.close();
  articles.setFiltered(false);
  articles.setFilter({});
  articles.setSql(QStringLiteral("select * from tab_rule where id=:id order by ftid"));
  articles.setParameter(QStringLiteral(":id"), id);
  articles.open();
  articles.first();
  if (articles.isEmpty()) {
    ShowArticleNote();
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("找不到法规!"),
                               QMessageBox::Ok, this);
    return;
  }
  showArticlesFromFirst();
}

void RegulationBrowser::BuildArticleList() {
  QListWidget* list = panel_->list;
  list->clear();
  const Dataset& articles = dm_.m_queryDetail;
  const int title = articles.columnOf(QStringLiteral("sn"));
  const int questions = articles.columnOf(QStringLiteral("q"));
  for (int i = 0; i < articles.recordCount(); ++i)
    list->addItem(ArticleLine(articles.fieldAt(i, title).toString(), articles.fieldAt(i, questions).toLongLong()));
}

// Line 0, the text bound again, the first record and its note.
void RegulationBrowser::showArticlesFromFirst() {
  BuildArticleList();
  textBound_ = true;
  if (panel_->list->count() > 0) panel_->list->setCurrentRow(0);
  dm_.m_queryDetail.first();
  showCurrentArticleText();
  ShowArticleNote();
}

void RegulationBrowser::showCurrentArticleText() {
  if (!textBound_ || !panel_) return;
  const Dataset& articles = dm_.m_queryDetail;
  if (!articles.active() || articles.recNo() == 0) {
    panel_->text->clear();
    return;
  }
  panel_->text->setStoredText(articles.field(QStringLiteral("n")).toByteArray());
}

void RegulationBrowser::ShowArticleNote() {
  const Dataset& articles = dm_.m_queryDetail;
  if (!panel_ || !articles.active() || articles.recNo() == 0) {
    if (panel_) ShowSpokenText(panel_->note, {});
    question_->setEnabled(false);
    return;
  }
  const qint64 questions = articles.integer(QStringLiteral("q"));
  ShowSpokenText(panel_->note,
                 ArticleNote(questions, articles.integer(QStringLiteral("q1")), articles.integer(QStringLiteral("q2")),
                             articles.integer(QStringLiteral("q4"))));
  question_->setEnabled(questions > 0);
}

void RegulationBrowser::openChosenListItem() {
  if (!panel_) return;
  QListWidget* list = panel_->list;
  if (list->currentRow() < 0) {
    if (list->count() == 0) return;
    list->setCurrentRow(0);
  }
  Dataset& articles = dm_.m_queryDetail;
  if (!articles.active()) return;
  articles.setRecNo(list->currentRow() + 1);
  ShowArticleNote();
}

bool RegulationBrowser::ToggleKeyArticles(int flag) {
  Dataset& articles = dm_.m_queryDetail;
  if (!articles.active() || !panel_) return false;
  textBound_ = false;
  articles.setFilter(flag == 0 ? QStringLiteral("q >=") + QString::number(keyThreshold_) : QString());
  articles.setFiltered(true);
  if (!articles.isEmpty()) {
    showArticlesFromFirst();
    return true;
  }
  articles.setFilter({});
  showArticlesFromFirst();
  return false;
}

void RegulationBrowser::showKeyArticles() {
  if (!ToggleKeyArticles(keyFlag_)) {
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                               QStringLiteral("此法规暂无重点内容！"), QMessageBox::Ok, this);
    return;
  }
  keyFlag_ = keyFlag_ == 0 ? 1 : 0;
  most_->setText(keyFlag_ == 0 ? kMostCaption : kAllCaption);
  most_->setAccessibleName(AccessibleCaption(most_->text()));
}

void RegulationBrowser::practiseArticleQuestions() {
  if (!panel_ || !panel_->list->currentItem()) return;
  Dataset& articles = dm_.m_queryDetail;
  if (!articles.active() || articles.recNo() == 0) return;
  // The article's own id finds its questions, whatever its title holds.
  const QString title = ArticleTitleOfLine(panel_->list->currentItem()->text());
  AppState::practiceSql = ArticlePracticeStatement(articles.text(QStringLiteral("ftid")));
  SetBusyCursor(true);
  bool opened = false;
  try {
    RulePracticeScreen practice(dm_, this);
    practice.setWindowTitle(QString());
    if (practice.OpenPracticeSet()) {
      // The practice screen covers the browser: hiding a modal window would end it.
      opened = true;
      SetBusyCursor(false);
      practice.setHint(title);
      ModalResponder::exec(&practice, {QStringLiteral("screen"), QStringLiteral("考点练习"), AppState::practiceSql, {}});
    } else {
      SetBusyCursor(false);
      ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("恭喜你，习题已做完！"), 1, 0);
    }
  } catch (const std::exception& failure) {
    // Refused at its start, the run wrote nothing and the browser stays as it was.
    ReportBankFailure(opened ? BankLead::kStepNotDone : BankLead::kPracticeNotStarted, failure);
  }
  GuardBankStep(QStringLiteral("无法刷新法规条文："), [this] { refreshAfterPractice(); });
}

// The practice recorded answers into the article counters: read them again.
void RegulationBrowser::refreshAfterPractice() {
  SetBusyCursor(false);
  Dataset& articles = dm_.m_queryDetail;
  if (articles.active()) {
    articles.requery();
    showCurrentArticleText();
  }
  openChosenListItem();
  if (!isVisible()) show();
}

void RegulationBrowser::SwitchView(View view) {
  view_ = view;
  const bool catalogue = view == View::Catalogue;
  search_->setVisible(catalogue);
  find_->setVisible(catalogue);
  select_->setVisible(catalogue);
  fullText_->setVisible(catalogue);
  most_->setEnabled(!catalogue);
  question_->setEnabled(!catalogue);
  back_->setVisible(!catalogue);
  grid_->setVisible(catalogue);
  if (catalogue) {
    textBound_ = false;
    ShowSpokenText(title_, kCatalogueTitle);
    return;
  }
  delete panel_;
  panel_ = new ArticlePanel(this);
  panel_->fitTo(grid_->geometry());
  connect(panel_->list, &QListWidget::currentRowChanged, this, [this] { openChosenListItem(); });
  panel_->show();
  const int row = grid_->currentRow();
  if (row >= 0) ShowSpokenText(title_, grid_->item(row, kNameColumn)->text().trimmed());
}

void RegulationBrowser::goBack() {
  const int row = grid_->currentRow();
  SwitchView(View::Catalogue);
  SetupCatalogueGrid();
  LoadCatalogue();
  applyRowHeights();
  if (row >= 0 && row < grid_->rowCount()) grid_->selectRow(row);
  delete panel_;
  panel_ = nullptr;
  keyFlag_ = 0;
  most_->setText(kMostCaption);
  most_->setAccessibleName(AccessibleCaption(kMostCaption));
}

void RegulationBrowser::searchArticles() {
  SearchWindow window(dm_, SearchKind::Article, this);
  if (!search_->text().trimmed().isEmpty()) window.search(search_->text());
  ModalResponder::exec(&window, {QStringLiteral("screen"), window.windowTitle(), search_->text(), {}});
  if (!window.chosenArticle().isEmpty()) ShowArticle(window.chosenArticle());
}

void RegulationBrowser::ShowArticle(const QString& articleId) {
  const QString regulation = articleId.left(6);
  int row = -1;
  for (int i = 0; i < catalogueIds_.size() && row < 0; ++i)
    if (catalogueIds_.at(i).compare(regulation, Qt::CaseInsensitive) == 0) row = i;
  if (row < 0) return;
  if (view_ == View::Articles) goBack();
  grid_->selectRow(row);
  openChosenRegulation();
  const Dataset& articles = dm_.m_queryDetail;
  if (!panel_ || !articles.active()) return;
  const int column = articles.columnOf(QStringLiteral("ftid"));
  for (int i = 0; i < articles.recordCount(); ++i)
    if (articles.fieldAt(i, column).toString().compare(articleId, Qt::CaseInsensitive) == 0)
      return panel_->list->setCurrentRow(i);
}

void RegulationBrowser::leave() { close(); }

void RegulationBrowser::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (!event->spontaneous()) loadFromBank();
}

void RegulationBrowser::loadFromBank() {
  const QString& mode = AppState::screenMode;
  const QSize size = mode == QLatin1String("1024") ? QSize(900, 599)
                     : compact_                    ? QSize(760, 504)
                                                   : QSize(790, 571);
  setFixedSize(size);
  const int bottomRow = compact_ ? 425 : 520;
  title_->setGeometry(kMargin, 8, size.width() - 2 * kMargin, kTitleHeight);
  const int areaTop = 8 + kTitleHeight + 6;
  const QRect area(kMargin, areaTop, size.width() - 2 * kMargin, bottomRow - areaTop - 10);
  grid_->setGeometry(area);
  if (panel_) panel_->fitTo(area);
  search_->setGeometry(8, bottomRow, 200, kButtonHeight);
  const QList<QPair<QPushButton*, int>> lefts = {{find_, 218}, {select_, 316}, {most_, 400}, {question_, 484},
                                                 {back_, 568},  {exit_, 652}};
  for (const auto& [button, left] : lefts) button->setGeometry(left, bottomRow, kButtonWidth, kButtonHeight);
  // The catalogue has no 返回: the full-text search takes its place.
  fullText_->setGeometry(568, bottomRow, kButtonWidth, kButtonHeight);
  applyRowHeights();
  if (grid_->currentRow() < 0 && grid_->rowCount() > 0) grid_->selectRow(0);
  SetBusyCursor(false);
}

void RegulationBrowser::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void RegulationBrowser::closingStep() {
  textBound_ = false;
  Dataset& articles = dm_.m_queryDetail;
  articles.close();
  articles.setFiltered(false);
  articles.setFilter({});
  dm_.m_query.close();
}
