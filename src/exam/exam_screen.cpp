/*
 * Runs one paper as a modal screen, either answering a new paper against a running clock or
 * reviewing a kept one (mode "old"). The caller runs PreparePaper, then OpenPaper, then shows the
 * window. The first non-spontaneous show sets the size and runs loadFromBank, which sets the
 * buttons for the mode, builds the navigator faces and shows question 1. Every move goes through
 * showQuestionNumber, which records the answer left behind with RecordExamAnswer before
 * ShowQuestion puts Cn1Query_exam on the new row. Submitting, time running out and closing end in
 * GradePaper, which turns the screen into a review of the graded paper, or in dropUngraded or
 * leave. closingStep stops the timers and closes the bank handles this screen uses.
 */
#include "exam/exam_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "exam/exam_answer.h"
#include "exam/exam_settings_window.h"
#include "exam/paper_assembly.h"
#include "exam/paper_export.h"
#include "practice/analysis_viewer.h"
#include "practice/answer_area.h"
#include "practice/judge.h"
#include "practice/note_editor.h"
#include "practice/question_view.h"
#include "regulations/question_points.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "shell/settings/config_window.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/schema.h"
#include "toolkit/clock.h"
#include "toolkit/desktop.h"
#include "toolkit/face_button.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"
#include "toolkit/screen_style.h"

namespace {

// Controls are placed in normal-size coordinates; the compact size is applied on the first show in
// mode "800".
const QSize kNormalSize(917, 577);
const QSize kCompactSize(773, 478);
// timeUp grades the paper only when fewer questions than this are unanswered; SubmitPaper uses
// ungradedFrom instead.
constexpr int kDroppedWhenUnanswered = 95;
// When a paper is discarded, the study time is logged only if fewer questions than this are
// unanswered.
constexpr int kStudyTimeLoggedBelow = 50;


// Shown one per paragraph, with blank lines between them, in the text that scrolls over the
// question while paused.
const char* const kPauseLines[] = {
    "考试暂停中，计时已停止。",
    "章节练习：新题、错题、复习三种方式，逐题判分。",
    "模拟考试：按固定方案随机抽题，交卷即评分。",
    "法规考点：按法规条文练习与题目相关的考点。",
    "学习计划与学习日志：每天的进度一目了然。",
    "点击“继续考试”回到试卷。",
};

}  // namespace

// The face pictures are loaded and required before buildControls, because each navigator button
// takes faceUp_ and faceDown_ when it is made.
ExamScreen::ExamScreen(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm), layout_(kNormalSize) {
  setObjectName(QStringLiteral("ExamScreen"));
  setFont(InterfaceFont(14));
  faceUp_ = ProgramPicture(QStringLiteral("orvoup.bmp"));
  faceDown_ = ProgramPicture(QStringLiteral("orvodw.bmp"));
  faceRight_ = ProgramPicture(QStringLiteral("orvoyes.bmp"));
  faceWrong_ = ProgramPicture(QStringLiteral("orvono.bmp"));
  faceOver_ = ProgramPicture(QStringLiteral("orvoover.bmp"));
  RequirePictures({&faceUp_, &faceDown_, &faceRight_, &faceWrong_, &faceOver_});
  buildControls();
  setFixedSize(kNormalSize);
  layOut();
}

ExamScreen::~ExamScreen() = default;

// place records the widget with its rectangle in normal-size coordinates; layOut applies every
// recorded rectangle for the current size.
void ExamScreen::place(QWidget* widget, const QRect& normal) { layout_.place(widget, normal); }

void ExamScreen::layOut() { layout_.apply(size()); }

QPushButton* ExamScreen::addButton(const QString& caption, const QString& name, const QRect& normal) {
  QPushButton* b = MakeScreenButton(caption, name, this);
  place(b, normal);
  return b;
}

