/*
 * Lists the kept exam papers in a grid bound to the bank's archive table Cn1Table_cj, beside three
 * counters for exam count, passes and average score, with hot-spot buttons placed over a
 * background picture. Two connections keep the grid's current row and the table's record number in
 * step, so review and delete act on whichever row the table is on. Each non-spontaneous show runs
 * loadFromBank. It lays the window out for the screen mode, requeries the table by A3_1
 * descending, recounts, and selects the paper that was shown before. Review runs an ExamScreen
 * modally over this window and reloads on the same paper afterwards. closingStep clears the
 * table's filter and closes the shared handles.
 */
#include "exam/archive_window.h"

#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <cmath>

#include "exam/exam_screen.h"
#include "exam/paper_assembly.h"
#include "exam/paper_catalog.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/bank.h"
#include "store/dataset_model.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_style.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/spoken_text.h"

namespace {

// Where things sit on each background picture; the faces are painted there.
struct ArchiveLayout {
  // Fixed window size for this layout; applyLayout passes it to setFixedSize.
  QSize size;
  const char* background;
  QRect grid;
  QRect firstCaption;  // the counters stand in a column inside the side panel
  QRect firstCounter;
  // Vertical step between counters: counter i and its caption sit i * counterPitch pixels below
  // the first ones. For example, the third normal counter is at y 170 + 2 * 84 = 338.
  int counterPitch;
  QRect tip;
  int textPixels;  // grid and tip
};

// kNormal applies for every screen mode except "800", which takes kCompact through CurrentLayout.
const ArchiveLayout kNormal{{934, 610}, "pic/check_back.png", {29, 100, 580, 420}, {660, 148, 225, 20},
                            {660, 170, 225, 40}, 84, {29, 532, 580, 22}, 14};
const ArchiveLayout kCompact{{761, 479}, "pic/check_back800.png", {22, 78, 466, 332}, {526, 116, 197, 18},
                             {526, 134, 197, 28}, 62, {22, 418, 466, 20}, 12};

// Each button's caption, object name and its rectangle in both layouts; applyLayout picks the
// rectangle by Compact().
struct FaceSpot {
  const char* caption;
  const char* name;
  QRect normal;
  QRect compact;
};

// Face values index both kFaces and faces_, so this order must match the order of the table below.
enum Face { kSettings, kReview, kClose, kDelete };
const FaceSpot kFaces[] = {
    {"设置", "settingsButton", {640, 482, 125, 38}, {510, 378, 107, 32}},
    {"查阅", "reviewButton", {640, 426, 125, 38}, {510, 330, 107, 32}},
    {"关闭", "closeButton", {780, 482, 125, 38}, {632, 378, 107, 32}},
    {"删除", "deleteButton", {780, 426, 125, 38}, {632, 330, 107, 32}},
};

// Both arrays are indexed in step with counters_ and with the counter argument of showCount: 0 is
// the exam count, 1 the passes, 2 the average.
const char* const kCounterCaptions[] = {"考试次数", "及格次数", "平均成绩"};
const char* const kCounterNames[] = {"examCount", "passCount", "averageScore"};

// The constructor shows this with 50; loadFromBank replaces it with the plan's LeastMark.
QString TipText(int leastMark) {
  return QStringLiteral("[提示]：成绩少于 ") + QString::number(leastMark) + QStringLiteral(" 分的试卷，不被保留。");
}

bool Compact() { return AppState::screenMode == QLatin1String("800"); }
const ArchiveLayout& CurrentLayout() { return Compact() ? kCompact : kNormal; }

// The progress window, hidden again however the work ends.
struct ProgressShown {
  // Showing in the constructor and hiding in the destructor hides the window on every way out of
  // openReview, including a thrown PaperError.
  explicit ProgressShown(const QString& stage) { ShowProgress(stage); }
  ~ProgressShown() { HideProgress(); }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
};

// The plan's least mark, read without disturbing a plan handle another window holds.
int LeastMark(Bank& dm) {
  // Opens the plan if needed and reads LeastMark from its first row. An empty plan leaves recNo at
  // 0, which gives 0. The plan is closed again only if it was closed on entry.
  Dataset& plan = dm.Cn1Table_plan;
  const bool wasOpen = plan.active();
  plan.open();
  plan.first();
  const int mark = plan.recNo() > 0 ? int(plan.integer(QStringLiteral("LeastMark"))) : 0;
  if (!wasOpen) plan.close();
  return mark;
}

// Papers at or above the pass threshold of their own paper number's full mark.
int PassCount(Bank& dm) {
  QHash<int, int> thresholds;
  int passed = 0;
  // Counts over a clone of the archive table rather than stepping Cn1Table_cj itself.
  auto papers = dm.Cn1Table_cj.clone();
  for (papers->first(); !papers->eof(); papers->next()) {
    const QVariant score = papers->field(QStringLiteral("A6"));
    // Ungraded papers (null A6) are neither counted nor used to look up a threshold.
    if (score.isNull()) continue;
    const int paperNo = PaperNumberOf(papers->field(QStringLiteral("PaperNo")), papers->text(QStringLiteral("A3")));
    // Thresholds are cached per paper number, so TotalPointsOf runs once per distinct number. Ten
    // papers of number 1 and three of number 4 cost two lookups.
    if (!thresholds.contains(paperNo)) thresholds.insert(paperNo, PassMarkOf(TotalPointsOf(dm, paperNo)));
    if (score.toDouble() >= thresholds[paperNo]) ++passed;
  }
  return passed;
}

// The mean of the graded papers, rounded halves to even as the bank's own
// conversions round; none graded gives 0.
int AverageScore(Dataset& query) {
  // SQL avg skips null A6, so ungraded papers do not pull the mean down. nearbyint in the default
  // rounding mode turns 72.5 into 72 and 73.5 into 74.
  query.setSql(QStringLiteral("select avg(A6) as avg_fs from tab_cj"));
  query.open();
  const QVariant mean = query.field(QStringLiteral("avg_fs"));
  return mean.isNull() ? 0 : int(std::nearbyint(mean.toDouble()));
}

}  // namespace

