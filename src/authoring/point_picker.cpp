/*
 * Runs one dialog with two pages in a stack: a selection page of regulations and their checkable
 * articles, and a read-only page of instructions. Regulations load lazily on the first
 * non-spontaneous show with the selection page current; each regulation chosen reloads its
 * articles from the bank. Ids are kept in lists parallel to the combo box and list items, matched
 * by index. confirm accepts only when some article is checked and the checked ones plus those the
 * question already has stay within kMaxPickedTotal; ShowAuthoringInstructions opens the same
 * dialog on its instructions page.
 */
#include "authoring/point_picker.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

#include "shell/services/bank_failure.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

// Joined with newlines by InstructionsText; empty strings become blank lines and leading spaces
// indent, as the no-wrap text box shows them.
const char* const kInstructionLines[] = {
    "使用方法如下：",
    "",
    "   首先将试题的内容填写在试题内容框内，这是必须填写项，如果试题有对应的",
    "讲解，请把内容填写进解析框内。",
    "",
    "   然后选择或录入待选答案的个数，主要是选择题，例如试题：",
    "",
    "   7月有几天？",
    "   A. 30",
    "   B. 28",
    "   C. 31",
    "   ",
    "   这里的待选答案是A B C，共为3个，也就是我们这里的待选答案个数为3。",
    "   ",
    "   接下来填入答案：",
    "   如果是单选，例如上面的试题，就填写C；",
    "   如果是多选把答案直接填入框内。例如答案是ABD那么答案框内就写ABD；",
    "   如果试题是主观题，则把实际答案同解析内容一起填入解析栏中。答案框中自",
    "动填写1；",
    "",
};

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* heading = new QLabel(text, parent);
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(InterfaceFont(20, true));
  heading->setStyleSheet(QStringLiteral("color: #1d3d66;"));
  // Width 528 is the dialog's fixed width, so the centred text lies in the middle of the whole
  // dialog.
  heading->setGeometry(0, 10, 528, 32);
  return heading;
}

void Caption(const QString& text, const QRect& geometry, QWidget* parent) {
  auto* caption = new QLabel(text, parent);
  caption->setGeometry(geometry);
  caption->setStyleSheet(QStringLiteral("color: #1d3d66; font-weight: bold;"));
}

QPushButton* Button(const QString& caption, const QString& name, const QRect& geometry, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAccessibleName(caption);
  button->setGeometry(geometry);
  return button;
}

void Inform(QWidget* parent, const QString& text) {
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, parent);
}

}  // namespace

PointPicker::PointPicker(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm) {
  setObjectName(QStringLiteral("PointPicker"));
  setWindowTitle(QStringLiteral("欢迎"));
  setFont(InterfaceFont(14));
  setFixedSize(528, 400);
  pages_ = new QStackedWidget(this);
  // Sized from rect() after setFixedSize so the stack fills the dialog. setPage uses the Page
  // value as the stack index, so the addWidget order gives the indexes: selection first,
  // instructions second.
  pages_->setGeometry(rect());
  pages_->addWidget(buildSelectionPage());
  pages_->addWidget(buildInstructionsPage());
}

QWidget* PointPicker::buildSelectionPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("selectionPage"));
  Heading(QStringLiteral("考 点 选 择"), page);
  Caption(QStringLiteral("考点："), {24, 52, 100, 22}, page);
  regulations_ = new QComboBox(page);
  regulations_->setObjectName(QStringLiteral("regulationList"));
  regulations_->setAccessibleName(QStringLiteral("考点"));
  regulations_->setGeometry(24, 76, 480, 28);
  // Each change of regulation rebuilds the article list, dropping any checks made.
  connect(regulations_, &QComboBox::currentIndexChanged, this, &PointPicker::loadArticles);
  Caption(QStringLiteral("条文："), {24, 112, 100, 22}, page);
  articles_ = new QListWidget(page);
  articles_->setObjectName(QStringLiteral("articleList"));
  articles_->setAccessibleName(QStringLiteral("条文"));
  articles_->setGeometry(24, 136, 480, 208);
  articles_->setSpacing(2);
  connect(Button(QStringLiteral("确定"), QStringLiteral("confirm"), {328, 356, 80, 30}, page), &QPushButton::clicked,
          this, &PointPicker::confirm);
  connect(Button(QStringLiteral("关闭"), QStringLiteral("closeSelection"), {424, 356, 80, 30}, page),
          &QPushButton::clicked, this, &QDialog::reject);
  return page;
}