void ExamScreen::buildControls() {
  setStyleSheet(ScreenButtonStyleSheet());
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("heading"));
  heading_->setFont(InterfaceFont(18, true));
  heading_->setStyleSheet(QStringLiteral("color: #13294b;"));
  place(heading_, {20, 6, 690, 24});
  numberLine_ = new QLabel(this);
  numberLine_->setObjectName(QStringLiteral("numberLine"));
  place(numberLine_, {20, 30, 80, 20});
  typeLabel_ = new QLabel(this);
  typeLabel_->setObjectName(QStringLiteral("typeLabel"));
  place(typeLabel_, {100, 30, 300, 20});
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName(QStringLiteral("statusLine"));
  statusLine_->setStyleSheet(QStringLiteral("color: #c00000;"));
  place(statusLine_, {410, 30, 300, 20});

  view_ = new QuestionView(this);
  view_->setObjectName(QStringLiteral("questionView"));
  place(view_, {20, 52, 690, 448});
  pauseOverlay_ = new QWidget(this);
  pauseOverlay_->setObjectName(QStringLiteral("pauseOverlay"));
  pauseOverlay_->setStyleSheet(QStringLiteral("#pauseOverlay { background: #123a63; }"));
  place(pauseOverlay_, {20, 52, 690, 448});
  QStringList lines;
  for (const char* line : kPauseLines) lines << QString::fromUtf8(line);
  pauseText_ = new QLabel(lines.join(QStringLiteral("\n\n")), pauseOverlay_);
  pauseText_->setStyleSheet(QStringLiteral("color: #e8f1fb; font-size: 20px;"));
  pauseText_->setAlignment(Qt::AlignHCenter);
  pauseOverlay_->hide();
  // Moves the pause text up one pixel every 60 ms. Once it is wholly above the overlay, it starts
  // again from the overlay's bottom edge.
  scroll_ = new QTimer(this);
  scroll_->setInterval(60);
  connect(scroll_, &QTimer::timeout, this, [this] {
    int y = pauseText_->y() - 1;
    if (y + pauseText_->height() < 0) y = pauseOverlay_->height();
    pauseText_->move(0, y);
  });

  // Previous and next go through showQuestionNumber, so the answer is recorded first, and numbers
  // outside the paper are ignored.
  connect(addButton(QStringLiteral("上一题"), QStringLiteral("previous"), {20, 508, 75, 52}), &QPushButton::clicked,
          this, [this] { showQuestionNumber(current_ - 1); });
  answers_ = new AnswerArea(this);
  place(answers_, {100, 510, 273, 48});
  connect(addButton(QStringLiteral("下一题"), QStringLiteral("next"), {378, 508, 75, 52}), &QPushButton::clicked, this,
          [this] { showQuestionNumber(current_ + 1); });

  connect(addButton(QStringLiteral("交卷"), QStringLiteral("submit"), {465, 507, 80, 25}), &QPushButton::clicked, this,
          &ExamScreen::SubmitPaper);
  connect(addButton(QStringLiteral("笔记"), QStringLiteral("note"), {550, 507, 80, 25}), &QPushButton::clicked, this,
          &ExamScreen::editNote);
  connect(addButton(QStringLiteral("答案"), QStringLiteral("answer"), {635, 507, 80, 25}), &QPushButton::clicked, this,
          &ExamScreen::toggleAnswerPanel);
  connect(addButton(QStringLiteral("生成文档"), QStringLiteral("export"), {720, 507, 90, 25}), &QPushButton::clicked, this,
          [this] { ExportPaper(dm_, tableName_, paperName_, paperNo_, this); });
  // The knowledge-point button exists only when showKnowledgePoints is 1. It is put first, so the
  // others move one place right: close sits at x 720 with it and at 635 without it.
  const bool points = AppState::showKnowledgePoints == 1;
  QStringList row = {QStringLiteral("本题作废"), QStringLiteral("解析"), QStringLiteral("关闭")};
  QStringList names = {QStringLiteral("void"), QStringLiteral("analysis"), QStringLiteral("close")};
  if (points) {
    row.prepend(QStringLiteral("考点"));
    names.prepend(QStringLiteral("points"));
  }
  for (int i = 0; i < row.size(); ++i) addButton(row[i], names[i], {465 + 85 * i, 535, 80, 25});
  // These buttons are looked up by object name because the value addButton returns is not kept for
  // them.
  connect(findChild<QPushButton*>(QStringLiteral("void")), &QPushButton::clicked, this, &ExamScreen::toggleVoid);
  if (points) {
    connect(findChild<QPushButton*>(QStringLiteral("points")), &QPushButton::clicked, this, [this] {
      if (current_ < 1) return;
      // ShowQuestionPoints reads A1, so the paper query is moved back to the current question
      // first.
      dm_.Cn1Query_exam.setRecNo(current_);
      ShowQuestionPoints(dm_, dm_.Cn1Query_exam.text(QStringLiteral("A1")), this);
    });
  }
  connect(findChild<QPushButton*>(QStringLiteral("analysis")), &QPushButton::clicked, this, &ExamScreen::showAnalysis);
  // The close button submits rather than closing: in review, SubmitPaper drops a paper below the
  // pass mark and leaves.
  connect(findChild<QPushButton*>(QStringLiteral("close")), &QPushButton::clicked, this, &ExamScreen::SubmitPaper);

  auto* board = new QLabel(QStringLiteral("提示板"), this);
  board->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d3d66;"));
  place(board, {725, 6, 180, 20});
  connect(addButton(QStringLiteral("设置"), QStringLiteral("settings"), {725, 28, 52, 24}), &QPushButton::clicked, this,
          &ExamScreen::showSettings);
  connect(addButton(QStringLiteral("桌面"), QStringLiteral("desktop"), {780, 28, 52, 24}), &QPushButton::clicked, this,
          [] { ShowDesktop(); });
  connect(addButton(QStringLiteral("暂停考试"), QStringLiteral("pause"), {835, 28, 76, 24}), &QPushButton::clicked, this,
          &ExamScreen::togglePause);

  // The pages are laid out, not placed, so that they shrink with the compact screen.
  clockPages_ = new QStackedWidget(this);
  place(clockPages_, {725, 58, 186, 62});
  auto* answering = new QWidget;
  auto* answeringRow = new QHBoxLayout(answering);
  answeringRow->setContentsMargins(0, 0, 0, 0);
  answeringRow->addWidget(new QLabel(QStringLiteral("答卷时"), answering));
  clock_ = new QLabel(QStringLiteral("0:00:00"), answering);
  clock_->setObjectName(QStringLiteral("clock"));
  clock_->setStyleSheet(QStringLiteral("font-size: 24px; color: #1d4d86; font-weight: bold;"));
  answeringRow->addWidget(clock_, 1);
  clockPages_->addWidget(answering);
  auto* review = new QWidget;
  auto* reviewLines = new QGridLayout(review);
  reviewLines->setContentsMargins(0, 0, 0, 0);
  reviewLines->setVerticalSpacing(2);
  reviewLines->addWidget(new QLabel(QStringLiteral("查卷时"), review), 0, 0);
  usedLabel_ = new QLabel(review);
  usedLabel_->setObjectName(QStringLiteral("timeUsed"));
  reviewLines->addWidget(usedLabel_, 0, 1);
  scoreLine_ = new QLabel(review);
  scoreLine_->setObjectName(QStringLiteral("scoreLine"));
  scoreLine_->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold; font-size: 18px;"));
  reviewLines->addWidget(scoreLine_, 1, 0, 1, 2);
  reviewLines->setColumnStretch(1, 1);
  clockPages_->addWidget(review);

  navigator_ = new QWidget(this);
  navigator_->setObjectName(QStringLiteral("navigator"));
  place(navigator_, {725, 126, 186, 336});
  auto* grid = new QGridLayout(navigator_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(3);
  navigatorGroup_ = new QButtonGroup(this);
  navigatorGroup_->setExclusive(true);
  // Buttons go five to a row; button i gets group id i, which the idClicked handler turns into a
  // question number.
  for (int i = 0; i < kNavigatorButtons; ++i) {
    auto* b = new FaceButton(QString::number(i + 1), navigator_);
    b->setObjectName(QStringLiteral("nav%1").arg(i + 1));
    b->setFaces(faceUp_, faceDown_);
    b->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(b, i / 5, i % 5);
    navigatorGroup_->addButton(b, i);
    navigatorButtons_.append(b);
  }
  // The question on show stays as it is, with the answer being given.
  connect(navigatorGroup_, &QButtonGroup::idClicked, this, [this](int i) {
    // Button i on zero-based page p is question p * kNavigatorButtons + i + 1. Clicking the
    // question already on show does nothing, so its answer is not recorded again.
    const int k = navigatorPage_ * kNavigatorButtons + i + 1;
    if (k != current_) showQuestionNumber(k);
  });
  // Papers longer than the navigator are shown a page of buttons at a time; turning a
  // page goes to its first question, so the page on show always holds the current one.
  connect(addButton(QStringLiteral("◀"), QStringLiteral("previousPage"), {725, 468, 40, 24}), &QPushButton::clicked,
          this, [this] { showQuestionNumber((navigatorPage_ - 1) * kNavigatorButtons + 1); });
  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName(QStringLiteral("pageLabel"));
  pageLabel_->setAlignment(Qt::AlignCenter);
  place(pageLabel_, {768, 468, 98, 24});
  connect(addButton(QStringLiteral("▶"), QStringLiteral("nextPage"), {869, 468, 40, 24}), &QPushButton::clicked, this,
          [this] { showQuestionNumber((navigatorPage_ + 1) * kNavigatorButtons + 1); });

  // The one-second tick only redraws the clock and checks the time limit; elapsed time comes from
  // the wall clock, not from counting ticks.
  tick_ = new QTimer(this);
  tick_->setInterval(1000);
  connect(tick_, &QTimer::timeout, this, &ExamScreen::ClockTick);
}