// Builds the widgets only; their geometry and fonts are set by applyLayout each time the window is
// loaded.
ArchiveWindow::ArchiveWindow(Bank& dm, QWidget* parent) : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("ArchiveWindow"));
  setWindowTitle(QStringLiteral("查阅试卷"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(14));

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("archiveGrid"));
  grid_->setAccessibleName(QStringLiteral("试卷列表"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #2f6db3; gridline-color: #c9d6e6; }"));
  model_ = new DatasetModel(dm_.Cn1Table_cj,
                            {{QStringLiteral("A3"), QStringLiteral("试卷名称")},
                             {QStringLiteral("A6"), QStringLiteral("成绩"), Qt::AlignRight | Qt::AlignVCenter},
                             {QStringLiteral("D2"), QStringLiteral("用时"), Qt::AlignCenter}},
                            this);
  grid_->setModel(model_);
  // The grid and the archive table move together.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    // Grid rows are zero-based and record numbers one-based, so row 0 is recNo 1. The equality
    // check stops the two connections from setting each other again.
    if (index.isValid() && dm_.Cn1Table_cj.recNo() != index.row() + 1) dm_.Cn1Table_cj.setRecNo(index.row() + 1);
  });
  connect(&dm_.Cn1Table_cj, &Dataset::currentChanged, this, [this] {
    // With no current record, recNo 0 gives row -1, and the selection is left as it is.
    const int row = dm_.Cn1Table_cj.recNo() - 1;
    if (row >= 0 && grid_->currentIndex().row() != row) grid_->selectRow(row);
  });
  connect(grid_, &QTableView::doubleClicked, this, &ArchiveWindow::reviewPaper);
  // Review and delete need a paper: an empty archive offers neither.
  connect(model_, &QAbstractItemModel::modelReset, this, &ArchiveWindow::enableRowActions);

  // addCounter appends each caption label to counterLabels_ as the display is appended here, so
  // both lists share indexes 0 to 2.
  for (int i = 0; i < 3; ++i)
    counters_.append(addCounter(QString::fromUtf8(kCounterCaptions[i]), QString::fromLatin1(kCounterNames[i])));
  tip_ = new QLabel(TipText(50), this);
  tip_->setObjectName(QStringLiteral("tip"));
  tip_->setAccessibleName(QStringLiteral("提示"));
  tip_->setStyleSheet(QStringLiteral("color: #a0301e;"));

  // Buttons are made in kFaces order, so faces_[kSettings] and the other Face indexes name the
  // right buttons.
  for (const FaceSpot& spot : kFaces)
    faces_.append(MakeHotSpotButton(QString::fromUtf8(spot.caption), QString::fromLatin1(spot.name), this));
  connect(faces_[kSettings], &QPushButton::clicked, this, &ArchiveWindow::openSettings);
  connect(faces_[kReview], &QPushButton::clicked, this, &ArchiveWindow::reviewPaper);
  connect(faces_[kClose], &QPushButton::clicked, this, &QDialog::close);
  connect(faces_[kDelete], &QPushButton::clicked, this, &ArchiveWindow::deletePaper);
  // Sets the buttons for the empty model before any reset arrives.
  enableRowActions();
}

