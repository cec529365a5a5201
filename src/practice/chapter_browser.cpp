/*
 * Builds the chapter screen: a grid bound to the bank's chapter dataset, three counter displays
 * and a score label for bank-wide totals, painted hot-spot buttons for the practice modes, entry,
 * settings and close, and import, search and guidance buttons placed per layout. The grid's
 * selection and the dataset's current record follow each other through two connections, so the
 * chapter code read by startPractice, enterOwnQuestions and showGuidance is the selected row's.
 * showEvent loads from the bank, and lastChapter_ and subjectOnTop_ carry the row to return to
 * across reloads. Practice, entry, import and search each end by reloading or updating the
 * counters, and closingStep releases the dataset handles.
 */
#include "toolkit/screen_cursor.h"
#include "practice/chapter_browser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <utility>
#include <QTableView>
#include <iterator>

#include "authoring/import_window.h"
#include "practice/analysis_viewer.h"
#include "practice/search_window.h"
#include "authoring/input_window.h"
#include "authoring/question_authoring.h"
#include "practice/practice_sets.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/dataset_model.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_style.h"
#include "toolkit/spoken_text.h"

namespace {

// A painted button: its caption, its object name, and its rectangle on the normal (930×601) and
// compact (761×477) layouts.
struct FaceSpot {
  const char* caption;
  const char* name;
  QRect normal;
  QRect compact;
};

// Order matters. The constructor wires entries 0 to 3 to the four practice modes, 4 to question
// entry, 5 to settings and 6 to close, and applyLayout places faces_[i] by kFaces[i].
const FaceSpot kFaces[] = {
    {"练习新题", "newQuestions", {96, 501, 84, 37}, {78, 393, 69, 31}},
    {"错题重做", "wrongQuestions", {183, 501, 84, 37}, {149, 393, 69, 31}},
    {"习题重温", "review", {269, 501, 84, 37}, {219, 393, 69, 31}},
    {"今日复习", "dueReview", {355, 501, 84, 37}, {289, 393, 69, 31}},
    {"试题录入", "entry", {441, 501, 84, 37}, {359, 393, 69, 31}},
    {"设置", "settings", {580, 494, 86, 35}, {475, 387, 68, 29}},
    {"关闭", "close", {673, 494, 85, 35}, {549, 387, 69, 29}},
};

// Beside the painted faces, where the bar has room on both layouts.
const QRect kImportNormal(787, 494, 126, 35);
const QRect kImportCompact(636, 387, 108, 29);
// Under the counters, in the panel of the chosen chapter.
const QRect kGuidanceNormal(792, 440, 112, 30);
const QRect kGuidanceCompact(648, 346, 92, 25);
// The search sits in the title band, right of the screen's name.
const QRect kSearchBoxNormal(560, 17, 250, 30);
const QRect kSearchBoxCompact(458, 13, 204, 25);
const QRect kSearchButtonNormal(816, 17, 84, 30);
const QRect kSearchButtonCompact(667, 13, 68, 25);
// One blue gradient style is shared by the import, search and guidance buttons. Its greyed
// disabled variant is what the guidance button shows until the bank reports guidance.
const char* const kImportStyle =
    "QPushButton { color: white; font-weight: bold; border: 1px solid #2a4f8f; border-radius: 6px;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #7aa5e6, stop:1 #2f5fb0); }"
    "QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #94b8ee, stop:1 #3d6fc2); }"
    "QPushButton:pressed { background: #2a549c; }"
    "QPushButton:disabled { color: #e4e9f1; border-color: #a9b6c9;"
    " background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #c5d0e0, stop:1 #9fb0c8); }";

// The first three captions name the LCD counters and are indexed by showCount. The fourth only
// labels the score, which has no counter display.
const char* const kCounterCaptions[] = {"总习题数", "已做题道次", "做错题道次", "综合成绩"};

// The message and icon number handed to ShowMessageDialog when a mode's set turns out empty.
struct EmptySet {
  const char* text;
  int icon;
};

// WrongQuestions and Review use icon 1. DueReview and the default case, which covers NewQuestions
// and DoubleClick, use icon 0.
EmptySet EmptySetMessage(ChapterBrowser::Mode mode) {
  switch (mode) {
    case ChapterBrowser::WrongQuestions:
      return {"本章节下没有错题！", 1};
    case ChapterBrowser::Review:
      return {"本章节习题还未曾做过！", 1};
    case ChapterBrowser::DueReview:
      return {"今天没有需要复习的题目！", 0};
    default:
      return {"恭喜，习题已做完！", 0};
  }
}

// Passed as the practice screen's hint for DueReview only; every other mode passes an empty hint.
const char* const kDueReviewHint = "今日复习：各章节今天到期的错题";

// The practice screen on a mode's set, or the message that the set is empty. True
// when the screen was up (the counters moved).
bool PracticeOn(Bank& dm, QWidget* parent, ChapterBrowser::Mode mode, const QString& code) {
  const QString hint = mode == ChapterBrowser::DueReview ? QString::fromUtf8(kDueReviewHint) : QString();
  const PracticeRun run = ShowPracticeSet(dm, parent, ChapterBrowser::SelectionStatement(mode, code), hint);
  // Any outcome but Empty returns here, and only Practised returns true. The empty-set message is
  // shown only for Empty.
  if (run != PracticeRun::Empty) return run == PracticeRun::Practised;
  const EmptySet empty = EmptySetMessage(mode);
  ShowMessageDialog(QStringLiteral("提示"), QString::fromUtf8(empty.text), 1, empty.icon);
  return false;
}

}  // namespace

