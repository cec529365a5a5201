/*
 * Builds the pieces of the authoring screens: a rich-text editor with a format bar, a panel of
 * question attributes with linked knowledge points, and a frameless window base that places its
 * children by designed rectangles. The editor loads stored RTF into its QTextEdit, respaces the
 * lines and keeps the RTF it would write back, so changed() compares like with like. The attribute
 * panel keeps pointIds_ and the rows of its list widget in step by index, and the rows of its type
 * list in step with types_. The window records rectangles through place() and applies them,
 * scaled, only when layOut() runs.
 */
#include "authoring/authoring_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "authoring/point_picker.h"
#include "shell/services/app_state.h"
#include "toolkit/screen_style.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rtf_codec.h"

namespace {

// Sizes offered in the size list; the size list compares the cursor's point size with these
// doubles, so a size not listed here shows as the default entry.
const double kPointSizes[] = {9, 10.5, 12, 14, 16, 18, 22, 26};

struct NamedColour {
  const char* name;
  QColor colour;
};

// The name is the text shown in the colour list; the colour itself rides along as item data and is
// read back with value<QColor>().
const NamedColour kColours[] = {
    {"黑色", QColor(0, 0, 0)},    {"红色", QColor(192, 0, 0)},   {"蓝色", QColor(0, 64, 176)},
    {"绿色", QColor(0, 128, 64)}, {"橙色", QColor(214, 110, 0)},
};

// Index into kPointSizes; it has to move with that table if the table changes.
constexpr int kDefaultSizeIndex = 3;  // 14 pt

QString ButtonStyleSheet() {
  return QStringLiteral(
      "QPushButton { border: 1px solid #5f82ad; border-radius: 6px; color: #13294b; padding: 2px 6px;"
      " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #cfdcec); }"
      "QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #aec6e6); }"
      "QPushButton:disabled { color: #9aa5b1; border-color: #b8c4d2; background: #e9eef4; }"
      "QLabel[caption=\"true\"] { color: #1d3d66; font-weight: bold; }");
}

QLabel* CaptionLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The property lets the window's style sheet rule QLabel[caption="true"] colour the label and
  // set it bold.
  label->setProperty("caption", true);
  return label;
}

}  // namespace

// Every edit is upper-cased in place and accepted whatever it holds, so typing "ab" leaves "AB";
// the length limit is left to setMaxLength.
QValidator::State UpperCaseValidator::validate(QString& input, int&) const {
  input = input.toUpper();
  return Acceptable;
}

// ---------------------------------------------------------------- RichTextEditor

