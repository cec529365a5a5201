/*
 * Lets the learner pick a CSV or .xlsx file, check every row against the bank, preview the
 * verdicts and then store the ready rows. load reads the file through ReadImportFile and turns the
 * rows into plan_ with PlanImport. showPlan is the one place that paints plan_ and sheetNote_ into
 * the table, the summary and the import button, so each path that changes them ends by calling it.
 * importReady stores the plan through ImportQuestions, then plans the same rows again so the table
 * matches what is now in the bank. saveTemplate writes the template CSV built from the bank.
 */
#include "authoring/import_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/screen_style.h"
#include "toolkit/spoken_text.h"

namespace {

const QString kTitle = QStringLiteral("导入试题");
// Characters of a cell shown in the table once its whitespace is collapsed; a longer cell is cut
// to this many plus "…".
constexpr int kCellPreviewLength = 60;

// The verdict next to the row number: why a row will not go in is seen without scrolling.
enum Column {
  // Order of the table's columns. showPlan builds its cells array in this same order, and a
  // static_assert ties that array's length to ColumnCount, so a column added here needs a cell
  // there and a header label in the constructor.
  RowColumn,
  VerdictColumn,
  TypeColumn,
  ChapterColumn,
  StemColumn,
  OptionsColumn,
  AnswerColumn,
  AnalysisColumn,
  PointsColumn,
  ColumnCount
};

// "A．…  B．…" as the options will sit under the stem.
QString OptionsText(const QStringList& options) {
  QStringList lines;
  // Each option keeps the letter of its position even when an earlier one is blank: {"x", "", "z"}
  // gives "A．x  C．z", so the letters still match the answer key.
  for (int i = 0; i < options.size(); ++i)
    if (!options[i].trimmed().isEmpty()) lines.append(QChar(u'A' + i) + QStringLiteral("．") + options[i].simplified());
  return lines.join(QStringLiteral("  "));
}

// One cell of the preview: the start of the text, all of it on hovering.
QTableWidgetItem* PreviewItem(const QString& text) {
  // simplified() folds line breaks and runs of spaces into single spaces so each row stays one
  // line high, while the tooltip keeps the trimmed original; a 60-character cell is shown whole
  // with no tooltip, at 61 it is cut to 60 plus the ellipsis.
  const QString line = text.simplified();
  auto* item = new QTableWidgetItem(line.size() > kCellPreviewLength ? line.left(kCellPreviewLength) + QStringLiteral("…") : line);
  if (line.size() > kCellPreviewLength) item->setToolTip(text.trimmed());
  return item;
}

QPushButton* WindowButton(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setAccessibleName(caption);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumSize(96, 30);
  return b;
}

void Warn(const QString& text) { ShowMessageDialog(QStringLiteral("提示"), text, 1, 1); }

// Rows that will not go in stand out: faults in red, duplicates greyed.
void Mark(QTableWidget* table, int row, ImportVerdict verdict) {
  // Ready rows keep the table's own colours, Faulty rows turn red and any other verdict grey.
  // Every column's item must already exist, which showPlan ensures by setting all cells of the row
  // before calling this.
  if (verdict == ImportVerdict::Ready) return;
  const QColor text = verdict == ImportVerdict::Faulty ? QColor(0xb3, 0x26, 0x1e) : QColor(0x6b, 0x75, 0x80);
  const QColor back = verdict == ImportVerdict::Faulty ? QColor(0xfb, 0xe3, 0xe1) : QColor(0xee, 0xf0, 0xf3);
  for (int c = 0; c < table->columnCount(); ++c) {
    table->item(row, c)->setForeground(text);
    table->item(row, c)->setBackground(back);
  }
}

}  // namespace