// Returns null for a name that does not exist; only "points" can be absent, and its uses check for
// that.
static QPushButton* Button(const QWidget* window, const char* name) {
  return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

void ExamScreen::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void ExamScreen::PreparePaper(const QString& tableName, const QString& paperName, int paperNo, const QString& mode,
                            double score, const QString& timeUsed) {
  tableName_ = tableName;
  paperName_ = paperName;
  // Paper numbers are clamped to 1..5, so 0 becomes 1 and 7 becomes 5.
  paperNo_ = std::clamp(paperNo, 1, 5);
  mode_ = mode;
  score_ = score;
  timeUsed_ = timeUsed;
}

// The second argument of OpenPaperTable is true for a new paper. A type table that cannot be read
// leaves types_ empty rather than failing the open, and the method returns true in every case.
bool ExamScreen::OpenPaper() {
  ShowProgress(reviewing() ? QStringLiteral("正在提取试卷...") : QStringLiteral("正在出卷..."));
  OpenPaperTable(dm_, tableName_, !reviewing());
  try {
    types_ = PaperTypesOf(dm_, paperNo_);
  } catch (const SqlError&) {
    types_.clear();  // labels stay empty, as for a type missing from the table
  }
  return true;
}

int ExamScreen::questionCount() const { return dm_.Cn1Query_exam.recordCount(); }

void ExamScreen::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Only the first show resizes and loads. GradePaper reloads the screen itself after grading.
  if (firstShow_) {
    if (AppState::screenMode == QLatin1String("800")) {
      setFixedSize(kCompactSize);
      layOut();
    }
    firstShow_ = false;
    // A paper that could not be shown closes without being submitted.
    if (!GuardOpeningStep(this, QStringLiteral("无法打开试卷："), [this] { loadFromBank(); })) leaving_ = true;
  }
}