ChapterBrowser::ChapterBrowser(Bank& dm, QWidget* parent) : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm) {
  setObjectName(QStringLiteral("ChapterBrowser"));
  setFont(InterfaceFont(14));
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("chapterGrid"));
  grid_->setAccessibleName(QStringLiteral("章节列表"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->setDefaultSectionSize(24);
  grid_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: #2f6db3; gridline-color: #c9d6e6; }"));
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  // Each column maps a chapter dataset field to a heading, with the counts right-aligned.
  // applyLayout's widths assume this order: column 0 is the name and columns 1 to 5 are the
  // numbers.
  model_ = new DatasetModel(dm_.Cn1Table_kmmc,
                            {{QStringLiteral("C2"), QStringLiteral("章节名称")},
                             {QStringLiteral("C3"), QStringLiteral("习题数目"), right},
                             {QStringLiteral("C4"), QStringLiteral("已做题数"), right},
                             {QStringLiteral("D1"), QStringLiteral("已做道次"), right},
                             {QStringLiteral("D2"), QStringLiteral("做错道次"), right},
                             {QStringLiteral("C6"), QStringLiteral("综合成绩"), right}},
                            this);
  grid_->setModel(model_);
  // The grid and the chapter table move together.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& index) {
    // recNo is 1-based and grid rows are 0-based. The inequality checks here and below stop the
    // two connections from setting each other back and forth.
    if (index.isValid() && dm_.Cn1Table_kmmc.recNo() != index.row() + 1) dm_.Cn1Table_kmmc.setRecNo(index.row() + 1);
  });
  connect(&dm_.Cn1Table_kmmc, &Dataset::currentChanged, this, [this] {
    // recNo 0 (no current record) gives row -1, and the guard then selects nothing.
    const int row = dm_.Cn1Table_kmmc.recNo() - 1;
    if (row >= 0 && grid_->currentIndex().row() != row) grid_->selectRow(row);
  });
  // Double-click uses DoubleClick mode. Its statement matches NewQuestions except that its
  // ordering leaves out a1.
  connect(grid_, &QTableView::doubleClicked, this, [this] { startPractice(DoubleClick); });

  // Four caption labels are made, one per kCounterCaptions entry, and the fourth of them labels
  // the score.
  for (const char* caption : kCounterCaptions) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setStyleSheet(QStringLiteral("color: #1d3d66; font-weight: bold;"));
    counterLabels_.append(label);
  }
  // Only three LCD counters are made, so counters_ indexes 0 to 2 match showCount's counter
  // argument.
  for (int i = 0; i < 3; ++i) {
    counters_.append(MakeCounterDisplay(QString::fromUtf8(kCounterCaptions[i]), QStringLiteral("counter%1").arg(i + 1),
                                       this));
  }
  score_ = new QLabel(QStringLiteral("分数"), this);
  score_->setObjectName(QStringLiteral("score"));
  score_->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 20px; font-weight: bold;"));

  for (const FaceSpot& spot : kFaces) faces_.append(MakeHotSpotButton(QString::fromUtf8(spot.caption), QString::fromLatin1(spot.name), this));
  // faceModes pairs kFaces entries 0 to 3 with their modes. Each lambda captures its mode by
  // value, so every button keeps its own.
  const Mode faceModes[] = {NewQuestions, WrongQuestions, Review, DueReview};
  for (int i = 0; i < int(std::size(faceModes)); ++i)
    connect(faces_[i], &QPushButton::clicked, this, [this, mode = faceModes[i]] { startPractice(mode); });
  connect(faces_[4], &QPushButton::clicked, this, &ChapterBrowser::enterOwnQuestions);
  connect(faces_[5], &QPushButton::clicked, this, &ChapterBrowser::openMusicSettings);
  connect(faces_[6], &QPushButton::clicked, this, &QDialog::close);
  import_ = MakeScreenButton(QStringLiteral("导入试题"), QStringLiteral("import"), this);
  import_->setStyleSheet(QString::fromLatin1(kImportStyle));
  connect(import_, &QPushButton::clicked, this, &ChapterBrowser::importQuestions);
  searchBox_ = new QLineEdit(this);
  searchBox_->setObjectName(QStringLiteral("searchBox"));
  searchBox_->setAccessibleName(QStringLiteral("搜索试题"));
  searchBox_->setPlaceholderText(QStringLiteral("搜索题干、选项、解析、笔记"));
  searchBox_->setMaxLength(100);
  searchButton_ = MakeScreenButton(QStringLiteral("搜索"), QStringLiteral("search"), this);
  searchButton_->setStyleSheet(QString::fromLatin1(kImportStyle));
  searchBox_->installEventFilter(this);
  connect(searchButton_, &QPushButton::clicked, this, &ChapterBrowser::searchQuestions);
  guidance_ = MakeScreenButton(QStringLiteral("解析指导"), QStringLiteral("guidance"), this);
  guidance_->setStyleSheet(QString::fromLatin1(kImportStyle));
  // Starts disabled. The bank's signal enables or disables it, and loadFromBank sets it again on
  // each load.
  guidance_->setEnabled(false);
  connect(guidance_, &QPushButton::clicked, this, &ChapterBrowser::showGuidance);
  connect(&dm_, &Bank::chapterGuidanceAvailable, guidance_, &QPushButton::setEnabled);
}