ImportWindow::ImportWindow(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dm_(dm) {
  setObjectName(QStringLiteral("ImportWindow"));
  setWindowTitle(kTitle);
  setAccessibleName(kTitle);
  // The 800 screen mode shrinks the fonts and gives the dialog a smaller fixed size.
  const bool compact = AppState::screenMode == QLatin1String("800");
  setFont(InterfaceFont(compact ? 12 : 14));
  setFixedSize(compact ? QSize(740, 460) : QSize(900, 580));
  setStyleSheet(ScreenButtonStyleSheet());

  auto* heading = new QLabel(this);
  heading->setObjectName(QStringLiteral("heading"));
  ShowSpokenText(heading, kTitle);
  heading->setFont(InterfaceFont(compact ? 16 : 20, true));
  heading->setStyleSheet(QStringLiteral("color: #1d3d66;"));

  auto* choose = WindowButton(QStringLiteral("选择文件…"), QStringLiteral("chooseFile"), this);
  connect(choose, &QPushButton::clicked, this, &ImportWindow::chooseFile);
  file_ = new QLabel(QStringLiteral("请选择 CSV 或 Excel（.xlsx）文件"), this);
  file_->setObjectName(QStringLiteral("fileName"));
  file_->setStyleSheet(QStringLiteral("color: #13294b;"));
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(choose);
  fileRow->addWidget(file_, 1);

  preview_ = new QTableWidget(0, ColumnCount, this);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setAccessibleName(QStringLiteral("导入预览"));
  preview_->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("结果"), QStringLiteral("题型"),
                                       QStringLiteral("章节代码"), QStringLiteral("题干"), QStringLiteral("选项"),
                                       QStringLiteral("答案"), QStringLiteral("解析"), QStringLiteral("考点")});
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
  preview_->verticalHeader()->hide();
  preview_->horizontalHeader()->setStretchLastSection(true);
  preview_->horizontalHeader()->setFont(InterfaceFont(compact ? 12 : 13, true));
  // Eight widths for nine columns: the points column is left out and takes the remaining width
  // through setStretchLastSection.
  const int widths[] = {45, compact ? 150 : 190, 90, 75, compact ? 220 : 280, 240, 50, 200};
  for (int c = 0; c < int(std::size(widths)); ++c) preview_->setColumnWidth(c, widths[c]);
  preview_->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: #c9d6e6; }"));

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setStyleSheet(QStringLiteral("color: #1d3d66; font-weight: bold;"));

  auto* saveTemplate = WindowButton(QStringLiteral("保存模板"), QStringLiteral("saveTemplate"), this);
  connect(saveTemplate, &QPushButton::clicked, this, &ImportWindow::saveTemplate);
  import_ = WindowButton(QStringLiteral("导入"), QStringLiteral("startImport"), this);
  connect(import_, &QPushButton::clicked, this, &ImportWindow::importReady);
  auto* close = WindowButton(QStringLiteral("关闭"), QStringLiteral("close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(summary_, 1);
  buttons->addWidget(saveTemplate);
  buttons->addWidget(import_);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 12, 20, 16);
  layout->addWidget(heading);
  layout->addLayout(fileRow);
  layout->addWidget(preview_, 1);
  layout->addLayout(buttons);
  // Painted once with the default plan so the table, summary and import button start consistent
  // before any file is chosen.
  showPlan();
}

void ImportWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void ImportWindow::chooseFile() {
  const QString path = ModalResponder::openFileName(this, QStringLiteral("选择要导入的试题文件"), QString(),
                                                    QStringLiteral("试题文件(*.csv *.xlsx);;CSV 文件(*.csv);;Excel 文件(*.xlsx)"));
  // An empty path means the dialog was cancelled; the current plan and preview stay.
  if (!path.isEmpty()) load(path);
}

void ImportWindow::load(const QString& path) {
  // Cleared before reading, so a file that fails shows an empty table and no stale sheet note
  // instead of the previous file's rows.
  plan_ = {};
  sheetNote_.clear();
  file_->setText(QDir::toNativeSeparators(path));
  SetBusyCursor(true);
  try {
    const ImportFileRows read = ReadImportFile(path);
    sheetNote_ = read.sheetNote;
    plan_ = PlanImport(dm_.ADOCn1, read.rows);
  } catch (const ImportFileError& error) {
    SetBusyCursor(false);
    showPlan();
    Warn(error.message());
    return;
  } catch (const std::exception& failure) {
    showPlan();
    ReportBankFailure(QStringLiteral("无法检查试题："), failure);
    return;
  }
  SetBusyCursor(false);
  showPlan();
}