void ExamScreen::loadFromBank() {
  heading_->setText(paperName_);
  pauseOverlay_->hide();
  const bool review = reviewing();
  // In review, submitting is off, pausing is hidden and export is on. Analysis, answer and points
  // start disabled; ShowQuestion and ShowAnswerWidget enable them per question.
  Button(this, "submit")->setEnabled(!review);
  Button(this, "pause")->setVisible(!review);
  Button(this, "export")->setEnabled(review);
  for (const char* name : {"analysis", "answer"}) Button(this, name)->setEnabled(false);
  if (QPushButton* points = Button(this, "points")) points->setEnabled(false);
  answers_->setEnabled(!review);
  setWindowTitle(review ? QStringLiteral("查阅试卷") : QStringLiteral("正在答卷"));
  clockPages_->setCurrentIndex(review ? 1 : 0);
  usedLabel_->setText(QStringLiteral("用时：") + timeUsed_);
  scoreLine_->setText(QStringLiteral("得分：") + QString::number(score_) + QStringLiteral(" 分"));
  view_->closePanelNow();
  Button(this, "answer")->setText(QStringLiteral("答案"));
  SetupNavigator();
  // The clock restarts from zero on every load, including the reload into review after grading,
  // and runs only while answering.
  accumulated_ = 0;
  runningSince_ = -1;
  clock_->setText(FormatElapsed(0));
  if (!review) startClock();
}

void ExamScreen::SetupNavigator() {
  const int count = questionCount();
  // Every face starts as "up". In review, each question is judged again from E2_1: an empty answer
  // counts as "no".
  faces_ = QVector<QString>(count, QStringLiteral("up"));
  Dataset& paper = dm_.Cn1Query_exam;
  if (reviewing()) {
    for (int q = 1; q <= count; ++q) {
      paper.setRecNo(q);
      const QString given = paper.text(QStringLiteral("E2_1"));
      faces_[q - 1] = !given.isEmpty() && AnswersAgree(given, paper.text(QStringLiteral("A2"))) ? QStringLiteral("yes")
                                                                                                : QStringLiteral("no");
    }
  }
  // current_ 0 keeps showQuestionNumber(1) from recording an answer, and navigatorPage_ -1 forces
  // the first page to be drawn.
  current_ = 0;
  navigatorPage_ = -1;
  showQuestionNumber(1);
}

void ExamScreen::showNavigatorPage(int page) {
  const int count = questionCount();
  // Pages are the question count divided by kNavigatorButtons, rounded up, with at least one. A
  // count of 0 gives one page with every button disabled.
  const int pages = std::max(1, (count + kNavigatorButtons - 1) / kNavigatorButtons);
  page = std::clamp(page, 0, pages - 1);
  navigatorPage_ = page;
  for (int i = 0; i < kNavigatorButtons; ++i) {
    const int q = page * kNavigatorButtons + i + 1;
    auto* b = static_cast<FaceButton*>(navigatorButtons_[i]);
    b->setEnabled(q <= count);
    b->setText(q <= count ? QString::number(q) : QString());
    b->setAccessibleName(b->text());
    // Buttons past the last question show the up face.
    setFace(q, q <= count ? faces_[q - 1] : QStringLiteral("up"));
  }
  checkNavigatorButton(current_);
  pageLabel_->setText(QStringLiteral("第%1/%2页").arg(page + 1).arg(pages));
  Button(this, "previousPage")->setEnabled(page > 0);
  Button(this, "nextPage")->setEnabled(page < pages - 1);
}

// Presses the question's button when it is on the page shown; with it elsewhere, no
// button of the page looks pressed.
void ExamScreen::checkNavigatorButton(int question) {
  // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
  // every button is set, and then restored.
  navigatorGroup_->setExclusive(false);
  for (int i = 0; i < kNavigatorButtons; ++i)
    navigatorButtons_[i]->setChecked(navigatorPage_ * kNavigatorButtons + i + 1 == question);
  navigatorGroup_->setExclusive(true);
}