ChapterBrowser::~ChapterBrowser() = default;

void ChapterBrowser::applyLayout() {
  // Compact when the configured screen mode is "800"; every geometry below picks one of its two
  // variants from this flag.
  compact_ = AppState::screenMode == QLatin1String("800");
  background_ = QPixmap(AppState::programDir +
                        (compact_ ? QStringLiteral("pic/kmmc_back800.png") : QStringLiteral("pic/kmmc_back.png")));
  setFixedSize(compact_ ? QSize(761, 477) : QSize(930, 601));
  // The compact list keeps the normal one's share of the window.
  grid_->setGeometry(compact_ ? QRect(25, 82, 596, 294) : QRect(29, 101, 734, 379));
  QFont gridFont = InterfaceFont(compact_ ? 11 : 14);
  grid_->setFont(gridFont);
  grid_->horizontalHeader()->setFont(InterfaceFont(compact_ ? 9 : 13, true));
  const int labelLeft = compact_ ? 644 : 800;
  const QList<int> labelTops = compact_ ? QList<int>{113, 173, 233, 293} : QList<int>{147, 222, 297, 372};
  // labelTops has four entries for the four labels. adjustSize after move sizes each label to its
  // caption.
  for (int i = 0; i < counterLabels_.size(); ++i) {
    counterLabels_[i]->move(labelLeft, labelTops[i]);
    counterLabels_[i]->adjustSize();
  }
  const QList<int> numberTops = compact_ ? QList<int>{133, 193, 253} : QList<int>{172, 247, 322};
  // Counter i sits under label i. On the normal layout, label 0 is at top 147 and counter 0 at
  // 172, 25 below; on the compact layout the gap is 20 (113 and 133).
  for (int i = 0; i < counters_.size(); ++i)
    counters_[i]->setGeometry(compact_ ? 650 : 808, numberTops[i], compact_ ? 90 : 88, compact_ ? 30 : 35);
  // The score takes the place of a fourth counter, under the 综合成绩 label: 372 then 405 on the
  // normal layout.
  score_->setGeometry(compact_ ? QRect(672, 318, 80, 30) : QRect(824, 405, 90, 30));
  for (int i = 0; i < faces_.size(); ++i) faces_[i]->setGeometry(compact_ ? kFaces[i].compact : kFaces[i].normal);
  import_->setGeometry(compact_ ? kImportCompact : kImportNormal);
  import_->setFont(InterfaceFont(compact_ ? 12 : 14, true));
  guidance_->setGeometry(compact_ ? kGuidanceCompact : kGuidanceNormal);
  guidance_->setFont(InterfaceFont(compact_ ? 12 : 14, true));
  searchBox_->setGeometry(compact_ ? kSearchBoxCompact : kSearchBoxNormal);
  searchBox_->setFont(InterfaceFont(compact_ ? 12 : 14));
  searchButton_->setGeometry(compact_ ? kSearchButtonCompact : kSearchButtonNormal);
  searchButton_->setFont(InterfaceFont(compact_ ? 12 : 14, true));
  // The screen's own width decides the column widths, not the layout.
  const bool narrowScreen = QGuiApplication::primaryScreen()->size().width() == 800;
  // The widths fit inside the grid. Normal: 370 + 5×65 = 695 of 734. Narrow: 270 + 5×58 = 560 of
  // the compact grid's 596.
  grid_->setColumnWidth(0, narrowScreen ? 270 : 370);
  for (int c = 1; c < 6; ++c) grid_->setColumnWidth(c, narrowScreen ? 58 : 65);
  // Four-character headings stand whole in the narrow columns.
  grid_->horizontalHeader()->setFont(InterfaceFont(narrowScreen ? 12 : 14));
}