ArchiveWindow::~ArchiveWindow() = default;

// The caption label is kept in counterLabels_ for applyLayout to place; the display is returned
// for the caller to keep in counters_.
QLCDNumber* ArchiveWindow::addCounter(const QString& caption, const QString& name) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(name + QStringLiteral("Caption"));
  label->setAccessibleName(caption);
  label->setStyleSheet(QStringLiteral("color: #1d3d66; font-weight: bold;"));
  counterLabels_.append(label);
  return MakeCounterDisplay(caption, name, this);
}

// Runs on every load, so a screen mode changed in the settings takes effect the next time the
// archive is shown. The background is read again from the program directory each time.
void ArchiveWindow::applyLayout() {
  const ArchiveLayout& layout = CurrentLayout();
  background_ = QPixmap(AppState::programDir + QString::fromLatin1(layout.background));
  setFixedSize(layout.size);
  grid_->setGeometry(layout.grid);
  grid_->setFont(InterfaceFont(layout.textPixels));
  grid_->horizontalHeader()->setFont(InterfaceFont(layout.textPixels - 1, true));
  for (int i = 0; i < counters_.size(); ++i) {
    // Counter i is moved down by i pitches, together with its caption; the second compact counter
    // moves 62 pixels down to y 196.
    const int down = i * layout.counterPitch;
    counterLabels_[i]->setGeometry(layout.firstCaption.translated(0, down));
    counters_[i]->setGeometry(layout.firstCounter.translated(0, down));
  }
  tip_->setGeometry(layout.tip);
  tip_->setFont(InterfaceFont(layout.textPixels));
  // faces_ was built from kFaces, so index i has the spot of the same index.
  for (int i = 0; i < faces_.size(); ++i) faces_[i]->setGeometry(Compact() ? kFaces[i].compact : kFaces[i].normal);
}

void ArchiveWindow::setColumnWidths() {
  // Only mode "1024" gets the wide columns; "800" and any other mode get the narrow ones. This
  // runs after the requery in loadFromBank.
  const bool wide = AppState::screenMode == QLatin1String("1024");
  grid_->setColumnWidth(0, wide ? 388 : 310);
  for (int c = 1; c < 3; ++c) grid_->setColumnWidth(c, wide ? 80 : 65);
}

void ArchiveWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The plain fill is painted first, so a missing picture still leaves a painted window.
  p.fillRect(rect(), QColor(232, 240, 250));
  if (!background_.isNull()) p.drawPixmap(rect(), background_);
}

void ArchiveWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Spontaneous shows, such as a restore from the taskbar, do not reload. The load runs inside
  // GuardOpeningStep with the lead text for failures.
  if (!event->spontaneous()) GuardOpeningStep(this, QStringLiteral("无法打开查阅试卷："), [this] { loadFromBank(); });
}

void ArchiveWindow::loadFromBank(QVariant sequence) {
  SetBusyCursor(true);
  applyLayout();
  // Zeroes every counter before the requery, so old figures do not stand while the new ones are
  // counted.
  for (int i = 0; i < counters_.size(); ++i) showCount(i, 0);
  // LeastMark comes from the plan, with 0 when the plan has no row.
  tip_->setText(TipText(LeastMark(dm_)));
  Dataset& archive = dm_.Cn1Table_cj;
  // Counting moves the cursor; the paper shown before is found again afterwards.
  if (!sequence.isValid()) sequence = currentSequence();
  // A3_1 is the sequence number: descending order puts the newest paper on top and gives locate a
  // key to find a paper by.
  archive.setIndexFieldNames(QStringLiteral("A3_1 DESC"));
  archive.requery();
  showStatistics();
  // The paper is found again by its sequence number, not its row, because the requery may have
  // added or removed rows.
  if (sequence.isValid()) archive.locate(QStringLiteral("A3_1"), sequence);
  // An empty archive has recNo 0; max keeps the selected row at 0 rather than -1.
  grid_->selectRow(std::max(0, archive.recNo() - 1));
  setColumnWidths();
  SetBusyCursor(false);
}

void ArchiveWindow::showStatistics() {
  // Counter 0 is the number of archive rows, graded or not; counter 1 counts only graded papers
  // that reach their pass mark.
  showCount(0, dm_.Cn1Table_cj.recordCount());
  showCount(1, PassCount(dm_));
  showCount(2, AverageScore(dm_.Cn1Query1));
}