void ExamScreen::setFace(int question, const QString& face) {
  // The face is stored even when its button is on another page, so showNavigatorPage can draw it
  // later.
  if (question >= 1 && question <= faces_.size()) faces_[question - 1] = face;
  const int i = question - 1 - navigatorPage_ * kNavigatorButtons;
  if (i < 0 || i >= kNavigatorButtons) return;
  auto* b = static_cast<FaceButton*>(navigatorButtons_[i]);
  // Any face other than "over", "yes" or "no" shows the up picture.
  const QPixmap& picture = face == QLatin1String("over") ? faceOver_
                           : face == QLatin1String("yes") ? faceRight_
                           : face == QLatin1String("no") ? faceWrong_ : faceUp_;
  b->setFace(picture);
}

// Gives an empty string for a number outside the paper.
QString ExamScreen::faceOf(int question) const { return faces_.value(question - 1); }

void ExamScreen::showQuestionNumber(int k) {
  if (k < 1 || k > questionCount()) return;
  // The question left is recorded first; refused by the bank, the learner stays on it.
  if (!reviewing() && current_ > 0 && current_ != k && !RecordExamAnswer(current_, false)) {
    checkNavigatorButton(current_);
    return;
  }
  // The page is computed from the target question, so a jump to question kNavigatorButtons + 1
  // turns to the second page before its button is pressed.
  const int page = (k - 1) / kNavigatorButtons;
  if (page != navigatorPage_) showNavigatorPage(page);
  checkNavigatorButton(k);
  ShowQuestion(k);
}

void ExamScreen::ShowQuestion(int selected) {
  // The answer panel is shut for every new question, whatever the mode.
  view_->shutAnswerPanel(Button(this, "answer"));
  numberLine_->setText(QStringLiteral("第%1题").arg(selected));
  current_ = selected;
  Button(this, "previous")->setEnabled(selected >= 2);
  Button(this, "next")->setEnabled(selected < questionCount());
  Dataset& paper = dm_.Cn1Query_exam;
  paper.setRecNo(selected);
  ShowAnswerWidget();
  ShowStem(paper.text(QStringLiteral("A1")));
  statusLine_->clear();
  QPushButton* toggle = Button(this, "void");
  toggle->setText(QStringLiteral("本题作废"));
  // Voiding is offered only in review; while answering, the button stays disabled.
  toggle->setEnabled(reviewing());
  if (!reviewing()) return;
  if (QPushButton* points = Button(this, "points"))
    points->setEnabled(!paper.text(QStringLiteral("K3")).trimmed().isEmpty());
  // F1 1 marks a question voided by the learner and 2 a question the learner added; any other
  // value shows no status.
  const qint64 status = paper.integer(QStringLiteral("F1"));
  if (status == 1) {
    statusLine_->setText(QStringLiteral("本题已被您作废！"));
    toggle->setText(QStringLiteral("取消作废"));
  } else if (status == 2) {
    statusLine_->setText(QStringLiteral("本题是您加入的题目！"));
  }
}

QString ExamScreen::typeCaption(int typeCode) const {
  // A type missing from types_ gives an empty caption. Points 2 and count 40 give "name 每题2分
  // 共80分".
  if (!types_.contains(typeCode)) return {};
  const PaperType& type = types_[typeCode];
  return type.name + QStringLiteral(" 每题%1分 共%2分").arg(type.points).arg(type.points * type.count);
}

void ExamScreen::ShowAnswerWidget() {
  Dataset& paper = dm_.Cn1Query_exam;
  const int type = int(paper.integer(QStringLiteral("A13")));
  typeLabel_->setText(typeCaption(type));
  if (reviewing()) {
    // In review, the answer button is disabled for types listed in AppState::noAnswerTypes, and
    // analysis is disabled when jx is null.
    Button(this, "answer")->setEnabled(!AppState::noAnswerTypes.contains(int(paper.integer(QStringLiteral("A13")))));
    Button(this, "analysis")->setEnabled(!paper.field(QStringLiteral("jx")).isNull());
  }
  Button(this, "note")->setText(paper.text(QStringLiteral("A14")).trimmed().isEmpty() ? QStringLiteral("笔记")
                                                                                    : QStringLiteral("有内容"));
  // The answer area gets the type, the key A2, A2_1, the type's name and the answer already given
  // from E2_1.
  answers_->showQuestion({type, paper.text(QStringLiteral("A2")), int(paper.integer(QStringLiteral("A2_1"))),
                          types_.value(type).name, paper.text(QStringLiteral("E2_1"))});
}