// The light fill paints first, so the dialog still has a face when the background pixmap is null
// because its file could not be loaded.
void ChapterBrowser::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(232, 240, 250));
  if (!background_.isNull()) p.drawPixmap(rect(), background_);
}

void ChapterBrowser::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Only a non-spontaneous show reloads: the program showing the dialog, not the window system
  // re-exposing it. A failure is reported under the given caption.
  if (!event->spontaneous()) GuardOpeningStep(this, QStringLiteral("无法打开章节练习："), [this] { loadFromBank(); });
}

// The list and the counters read again after a step elsewhere moved them.
void ChapterBrowser::refresh() { GuardBankStep(QStringLiteral("无法刷新章节列表："), [this] { loadFromBank(); }); }

// Reopens the chapter dataset, hides the "xx" row, lays out and fills the totals. It then returns
// to lastChapter_ if one is set, otherwise it keeps the current row, and falls back to row 0 when
// recNo is 0.
void ChapterBrowser::loadFromBank() {
  SetBusyCursor(true);
  Dataset& chapters = dm_.Cn1Table_kmmc;
  chapters.open();
  chapters.first();
  // Excludes the row whose c1 is "xx"; startAtSubject skips the same code when it scans.
  chapters.setFilter(QStringLiteral("c1<>") + QuoteSqlText(QStringLiteral("xx")));
  chapters.setFiltered(true);
  applyLayout();
  showTotals();
  if (!lastChapter_.isEmpty()) chapters.locate(QStringLiteral("C1"), lastChapter_);
  const int row = std::max(0, chapters.recNo() - 1);
  grid_->selectRow(row);
  // std::exchange reads and clears the flag in one step. The scroll-to-top asked for by
  // startAtSubject therefore happens on the next load only.
  if (std::exchange(subjectOnTop_, false)) grid_->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
  // The chapter may have been current before the browser listened for its guidance.
  guidance_->setEnabled(dm_.chapterHasGuidance());
  SetBusyCursor(false);
}

// Sums questions, answers and wrong answers over chapter rows whose code is six characters long.
// It uses the shared query dataset and closes it afterwards.
void ChapterBrowser::showTotals() {
  Dataset& totals = dm_.Cn1Query1;
  totals.setSql(QStringLiteral(
      "select sum(C3) as count_c3,sum(D1) as count_d1,sum(D2) as count_d2 from tab_kmmc where len(c1)=6"));
  totals.open();
  const qint64 questions = totals.integer(QStringLiteral("count_c3"));
  const qint64 answers = totals.integer(QStringLiteral("count_d1"));
  const qint64 wrong = totals.integer(QStringLiteral("count_d2"));
  // The question counter is capped at 10000, so 12345 questions show 10000. The answer counters
  // are only narrowed to int.
  showCount(0, int(std::min<qint64>(questions, 10000)));
  showCount(1, int(answers));
  showCount(2, int(wrong));
  // With no answers the score label keeps its current text, so FormatScore is called only with
  // answers above zero.
  if (answers > 0) score_->setText(FormatScore(answers, wrong));
  totals.close();
}