void ArchiveWindow::showCount(int counter, int value) {
  // The caption goes along with the value to ShowSpokenCount.
  ShowSpokenCount(counters_[counter], value, QString::fromUtf8(kCounterCaptions[counter]));
}

void ArchiveWindow::enableRowActions() {
  // The row count is taken from the model, so this follows every reset, such as the one after a
  // delete's requery.
  const bool any = model_->rowCount() > 0;
  faces_[kReview]->setEnabled(any);
  faces_[kDelete]->setEnabled(any);
}

// A paper is current only while the table is open and on a record; an empty or closed table gives
// false.
bool ArchiveWindow::hasCurrentPaper() const { return dm_.Cn1Table_cj.active() && dm_.Cn1Table_cj.recNo() > 0; }

QVariant ArchiveWindow::currentSequence() const {
  // Returns an invalid QVariant with no current paper, which makes loadFromBank skip the locate.
  return hasCurrentPaper() ? dm_.Cn1Table_cj.field(QStringLiteral("A3_1")) : QVariant();
}

void ArchiveWindow::reviewPaper() {
  // The sequence number has to be taken before openReview, since the exam closes the archive
  // table; loadFromBank then reopens it on that paper.
  if (!hasCurrentPaper()) return;
  // The exam window closes the archive table on its way out.
  const QVariant reviewed = currentSequence();
  openReview();
  loadFromBank(reviewed);
}

void ArchiveWindow::openReview() {
  const ProgressShown progress(QStringLiteral("正在初始化数据..."));
  // The archive stays up under the exam window: hiding a modal window would end it.
  const Dataset& archive = dm_.Cn1Table_cj;
  // Every field is read before the ExamScreen exists, because the exam window closes the archive
  // table.
  const QString tableName = archive.text(QStringLiteral("A1"));
  const QString paperName = archive.text(QStringLiteral("A3"));
  const QString timeUsed = archive.text(QStringLiteral("D2"));
  const double score = archive.field(QStringLiteral("A6")).toDouble();  // ungraded reads as 0
  const int paperNo = PaperNumberOf(archive.field(QStringLiteral("PaperNo")), paperName);
  ShowProgress(QStringLiteral("正在提取数据..."));
  try {
    ExamScreen exam(dm_, this);
    exam.PreparePaper(tableName, paperName, paperNo, QStringLiteral("old"), score, timeUsed);
    // The exam runs modally only if OpenPaper succeeds. A PaperError ends the whole program after
    // its message, not just the review.
    if (exam.OpenPaper()) {
      HideProgress();  // not left standing over the paper
      ModalResponder::exec(&exam, {QStringLiteral("screen"), exam.windowTitle(), exam.objectName(), {}});
    }
  } catch (const PaperError& error) {
    HideProgress();
    ShowMessageDialog(QStringLiteral("错误"), error.message(), 1, 2);
    EndProgramNow();
  }
}

void ArchiveWindow::deletePaper() {
  // Needs a current paper, then an explicit Ok; Cancel or closing the box deletes nothing.
  if (!hasCurrentPaper()) return;
  if (ModalResponder::messageBox(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("即将删除试卷，要继续么？"),
                                 QMessageBox::Ok | QMessageBox::Cancel, this) != QMessageBox::Ok)
    return;
  // The table name is read before the drop, since the paper's row is deleted by the same step.
  const QString tableName = dm_.Cn1Table_cj.text(QStringLiteral("A1"));
  GuardBankStep(QStringLiteral("试卷未能删除："), [&] {
    // The drop and the row delete share one guard; a failure in either is reported under the same
    // lead text.
    DropPaper(dm_, tableName);
    // Rows of a paper whose table is already gone go too.
    dm_.ADOCn1.exec(QStringLiteral("delete * from tab_cj where A1=?"), {tableName});
  });
  // The requery has its own guard, so the list is refreshed even when the delete failed. Its model
  // reset re-runs enableRowActions.
  GuardBankStep(QStringLiteral("无法刷新试卷列表："), [this] { dm_.Cn1Table_cj.requery(); });
}

void ArchiveWindow::openSettings() {
  ShowMusicSettings(dm_, this);
}

void ArchiveWindow::closingStep() {
  // The shared handles are left as found.
  dm_.Cn1Table_cj.setFiltered(false);
  // The filter is cleared as well as switched off before the table closes.
  dm_.Cn1Table_cj.setFilter({});
  dm_.Cn1Table_cj.close();
  dm_.Cn1Query1.close();
}