void ExamScreen::ShowStem(const QString& id) {
  QByteArray own;
  try {
    // The stem query is closed and given its SQL again every time, with the question id passed as
    // a parameter.
    dm_.cn1query_nr.close();
    dm_.cn1query_nr.setSql(QStringLiteral("select * from tab_exer where A1=:A1"));
    dm_.cn1query_nr.setParameter(QStringLiteral("A1"), id);
    dm_.cn1query_nr.open();
    // A question missing from tab_exer leaves empty stems and a message; the paper itself does not
    // change.
    if (dm_.cn1query_nr.isEmpty()) {
      view_->clearStems();
      ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("找不到该试题！"), 1, 2);
      return;
    }
    // A15 is handed to ShowQuestionStem along with the id.
    own = dm_.cn1query_nr.field(QStringLiteral("A15")).toByteArray();
  } catch (const std::exception&) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法打开试题！"), 1, 2);
    return;
  }
  ShowQuestionStem(dm_, *view_, id, own);
}

bool ExamScreen::RecordExamAnswer(int question, bool keepPicture) {
  // A question number outside the paper counts as recorded, so moving away from it is never
  // refused.
  if (question < 1 || question > questionCount()) return true;
  Dataset& paper = dm_.Cn1Query_exam;
  paper.setRecNo(question);
  bool answered = false;
  try {
    answered = RecordPaperAnswer(dm_, paper, answers_->answerText());
  } catch (const std::exception& failure) {
    // Nothing of it was written; the answer stays on the page.
    ReportBankFailure(BankLead::kAnswerNotSaved, failure);
    return false;
  }
  // keepPicture leaves the navigator face alone, as submitting and time running out do. Otherwise
  // an answer shows "over" and no answer shows "up".
  if (!keepPicture) setFace(question, answered ? QStringLiteral("over") : QStringLiteral("up"));
  return true;
}

int ExamScreen::unansweredCount() const {
  // Counts the paper's rows whose E2_1 is empty or null; the table name is inserted straight into
  // the SQL text.
  return dm_.ADOCn1.select(QStringLiteral("select A1 from ") + tableName_ +
                           QStringLiteral(" where E2_1 = '' or E2_1 is null"))
      .rows.size();
}

qint64 ExamScreen::elapsedSeconds() const {
  // Elapsed time is the stored total plus the running stretch, and a running stretch below zero
  // counts as 0. For example, 120 s stored and a start 30 s ago give 150.
  const qint64 running = runningSince_ < 0 ? 0 : AppClock::now().toSecsSinceEpoch() - runningSince_;
  return accumulated_ + std::max<qint64>(0, running);
}

void ExamScreen::startClock() {
  runningSince_ = AppClock::now().toSecsSinceEpoch();
  tick_->start();
}

void ExamScreen::stopClock() {
  // Stopping folds the running stretch into accumulated_, so a pause and a restart keep the total.
  accumulated_ = elapsedSeconds();
  runningSince_ = -1;
  tick_->stop();
}

QString ExamScreen::clockText() const { return clock_->text(); }

void ExamScreen::ClockTick() {
  const qint64 elapsed = elapsedSeconds();
  clock_->setText(FormatElapsed(elapsed));
  // In review, or with the clock stopped, the clock is only redrawn and never ends the exam.
  if (reviewing() || runningSince_ < 0) return;
  if (elapsed >= examSeconds()) timeUp();
}

// A duration that is no time at all (left by versions that accepted 0 minutes) reads
// as the default, so that an exam never ends at its first tick.
qint64 ExamScreen::examSeconds() {
  // ExamTime is read from the plan's first row in seconds; a value of 0 or less falls back to
  // kDefaultMinutes * 60.
  dm_.Cn1Table_plan.open();
  dm_.Cn1Table_plan.first();
  const qint64 seconds = dm_.Cn1Table_plan.integer(QStringLiteral("ExamTime"));
  return seconds > 0 ? seconds : qint64(ExamSettingsWindow::kDefaultMinutes) * 60;
}

void ExamScreen::timeUp() {
  // The clock stops before the message box, so no further tick can call timeUp again while the box
  // is open.
  stopClock();
  const qint64 elapsed = elapsedSeconds();
  // The answer on show is recorded with its face kept; the unanswered count is taken after that.
  RecordExamAnswer(current_, true);
  const int unanswered = unansweredCount();
  ModalResponder::messageBox(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("很遗憾，考试时间到了！"),
                             QMessageBox::Ok, this);
  try {
    if (unanswered < kDroppedWhenUnanswered) {
      GradePaper(elapsed);
    } else {
      dropUngraded(unanswered);
    }
  } catch (const std::exception& failure) {
    reportGradingError(failure);
  }
}