// Appends each mode's condition and ordering to PracticeSetSelect's text.
QString ChapterBrowser::SelectionStatement(Mode mode, const QString& code) {
  const QString questions = PracticeSetSelect();
  // DueReview ignores the chapter code. It takes unflagged questions whose tab_review DueDate is
  // today or earlier, ordered by that date.
  if (mode == DueReview) {
    // Soonest due first; the schedule's index finds the due ones.
    return questions +
           QStringLiteral("(f1<>1) and a1 in (select A1 from tab_review where DueDate <= %1) order by "
                          "(select DueDate from tab_review where tab_review.A1 = tab_answ.A1),a13,a10,xx,a1")
               .arg(QuoteSqlText(BankDateValue(AppClock::today()).toString()));
  }
  // The chapter as a range of codes, so the set costs what the chapter holds.
  const QString chapter = questions + PrefixRangeCondition(QStringLiteral("A10"), code);
  // NewQuestions and DoubleClick take unanswered questions (E2 empty or null) without f1=1.
  // WrongQuestions takes E4 below zero. Review takes any answered question, whether f1 is 1 or
  // not.
  switch (mode) {
    case NewQuestions:
      return chapter + QStringLiteral(" and (E2 = '' or E2 is null) and (f1<>1) order by a13,a10,xx,a1");
    case WrongQuestions:
      // E4 is the score kept by NextErrorScore. A wrong first answer (-3) keeps the question here
      // until three later right answers bring it back to 0.
      return chapter + QStringLiteral(" and (E4 < 0) and (f1<>1) order by a13,e3,e4,e1,xx,a1");
    case Review:
      return chapter + QStringLiteral(" and (E2 <> '' and E2 is not null) order by a13,e3,e4,e1,xx,a1");
    case DoubleClick:
      return chapter + QStringLiteral(" and (E2 = '' or E2 is null) and (f1<>1) order by a13,a10,xx");
    case DueReview:
      break;
  }
  // Reached only through DueReview's break, which the early return has already handled, or an
  // out-of-range mode; the result is an empty statement.
  return {};
}

void ChapterBrowser::startPractice(Mode mode) {
  QString code;
  if (mode != DueReview) {
    Dataset& chapters = dm_.Cn1Table_kmmc;
    // recNo 0 means there is no current chapter (an empty list), so nothing starts.
    if (chapters.recNo() == 0) return;
    code = chapters.text(QStringLiteral("C1"));
    // Remembered before the check, so the next load returns to this row even when practice does
    // not start.
    lastChapter_ = code;
    // A two-character code is refused with a prompt to pick a specific chapter. enterOwnQuestions
    // asks ChapterTakesQuestions instead.
    if (code.size() == 2) {
      ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"),
                                 QStringLiteral("请选择具体章节目录！"), QMessageBox::Ok, this);
      return;
    }
  }
  // Only a practised run reloads the list and the counters.
  if (PracticeOn(dm_, this, mode, code)) refresh();
}

// Static, so it works without a browser window. Its result is dropped because there are no
// counters to reload.
void ChapterBrowser::PracticeDueReview(Bank& dm, QWidget* parent) { PracticeOn(dm, parent, DueReview, {}); }

void ChapterBrowser::enterOwnQuestions() {
  Dataset& chapters = dm_.Cn1Table_kmmc;
  if (chapters.recNo() == 0) return;
  const QString code = chapters.text(QStringLiteral("C1"));
  const QString name = chapters.text(QStringLiteral("C2"));
  if (!ChapterTakesQuestions(dm_.ADOCn1, code)) {
    ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请选择具体章节目录！"),
                               QMessageBox::Ok, this);
    return;
  }
  int saved = 0;
  bool failed = false;
  // Any std::exception from the entry window is caught so the grid is still updated. saved stays 0
  // if the throw comes before savedCount is read.
  try {
    InputWindow entry(dm_, this);
    entry.setChapter(code, name);
    ModalResponder::exec(&entry, {QStringLiteral("screen"), entry.windowTitle(), code, {}});
    saved = entry.savedCount();
  } catch (const std::exception&) {
    failed = true;
  }
  // The grid and the total follow what was saved, also after a failure.
  showAdded(code, saved);
  if (failed)
    ModalResponder::messageBox(QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("录入试题后出现异常!"),
                               QMessageBox::Ok, this);
}