void ImportWindow::showPlan() {
  // setRowCount drops rows beyond the new plan and setItem replaces the items of the rows kept, so
  // repainting after another file leaves nothing behind.
  preview_->setRowCount(int(plan_.rows.size()));
  for (int r = 0; r < int(plan_.rows.size()); ++r) {
    const ImportCandidate& c = plan_.rows[r];
    // What will be stored: the chapter code as read, the key as judged.
    const QString answer = c.verdict == ImportVerdict::Ready ? c.question.answer : c.row.answer;
    const QString cells[] = {QString::number(c.row.rowNumber), c.verdictText, c.row.type, c.chapterCode, c.row.stem,
                             OptionsText(c.row.options), answer, c.row.analysis, c.row.points};
    static_assert(std::size(cells) == ColumnCount);
    for (int col = 0; col < ColumnCount; ++col) preview_->setItem(r, col, PreviewItem(cells[col]));
    preview_->item(r, RowColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mark(preview_, r, c.verdict);
  }
  // With no rows only the sheet note is said; otherwise the plan's summary goes above it. Empty
  // strings are removed so the join leaves no blank line, and with neither the label is emptied.
  QStringList said = {sheetNote_};
  if (!plan_.rows.isEmpty()) said.prepend(plan_.summary());
  said.removeAll(QString());
  ShowSpokenText(summary_, said.join(QLatin1Char('\n')));
  // Import is offered only while at least one row is ready.
  import_->setEnabled(plan_.readyCount() > 0);
}

void ImportWindow::importReady() {
  // The button is disabled in this case, but the slot is public and can be called directly.
  if (plan_.readyCount() == 0) return;
  // Counted before importing because plan_ is replaced by the recheck below, and the closing
  // message must report the plan that was imported.
  const int duplicates = plan_.duplicateCount();
  const int faulty = plan_.faultyCount();
  int stored = 0;
  SetBusyCursor(true);
  try {
    stored = ImportQuestions(dm_.ADOCn1, plan_);
  } catch (const ImportFileError& error) {
    SetBusyCursor(false);
    Warn(error.message() + QStringLiteral("\n未导入任何试题。"));
    return;
  } catch (const std::exception& failure) {
    // One transaction: none of the rows was stored.
    ReportBankFailure(QStringLiteral("未导入任何试题："), failure);
    return;
  }
  // Added up across imports while the window stays open.
  importedCount_ += stored;
  // Checked again, the rows just stored now show as duplicates.
  QVector<ImportRow> rows;
  for (const ImportCandidate& c : plan_.rows) rows.append(c.row);
  try {
    plan_ = PlanImport(dm_.ADOCn1, rows);
  } catch (const std::exception&) {
    // If the recheck fails the table empties, so the stored rows are not left showing as ready.
    plan_ = {};
  }
  SetBusyCursor(false);
  showPlan();
  ShowMessageDialog(QStringLiteral("提示"),
                    QStringLiteral("已导入 %1 道试题，跳过重复 %2 行，有误 %3 行未导入。").arg(stored).arg(duplicates).arg(faulty),
                    1, 0);
}

void ImportWindow::saveTemplate() {
  QString path = ModalResponder::saveFileName(this, QStringLiteral("保存模板"), QStringLiteral("试题导入模板.csv"),
                                              QStringLiteral("CSV 文件(*.csv)"));
  if (path.isEmpty()) return;
  // Only a name with no suffix gets .csv: "模板" becomes "模板.csv", while "模板.txt" is kept as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  QSaveFile file(path);
  QByteArray bytes;
  try {
    // The bytes are built before the file is opened, so a bank failure leaves nothing on disk;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves no truncated template.
    bytes = ImportTemplateCsv(dm_.ADOCn1);
  } catch (const std::exception& failure) {
    ReportBankFailure(QStringLiteral("无法保存模板："), failure);
    return;
  }
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    Warn(QStringLiteral("无法保存模板：") + QDir::toNativeSeparators(path));
    return;
  }
  ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("模板已保存！"), 1, 0);
}