void ExamScreen::SubmitPaper() {
  // Review has nothing to submit: it only drops a paper graded below the pass mark, then leaves.
  if (reviewing()) {
    // Dropping reports nothing: a paper it could not drop is tidied at the next start.
    if (belowPassMark_) DropPaper(dm_, tableName_);
    return leave();
  }
  stopClock();
  const qint64 elapsed = elapsedSeconds();
  int unanswered = 0;
  try {
    // Every way back to the paper restarts the clock that was stopped at the top, so time spent in
    // these dialogs is not counted.
    if (!RecordExamAnswer(current_, true)) return startClock();
    unanswered = unansweredCount();
  } catch (const std::exception& failure) {
    ReportBankFailure(QStringLiteral("无法交卷："), failure);
    return startClock();
  }
  // For paper number 4, 10 or more unanswered questions lead to this warning; the paper is dropped
  // only when the learner confirms.
  if (unanswered >= ungradedFrom()) {
    const QString text = QStringLiteral("还有 %1 题未答（本试卷未答 %2 题及以上不评分），交卷后本试卷不计成绩，"
                                        "也不存入试卷档案。确定要交卷吗？")
                             .arg(unanswered)
                             .arg(ungradedFrom());
    if (ShowMessageDialog(QStringLiteral("提示"), text, 0, 1) != 1) return startClock();
    return dropUngraded(unanswered);
  }
  const QString text = unanswered == 0 ? QStringLiteral("恭喜你已经做完试卷，确定要交卷吗？")
                                       : QStringLiteral("你还有%1道题未做，确定要交卷吗？").arg(unanswered);
  // Reply 1 grades the paper and reply 2 discards it and leaves; any other reply goes back to
  // answering.
  switch (ShowMessageDialog(QStringLiteral("提示"), text, 2, 0, QStringLiteral("Exam"))) {
    case 1:
      try {
        GradePaper(elapsed);
      } catch (const std::exception& failure) {
        reportGradingError(failure);
        if (!reviewing()) startClock();  // the paper goes on being answered
      }
      return;
    case 2:
      DropPaper(dm_, tableName_);
      // The time is no work of the learner's that staying could keep: the screen closes.
      if (unanswered < kStudyTimeLoggedBelow)
        GuardBankStep(BankLead::kStudyTimeNotSaved, [&] { dm_.RecordStudyTime(FormatElapsed(elapsed)); });
      return leave();
    default:
      startClock();
  }
}

// Too many questions left for a grade: case-analysis papers hold few, larger questions.
int ExamScreen::ungradedFrom() const { return paperNo_ == 4 ? 10 : 37; }

// The learner is told why there is no grade, then the paper goes.
void ExamScreen::dropUngraded(int unanswered) {
  // The paper is dropped before the message, so it is gone even if the learner closes the message
  // at once.
  DropPaper(dm_, tableName_);
  ShowMessageDialog(QStringLiteral("提示"),
                    QStringLiteral("本试卷有 %1 题未答，不计成绩，没有存入试卷档案。").arg(unanswered), 1, 0);
  leave();
}

void ExamScreen::GradePaper(qint64 elapsed) {
  // The progress window is hidden only after a successful grade; reportGradingError handles the
  // failure path.
  ShowProgress(QStringLiteral("正在判卷..."));
  const QString timeUsed = FormatElapsed(elapsed);
  // Graded whole or not at all; not graded, the paper is still being answered.
  score_ = GradeAndRecord(dm_, tableName_, paperNo_, timeUsed);
  // mode_ "old" makes OpenPaper and loadFromBank below reopen the graded paper in review.
  mode_ = QStringLiteral("old");
  timeUsed_ = timeUsed;
  dm_.Cn1Table_plan.open();
  dm_.Cn1Table_plan.first();
  // A paper below the plan's LeastMark is marked for dropping when the review closes; LeastMark 60
  // and score 58 set the flag.
  belowPassMark_ = dm_.Cn1Table_plan.integer(QStringLiteral("LeastMark")) > score_;
  graded_ = true;
  OpenPaper();
  HideProgress();
  loadFromBank();
}

// Grading failed while the progress window may still be up: nothing of it was
// written, and 交卷 grades the paper again.
void ExamScreen::reportGradingError(const std::exception& failure) {
  // This only reports the failure; restarting the clock is left to each caller.
  ReportBankFailure(QStringLiteral("试卷未能评分："), failure);
}

void ExamScreen::togglePause() {
  paused_ = !paused_;
  QPushButton* pause = Button(this, "pause");
  // These buttons are disabled while paused and enabled again on resume. Previous and next keep
  // their earlier state in properties on the pause button, since either may have been off at the
  // ends of the paper.
  static const char* const kHeld[] = {"submit", "note", "close"};
  if (paused_) {
    stopClock();
    pause->setText(QStringLiteral("继续考试"));
    pause->setProperty("previousEnabled", Button(this, "previous")->isEnabled());
    pause->setProperty("nextEnabled", Button(this, "next")->isEnabled());
    for (const char* name : kHeld) Button(this, name)->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{answers_, navigator_, Button(this, "previous"), Button(this, "next")})
      w->setEnabled(false);
    // The text starts just below the overlay and scrolls up into view.
    pauseText_->setGeometry(0, pauseOverlay_->height(), pauseOverlay_->width(), pauseText_->sizeHint().height());
    pauseOverlay_->raise();
    pauseOverlay_->show();
    scroll_->start();
    return;
  }
  pause->setText(QStringLiteral("暂停考试"));
  startClock();
  for (const char* name : kHeld) Button(this, name)->setEnabled(true);
  answers_->setEnabled(true);
  navigator_->setEnabled(true);
  Button(this, "previous")->setEnabled(pause->property("previousEnabled").toBool());
  Button(this, "next")->setEnabled(pause->property("nextEnabled").toBool());
  scroll_->stop();
  pauseOverlay_->hide();
}