// Scans the chapter rows by index without moving the current record. The first code other than
// "xx" that starts with any prefix, case-insensitively, is kept for the next loadFromBank along
// with the scroll-to-top flag; with prefixes {"ab"}, the code "AB0102" matches. With no match,
// both stay as they were.
void ChapterBrowser::startAtSubject(const QStringList& prefixes) {
  Dataset& chapters = dm_.Cn1Table_kmmc;
  chapters.open();
  const int code = chapters.columnOf(QStringLiteral("C1"));
  for (int i = 0; i < chapters.recordCount(); ++i) {
    const QString chapter = chapters.fieldAt(i, code).toString();
    if (chapter.compare(QLatin1String("xx"), Qt::CaseInsensitive) == 0) continue;
    for (const QString& prefix : prefixes)
      if (chapter.startsWith(prefix, Qt::CaseInsensitive)) {
        lastChapter_ = chapter;
        subjectOnTop_ = true;
        return;
      }
  }
}

void ChapterBrowser::showGuidance() {
  Dataset& chapters = dm_.Cn1Table_kmmc;
  if (chapters.recNo() == 0) return;
  AnalysisViewer viewer(this);
  viewer.setWindowTitle(QStringLiteral("解析指导 - %1").arg(chapters.text(QStringLiteral("C2"))));
  // The viewer shows the current chapter row's jx field. The title and the responder's key come
  // from the same row's name and code.
  viewer.BindAnalysis(chapters, QStringLiteral("jx"));
  ModalResponder::exec(&viewer, {QStringLiteral("screen"), viewer.windowTitle(), chapters.text(QStringLiteral("C1")), {}});
}

bool ChapterBrowser::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses in the search box are examined here; everything else goes to the base filter.
  if (watched != searchBox_ || event->type() != QEvent::KeyPress) return ScreenDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Other keys return false, so the box still types them.
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  searchQuestions();
  return true;
}

void ChapterBrowser::searchQuestions() {
  // The list comes back on the row it was on.
  if (dm_.Cn1Table_kmmc.recNo() > 0) lastChapter_ = dm_.Cn1Table_kmmc.text(QStringLiteral("C1"));
  SearchWindow window(dm_, SearchKind::Question, this);
  // A blank or all-space box opens the window without running a search. When a search runs, it
  // gets the untrimmed text.
  if (!searchBox_->text().trimmed().isEmpty()) window.search(searchBox_->text());
  ModalResponder::exec(&window, {QStringLiteral("screen"), window.windowTitle(), searchBox_->text(), {}});
  // Practice from the hits moved the counters.
  refresh();
}

// Requeries to pick up the new rows and moves back to the chapter. The total counter then adds the
// count instead of rerunning showTotals, so 120 shown plus 5 saved shows 125.
void ChapterBrowser::showAdded(const QString& chapterCode, int added) {
  GuardBankStep(QStringLiteral("无法刷新章节列表："), [&] {
    Dataset& chapters = dm_.Cn1Table_kmmc;
    chapters.requery();
    chapters.locate(QStringLiteral("C1"), chapterCode);
    showCount(0, counters_[0]->intValue() + added);
  });
}

// The file names the chapters, so any row of the grid will do.
void ChapterBrowser::importQuestions() {
  // With no current row the code is empty, and showAdded's locate receives that empty code.
  const QString code = dm_.Cn1Table_kmmc.recNo() > 0 ? dm_.Cn1Table_kmmc.text(QStringLiteral("C1")) : QString();
  ImportWindow importer(dm_, this);
  ModalResponder::exec(&importer, {QStringLiteral("screen"), importer.windowTitle(), QString(), {}});
  showAdded(code, importer.importedCount());
}

// counter is 0 to 2. The matching caption goes to ShowSpokenCount together with the value.
void ChapterBrowser::showCount(int counter, int value) {
  ShowSpokenCount(counters_[counter], value, QString::fromUtf8(kCounterCaptions[counter]));
}

void ChapterBrowser::openMusicSettings() {
  ShowMusicSettings(dm_, this);
}

void ChapterBrowser::closingStep() { releaseHandles(); }

// Clears the filter before closing, so the next open of the shared chapter dataset starts
// unfiltered. The totals query is closed as well.
void ChapterBrowser::releaseHandles() {
  dm_.Cn1Table_kmmc.setFiltered(false);
  dm_.Cn1Table_kmmc.close();
  dm_.Cn1Query1.close();
}