RichTextEditor::RichTextEditor(const QString& name, const QString& accessibleName, QWidget* parent) : QWidget(parent) {
  setObjectName(name + QStringLiteral("Editor"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(3);
  column->addLayout(bar);

  bold_ = addStyleButton(QStringLiteral("B"), name + QStringLiteral("Bold"), QStringLiteral("加粗"));
  italic_ = addStyleButton(QStringLiteral("I"), name + QStringLiteral("Italic"), QStringLiteral("倾斜"));
  underline_ = addStyleButton(QStringLiteral("U"), name + QStringLiteral("Underline"), QStringLiteral("下划线"));
  // Each button's own face shows the style it toggles.
  QFont boldFace = bold_->font();
  boldFace.setBold(true);
  bold_->setFont(boldFace);
  QFont italicFace = italic_->font();
  italicFace.setItalic(true);
  italic_->setFont(italicFace);
  QFont underlineFace = underline_->font();
  underlineFace.setUnderline(true);
  underline_->setFont(underlineFace);
  for (QToolButton* b : {bold_, italic_, underline_}) bar->addWidget(b);

  size_ = new QComboBox(this);
  size_->setObjectName(name + QStringLiteral("Size"));
  size_->setAccessibleName(QStringLiteral("字号"));
  size_->setToolTip(QStringLiteral("字号"));
  // The point size is stored as item data; the activated handler and findData in
  // showFormatAtCursor both read it.
  for (double points : kPointSizes) size_->addItem(QString::number(points), points);
  size_->setCurrentIndex(kDefaultSizeIndex);
  bar->addWidget(size_);
  colour_ = new QComboBox(this);
  colour_->setObjectName(name + QStringLiteral("Colour"));
  colour_->setAccessibleName(QStringLiteral("颜色"));
  colour_->setToolTip(QStringLiteral("颜色"));
  for (const NamedColour& c : kColours) colour_->addItem(QString::fromUtf8(c.name), c.colour);
  bar->addWidget(colour_);
  bar->addStretch();

  edit_ = new QTextEdit(this);
  edit_->setObjectName(name);
  edit_->setAccessibleName(accessibleName);
  edit_->setAcceptRichText(true);
  edit_->document()->setDefaultFont(InterfaceFont(16));
  // Spacing the empty document means the first paragraph typed already gets the wider lines.
  spaceLines();
  column->addWidget(edit_, 1);

  // toggled also fires on setChecked, which is why showFormatAtCursor blocks these buttons'
  // signals while it syncs them.
  connect(bold_, &QToolButton::toggled, this, [this](bool on) {
    mergeFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  });
  connect(italic_, &QToolButton::toggled, this,
          [this](bool on) { mergeFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
  connect(underline_, &QToolButton::toggled, this,
          [this](bool on) { mergeFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
  // activated fires only on a user's pick, so setCurrentIndex in showFormatAtCursor never restyles
  // text.
  connect(size_, &QComboBox::activated, this, [this](int index) {
    const double points = size_->itemData(index).toDouble();
    mergeFormat([points](QTextCharFormat& f) { f.setFontPointSize(points); });
  });
  connect(colour_, &QComboBox::activated, this, [this](int index) {
    const QColor colour = colour_->itemData(index).value<QColor>();
    mergeFormat([colour](QTextCharFormat& f) { f.setForeground(colour); });
  });
  // Keeps the buttons and the size list showing the format under the cursor as it moves.
  connect(edit_, &QTextEdit::currentCharFormatChanged, this, &RichTextEditor::showFormatAtCursor);
}

QToolButton* RichTextEditor::addStyleButton(const QString& caption, const QString& name,
                                            const QString& accessibleName) {
  auto* b = new QToolButton(this);
  b->setText(caption);
  b->setObjectName(name);
  b->setAccessibleName(accessibleName);
  b->setToolTip(accessibleName);
  b->setCheckable(true);
  b->setFixedSize(26, 24);
  return b;
}

// Applies to the selection, or to what is typed next when nothing is selected.
void RichTextEditor::mergeFormat(const std::function<void(QTextCharFormat&)>& change) {
  // The format starts empty and holds only the one property the change sets, so merging it leaves
  // every other property of the text as it was.
  QTextCharFormat format;
  change(format);
  QTextCursor cursor = edit_->textCursor();
  if (cursor.hasSelection()) cursor.mergeCharFormat(format);
  edit_->mergeCurrentCharFormat(format);
  // Focus returns from the tool button or list to the text, so typing carries on with the new
  // format.
  edit_->setFocus();
}

void RichTextEditor::showFormatAtCursor() {
  const QTextCharFormat format = edit_->currentCharFormat();
  const QSignalBlocker quietBold(bold_), quietItalic(italic_), quietUnderline(underline_);
  bold_->setChecked(format.fontWeight() >= QFont::Bold);
  italic_->setChecked(format.fontItalic());
  underline_->setChecked(format.fontUnderline());
  // A text with no explicit size reports 0, which findData misses (-1), so the default entry is
  // shown.
  const int sizeIndex = size_->findData(format.fontPointSize());
  size_->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : kDefaultSizeIndex);
}

void RichTextEditor::load(const QByteArray& stored) {
  // Loading replaces the block formats, so the line spacing is applied again afterwards.
  RtfToDocument(stored, edit_->document());
  spaceLines();
  // Taken after spacing and from the writer, so a stored text that the writer would word
  // differently does not count as a change.
  loaded_ = rtf();
}

// The Song face sets its lines tight; give them the room the practice screens give them.
void RichTextEditor::spaceLines() {
  QTextCursor cursor(edit_->document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat spacing;
  // 150 means one and a half times the font's normal line height.
  spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  cursor.mergeBlockFormat(spacing);
}

QByteArray RichTextEditor::rtf() const { return DocumentToRtf(*edit_->document()); }

QString RichTextEditor::plainText() const { return edit_->toPlainText(); }

// Compares RTF bytes, so a format change with the same letters counts as a change.
bool RichTextEditor::changed() const { return rtf() != loaded_; }

void RichTextEditor::clear() {
  // Clearing drops the block formats along with the text, hence the respacing.
  edit_->clear();
  spaceLines();
}

// ---------------------------------------------------------------- QuestionAttributePanel

QuestionAttributePanel::QuestionAttributePanel(Bank& dm, const AttributeCaptions& captions, QWidget* parent)
    : QWidget(parent), dm_(dm), captions_(captions) {
  setObjectName(QStringLiteral("attributes"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(10);

  optionCount_ = new QSpinBox(this);
  optionCount_->setObjectName(QStringLiteral("optionCount"));
  optionCount_->setAccessibleName(captions.optionCount);
  optionCount_->setRange(1, 7);
  answer_ = new QLineEdit(this);
  answer_->setObjectName(QStringLiteral("answer"));
  answer_->setAccessibleName(captions.answer);
  answer_->setMaxLength(100);
  // The validator is parented to the line edit and goes away with it.
  answer_->setValidator(new UpperCaseValidator(answer_));
  // A fixed list: a typed name could miss every type and lose the question's type.
  typeList_ = new QComboBox(this);
  typeList_->setObjectName(QStringLiteral("typeList"));
  typeList_->setAccessibleName(captions.type);
  typeList_->setEditable(false);
  // Runs only on a user's pick; selectTypeCode and selectFirstType change the index without
  // applying the rule.
  connect(typeList_, &QComboBox::activated, this, &QuestionAttributePanel::applyTypeRule);

  pointCaption_ = CaptionLabel(QStringLiteral("对应考点："), this);
  addPoints_ = new QPushButton(captions.addPoints, this);
  addPoints_->setObjectName(QStringLiteral("addPoints"));
  addPoints_->setAccessibleName(captions.addPoints);
  connect(addPoints_, &QPushButton::clicked, this, &QuestionAttributePanel::AddKnowledgePoints);
  pointLabels_ = new QListWidget(this);
  pointLabels_->setObjectName(QStringLiteral("pointList"));
  pointLabels_->setAccessibleName(QStringLiteral("对应考点"));
  pointLabels_->setToolTip(QStringLiteral("选中考点后按[Delete]键可以去掉该考点"));
  pointLabels_->setWordWrap(true);
  pointLabels_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pointLabels_->installEventFilter(this);

  grid->addWidget(CaptionLabel(captions.optionCount, this), 0, 0);
  grid->addWidget(optionCount_, 0, 1);
  grid->addWidget(CaptionLabel(captions.answer, this), 1, 0);
  grid->addWidget(answer_, 1, 1);
  grid->addWidget(CaptionLabel(captions.type, this), 2, 0);
  grid->addWidget(typeList_, 2, 1);
  grid->addWidget(pointCaption_, 3, 0);
  grid->addWidget(addPoints_, 3, 1);
  grid->addWidget(pointLabels_, 4, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(1, 1);
}

// Items are added in the order of types_, so a list index is also an index into types_.
void QuestionAttributePanel::setTypes(const QVector<QuestionType>& types) {
  types_ = types;
  typeList_->clear();
  for (const QuestionType& type : types) typeList_->addItem(type.name);
}

std::optional<QuestionType> QuestionAttributePanel::selectedType() const {
  const int index = typeList_->currentIndex();
  // An index of -1 (nothing chosen, or a cleared list) gives no type.
  if (index < 0 || index >= types_.size()) return std::nullopt;
  return types_[index];
}

void QuestionAttributePanel::selectTypeCode(int code) {
  // Takes the first type with the code; with none, -1 leaves the list showing nothing.
  int found = -1;
  for (int i = 0; i < types_.size() && found < 0; ++i)
    if (types_[i].code == code) found = i;
  typeList_->setCurrentIndex(found);
}

void QuestionAttributePanel::selectFirstType() { typeList_->setCurrentIndex(types_.isEmpty() ? -1 : 0); }

void QuestionAttributePanel::enableAnswerFields() {
  optionCount_->setEnabled(true);
  answer_->setEnabled(true);
}

void QuestionAttributePanel::applyTypeRule() {
  // Fields are enabled first, so moving from a subjective type back to another frees them again.
  enableAnswerFields();
  const auto type = selectedType();
  if (!type || !IsSubjectiveTypeName(type->name)) return;
  // A subjective type gets one option and the fixed answer "1", both locked.
  optionCount_->setValue(1);
  optionCount_->setEnabled(false);
  answer_->setText(QStringLiteral("1"));
  answer_->setEnabled(false);
}

void QuestionAttributePanel::setPointRowVisible(bool visible) {
  for (QWidget* w : std::initializer_list<QWidget*>{pointCaption_, addPoints_, pointLabels_}) w->setVisible(visible);
}

// The id and the label are appended together, so row i of the list always belongs to pointIds_[i];
// removeSelectedPoint depends on this.
void QuestionAttributePanel::addPoint(const QString& id, const QString& label) {
  pointIds_.append(id);
  pointLabels_->addItem(label);
}

void QuestionAttributePanel::clearPoints() {
  pointIds_.clear();
  pointLabels_->clear();
}

QStringList QuestionAttributePanel::pointLabels() const {
  QStringList labels;
  for (int i = 0; i < pointLabels_->count(); ++i) labels.append(pointLabels_->item(i)->text());
  return labels;
}

void QuestionAttributePanel::AddKnowledgePoints() {
  // The limit is checked before the picker opens, so a full question never shows it.
  if (pointIds_.size() >= kMaxLinkedPoints) {
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), captions_.pointLimitMessage,
                               QMessageBox::Ok, window());
    return;
  }
  PointPicker picker(dm_, window());
  picker.setExistingPointCount(int(pointIds_.size()));
  picker.setPage(PointPicker::SelectionPage);
  const int result =
      ModalResponder::exec(&picker, {QStringLiteral("screen"), picker.windowTitle(), QStringLiteral("考点选择"), {}});
  if (result != QDialog::Accepted) return;
  // A point linked already would only fill a second slot with the same article.
  QStringList repeated;
  // addPoint appends each new id at once, so the same point checked twice in one pick is caught as
  // repeated on its second turn.
  for (const PickedPoint& point : picker.checkedPoints()) {
    const QString label = PickedPointLabel(picker.regulationName(), point.title);
    if (pointIds_.contains(point.id, Qt::CaseInsensitive))  // the bank's keys ignore letter case
      repeated.append(label);
    else
      addPoint(point.id, label);
  }
  // All repeats are listed in one message, joined by "、".
  if (!repeated.isEmpty())
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                               QStringLiteral("已添加过的考点不再重复添加：") + repeated.join(QStringLiteral("、")),
                               QMessageBox::Ok, window());
}

void QuestionAttributePanel::removeSelectedPoint() {
  const int row = pointLabels_->currentRow();
  // A current row can remain after its selection is cleared; requiring the item to be selected
  // stops Delete from removing a point that is not highlighted.
  if (row < 0 || !pointLabels_->currentItem()->isSelected()) return;
  // takeItem hands the item over, so it is deleted here; the id at the same row goes with it.
  delete pointLabels_->takeItem(row);
  pointIds_.removeAt(row);
}

bool QuestionAttributePanel::eventFilter(QObject* watched, QEvent* event) {
  // Only Delete on the point list is consumed; every other event passes on.
  if (watched == pointLabels_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    removeSelectedPoint();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- AuthoringWindow

AuthoringWindow::AuthoringWindow(const QSize& designedSize, const QSize& compactSize, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), designedSize_(designedSize) {
  // The "800" screen mode picks the compact size and a 12-point font.
  const bool compact = AppState::screenMode == QLatin1String("800");
  setFixedSize(compact ? compactSize : designedSize);
  setFont(InterfaceFont(compact ? 12 : 14));
  setStyleSheet(ButtonStyleSheet());
}

void AuthoringWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

// Placing a widget a second time replaces its rectangle instead of adding a second entry.
void AuthoringWindow::place(QWidget* widget, const QRect& designed) {
  for (auto& placement : placements_) {
    if (placement.first != widget) continue;
    placement.second = designed;
    return;
  }
  placements_.append({widget, designed});
}

// The compact window keeps the designed arrangement, scaled to its size.
void AuthoringWindow::layOut() {
  // Widths and heights scale separately: a 1000×700 design shown at 800×560 gives 0.8 for both, so
  // a designed (100, 50, 200, 30) lands at (80, 40, 160, 24).
  const double sx = double(width()) / designedSize_.width();
  const double sy = double(height()) / designedSize_.height();
  for (const auto& [widget, r] : placements_)
    if (widget)
      widget->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx), qRound(r.height() * sy));
}

QPushButton* AuthoringWindow::addButton(const QString& caption, const QString& name, const QRect& designed) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  // The accessible name is the caption, so each button is found by the text it shows.
  b->setAccessibleName(caption);
  b->setCursor(Qt::PointingHandCursor);
  place(b, designed);
  return b;
}

QLabel* AuthoringWindow::addCaption(const QString& caption, const QRect& designed) {
  QLabel* label = CaptionLabel(caption, this);
  place(label, designed);
  return label;
}