void ExamScreen::toggleAnswerPanel() {
  // The panel is built from the answer area's page, the answer typed so far and the key from the
  // current paper row.
  view_->toggleAnswerPanel(Button(this, "answer"), AnswerPanelOf(answers_->page(), answers_->answerText(),
                                                                 dm_.Cn1Query_exam.text(QStringLiteral("A2"))));
}

void ExamScreen::toggleVoid() {
  Dataset& paper = dm_.Cn1Query_exam;
  if (!reviewing() || paper.isEmpty() || current_ < 1) return;
  paper.setRecNo(current_);
  const QString id = paper.text(QStringLiteral("A1"));
  Dataset& bank = dm_.ADOQuery3;
  // The question id is quoted into the SQL text. The bank row is changed only when tab_answ has
  // one; the paper row is always changed.
  bank.setSql(QStringLiteral("select * from tab_answ where a1=") + QuoteSqlText(id));
  bank.open();
  QPushButton* toggle = Button(this, "void");
  // The current button text decides whether this voids or restores, and ShowQuestion sets that
  // text from F1.
  const bool voiding = toggle->text() == QStringLiteral("本题作废");
  // The paper row and the bank's question change together or not at all.
  const bool done = GuardBankStep(voiding ? QStringLiteral("本题未能作废：") : QStringLiteral("本题未能取消作废："), [&] {
    DatasetTransaction write(dm_.ADOCn1, {&paper, &bank});
    paper.setField(QStringLiteral("F1"), voiding ? 1 : 0);
    paper.setField(QStringLiteral("E2"), voiding ? QStringLiteral("zero") : QString());
    paper.post();
    if (!bank.isEmpty()) voiding ? VoidQuestion(dm_, bank) : RestoreQuestion(dm_, bank);
    write.commit();
  });
  bank.close();
  // On failure the status line and button stay as they were, so they still match the stored F1.
  if (!done) return;
  statusLine_->setText(voiding ? QStringLiteral("本题已被您作废！") : QStringLiteral("本题曾被作废，现已被您取消！"));
  toggle->setText(voiding ? QStringLiteral("取消作废") : QStringLiteral("本题作废"));
}

void ExamScreen::editNote() {
  if (current_ < 1) return;
  dm_.Cn1Query_exam.setRecNo(current_);
  EditNote(dm_.Cn1Query_exam, QStringLiteral("A14"), this);
  // The note button's caption comes from AppState::noteFilled as set by EditNote, not from the
  // row.
  Button(this, "note")->setText(AppState::noteFilled == 1 ? QStringLiteral("有内容") : QStringLiteral("笔记"));
}

void ExamScreen::showAnalysis() {
  if (current_ < 1) return;
  dm_.Cn1Query_exam.setRecNo(current_);
  ShowAnalysis(dm_.Cn1Query_exam, QStringLiteral("jx"), this);
}

void ExamScreen::showSettings() {
  ShowMusicSettings(dm_, this);
}

// Review moves with Backspace and Enter as answering does; its answers stay as given.
void ExamScreen::keyPressEvent(QKeyEvent* event) {
  // While paused, and in review for any key other than the moving keys, the key goes to the base
  // dialog. Otherwise the answer area gets it first, with the previous and next buttons for
  // moving.
  const int key = event->key();
  const bool moving = key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter;
  if (paused_ || (reviewing() && !moving) ||
      !answers_->takeKey(key, Button(this, "previous"), Button(this, "next")))
    ScreenDialog::keyPressEvent(event);
}

// Straight to done(): a close() already under way would swallow another one.
void ExamScreen::leave() {
  // leaving_ makes mayClose let the following close through.
  leaving_ = true;
  done(Rejected);
}

// Esc, the window manager or the owner going away act as "关闭": the paper is
// submitted, graded or dropped first; while paused nothing closes it.
bool ExamScreen::mayClose() {
  // Any close without leaving_ set is refused; while answering it submits instead, which may end
  // in leave().
  if (leaving_) return true;
  if (!paused_) SubmitPaper();
  return false;
}

void ExamScreen::closingStep() {
  SetBusyCursor(true);
  stopClock();
  scroll_->stop();
  // Cn1Table_cj is among the handles closed here, which is why the archive reloads itself after a
  // review.
  for (Dataset* handle : {&dm_.Cn1Query1, &dm_.Cn1Query2, &dm_.Cn1Query_tm, &dm_.Cn1Table_cj, &dm_.Cn1Table_tx,
                          &dm_.Cn1Query_exam, &dm_.Cn1Table_fgmc})
    handle->close();
  SetBusyCursor(false);
}