QWidget* PointPicker::buildInstructionsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("instructionsPage"));
  Heading(QStringLiteral("使 用 说 明"), page);
  auto* text = new QPlainTextEdit(InstructionsText(), page);
  text->setObjectName(QStringLiteral("instructions"));
  text->setAccessibleName(QStringLiteral("使用说明"));
  text->setReadOnly(true);
  // The notes break their own lines.
  text->setFont(InterfaceFont(12));
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setGeometry(24, 52, 480, 292);
  connect(Button(QStringLiteral("关闭"), QStringLiteral("closeInstructions"), {424, 356, 80, 30}, page),
          &QPushButton::clicked, this, &QDialog::reject);
  return page;
}

QString PointPicker::InstructionsText() {
  QStringList lines;
  for (const char* line : kInstructionLines) lines.append(QString::fromUtf8(line));
  return lines.join(QLatin1Char('\n'));
}

void PointPicker::setPage(Page page) { pages_->setCurrentIndex(page); }

void PointPicker::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Spontaneous shows, such as restoring a minimised window, do not load; loaded_ keeps later
  // shows from reloading, and the instructions page never queries the bank.
  if (event->spontaneous()) return;
  if (pages_->currentIndex() == SelectionPage && !loaded_)
    GuardOpeningStep(this, QStringLiteral("无法打开考点选择："), [this] { LoadPickerRegulations(); });
}

void PointPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient back(0, 0, 0, height());
  back.setColorAt(0, QColor(236, 243, 251));
  back.setColorAt(1, QColor(210, 224, 242));
  p.fillRect(rect(), back);
}

void PointPicker::LoadPickerRegulations() {
  // Set before the query, so a load that throws is not retried on the next show.
  loaded_ = true;
  const QueryResult rows =
      dm_.ADOCn1.select(QStringLiteral("select n, id from tab_fgmc where len(id) = 6 or len(id)=1"));
  // Blocks currentIndexChanged while the list is rebuilt, so loadArticles runs once below rather
  // than once per item added.
  const QSignalBlocker quiet(regulations_);
  regulations_->clear();
  regulationIds_.clear();
  for (const QVariantList& row : rows.rows) {
    regulations_->addItem(row[0].toString().trimmed());
    // Index i of regulationIds_ is the id of combo entry i.
    regulationIds_.append(row[1].toString());
  }
  // With no regulations the index is -1 and loadArticles returns at once, leaving the article list
  // as it was.
  regulations_->setCurrentIndex(regulations_->count() > 0 ? 0 : -1);
  loadArticles();
}

// A new regulation starts with no article checked.
void PointPicker::loadArticles() {
  const int index = regulations_->currentIndex();
  if (index < 0) return;
  const QueryResult rows =
      dm_.ADOCn1.select(QStringLiteral("select sn, ftid from tab_rule where id = ?"), {regulationIds_[index]});
  articles_->clear();
  articleIds_.clear();
  for (const QVariantList& row : rows.rows) {
    auto* item = new QListWidgetItem(row[0].toString().trimmed(), articles_);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Index i of articleIds_ is the id of list item i, which checkedPoints relies on.
    articleIds_.append(row[1].toString());
  }
  if (articles_->count() > 0) articles_->setCurrentRow(0);
}

QVector<PickedPoint> PointPicker::checkedPoints() const {
  QVector<PickedPoint> picked;
  for (int i = 0; i < articles_->count(); ++i)
    if (articles_->item(i)->checkState() == Qt::Checked) picked.append({articleIds_[i], articles_->item(i)->text()});
  return picked;
}

QString PointPicker::regulationName() const { return regulations_->currentText(); }

void PointPicker::confirm() {
  const auto picked = checkedPoints().size();
  if (picked == 0) {
    Inform(this, QStringLiteral("请选择对应考点，退出请按关闭按钮！"));
  } else if (existingPointCount_ + picked <= kMaxPickedTotal) {
    accept();
  } else {
    Inform(this, QStringLiteral("对应考点最多不能超过7条，已有考点") + QString::number(existingPointCount_) +
                     QStringLiteral("条！"));
  }
}

void ShowAuthoringInstructions(Bank& dm, QWidget* parent) {
  // A picker of its own opened on the instructions page; since showEvent loads only for the
  // selection page, no bank query runs.
  PointPicker picker(dm, parent);
  picker.setPage(PointPicker::InstructionsPage);
  ModalResponder::exec(&picker, {QStringLiteral("screen"), picker.windowTitle(), QStringLiteral("使用说明"), {}});
}
