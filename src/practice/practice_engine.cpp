/*
 * A frameless practice screen that steps a learner through the questions of dm_.Cn1Query_tm,
 * filtered by type from the type bar and shown in groups on a board of face buttons that board_
 * maps to record positions. current_ is the position on show, 0 for none. Every move away from a
 * question (another type, group or board button, or closing) first runs JudgeAnswer, which records
 * the pending answer through RecordPracticeAnswer, and a failed write cancels the move. Each shown
 * question starts a stepped countdown on the progress bar, while a separate clock counts seconds
 * since the first show and is recorded as study time on close. All widgets are placed by design
 * rectangles that layout_ scales to the window.
 */
#include "practice/practice_engine.h"

#include "toolkit/elided_label.h"
#include "toolkit/screen_cursor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "authoring/edit_window.h"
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
#include "store/codes.h"
#include "store/bank.h"
#include "toolkit/clock.h"
#include "toolkit/clock_emblem.h"
#include "toolkit/desktop.h"
#include "toolkit/face_button.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"
#include "toolkit/screen_style.h"

namespace {

// Milliseconds per countdown step when AppState::answerSteps has no entry for the question's type;
// with kTimerSteps the default gives 100 × 600 ms = 60 s.
constexpr int kDefaultStepMs = 600;
// The arrangement below is drawn for this size; every window scales it to its own.
const QSize kDesignSize(923, 585);
// The progress bar runs from 0 to this value; reaching it ends the countdown.
constexpr int kTimerSteps = 100;

}  // namespace

PracticeEngine::PracticeEngine(Bank& dm, const PracticeScreenTraits& traits, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dm_(dm), traits_(traits), layout_(kDesignSize) {
  setObjectName(traits.objectName);
  setFont(InterfaceFont(14));
  // The "800" screen mode picks the compact window size and smaller type-bar fonts.
  compact_ = AppState::screenMode == QLatin1String("800");
  setFixedSize(compact_ ? traits.compactSize : traits.normalSize);
  loadPictures();
  buildControls();
  layOut();
}

PracticeEngine::~PracticeEngine() = default;

// Every position used by board_ and current_ is a record number of this one data set.
Dataset& PracticeEngine::questions() const { return dm_.Cn1Query_tm; }

void PracticeEngine::loadPictures() {
  faceUp_ = ProgramPicture(QStringLiteral("orvoup.bmp"));
  faceDown_ = ProgramPicture(QStringLiteral("orvodw.bmp"));
  faceRight_ = ProgramPicture(QStringLiteral("orvoyes.bmp"));
  faceWrong_ = ProgramPicture(QStringLiteral("orvono.bmp"));
  RequirePictures({&faceUp_, &faceDown_, &faceRight_, &faceWrong_});
}

void PracticeEngine::place(QWidget* widget, const QRect& normal) { layout_.place(widget, normal); }

void PracticeEngine::layOut() { layout_.apply(size()); }

void PracticeEngine::resizeEvent(QResizeEvent* event) {
  // Each resize rescales every placed widget from its design rectangle.
  QDialog::resizeEvent(event);
  layOut();
}

QPushButton* PracticeEngine::addButton(const QString& caption, const QString& name, const QRect& normal) {
  QPushButton* b = MakeScreenButton(caption, name, this);
  place(b, normal);
  return b;
}

QPushButton* PracticeEngine::button(const QString& name) const { return findChild<QPushButton*>(name); }

void PracticeEngine::buildControls() {
  setStyleSheet(ScreenButtonStyleSheet());
  hintBoard_ = new ElidedLabel(QStringLiteral("提示板"), this);
  hintBoard_->setObjectName(QStringLiteral("hintBoard"));
  hintBoard_->setStyleSheet(QStringLiteral("color: #7a4a00; background: #fff6df; border: 1px solid #e8c77a; padding: 0 4px;"));
  place(hintBoard_, {8, 3, 609, 23});
  questionLine_ = new QLabel(this);
  questionLine_->setObjectName(QStringLiteral("questionLine"));
  place(questionLine_, {24, 26, 270, 20});
  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setStyleSheet(QStringLiteral("color: #c00000;"));
  place(statusLabel_, {299, 26, 195, 20});
  editedLabel_ = new QLabel(this);
  editedLabel_->setObjectName(QStringLiteral("editedLabel"));
  editedLabel_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d3d66;"));
  place(editedLabel_, {499, 26, 200, 20});

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("answerTimer"));
  progress_->setAccessibleName(QStringLiteral("答题时间"));
  progress_->setOrientation(Qt::Vertical);
  progress_->setRange(0, kTimerSteps);
  progress_->setTextVisible(false);
  place(progress_, {4, 46, 13, 459});

  view_ = new QuestionView(this);
  view_->setObjectName(QStringLiteral("questionView"));
  place(view_, {21, 46, 700, 459});

  emblem_ = new ClockEmblem(this);
  place(emblem_, {750, 40, 82, 60});
  auto* clockCaption = new QLabel(traits_.clockCaption, this);
  place(clockCaption, {840, 46, 70, 20});
  clock_ = new QLabel(QStringLiteral("0:00:00"), this);
  clock_->setObjectName(QStringLiteral("clock"));
  clock_->setStyleSheet(QStringLiteral("font-size: 17px; color: #1d4d86; font-weight: bold;"));
  place(clock_, {834, 68, 88, 24});

  auto* typeCaption = new QLabel(QStringLiteral("题型指示板"), this);
  place(typeCaption, {754, 100, 157, 20});
  typeBar_ = new QWidget(this);
  typeBar_->setObjectName(QStringLiteral("typeBar"));
  place(typeBar_, {754, 120, 157, 106});
  typeButtons_ = new QButtonGroup(this);
  typeButtons_->setExclusive(true);
  // Type buttons carry their type code as id (0 for any type), so the clicked id is the tag
  // itself.
  connect(typeButtons_, &QButtonGroup::idClicked, this, [this](int tag) { chooseType(tag); });

  auto* boardCaption = new QLabel(QStringLiteral("题目指示板"), this);
  place(boardCaption, {753, 229, 157, 20});
  boardPanel_ = new QWidget(this);
  boardPanel_->setObjectName(QStringLiteral("questionBoard"));
  place(boardPanel_, {753, 249, 157, 170});
  auto* grid = new QGridLayout(boardPanel_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  boardGroup_ = new QButtonGroup(this);
  boardGroup_->setExclusive(true);
  // Button ids run 0 … kGroupSize − 1, five to a row; board_ turns an id into a record position,
  // or ≤ 0 for an unused button.
  for (int i = 0; i < QuestionBoard::kGroupSize; ++i) {
    auto* b = new FaceButton(QString::number(i + 1), boardPanel_);
    b->setObjectName(QStringLiteral("board%1").arg(i + 1));
    b->setFaces(faceUp_, faceDown_);
    b->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(b, i / 5, i % 5);
    boardGroup_->addButton(b, i);
    boardButtons_.append(b);
  }
  // The question on show stays as it is: its pending answer and its timer go on.
  connect(boardGroup_, &QButtonGroup::idClicked, this, [this](int i) {
    // Clicking the button already on show is ignored, so no judging happens.
    if (board_.positionOfButton(i) != current_) jumpToBoardQuestion(i);
  });

  totals_ = new QLabel(this);
  totals_->setObjectName(QStringLiteral("totals"));
  place(totals_, {753, 421, 160, 20});
  groupLabel_ = new QLabel(this);
  groupLabel_->setObjectName(QStringLiteral("groupLabel"));
  place(groupLabel_, {753, 442, 160, 20});
  connect(addButton(QStringLiteral("<-上一组"), QStringLiteral("previousGroup"), {753, 466, 76, 25}),
          &QPushButton::clicked, this, &PracticeEngine::previousGroup);
  connect(addButton(QStringLiteral("下一组->"), QStringLiteral("nextGroup"), {834, 466, 76, 25}), &QPushButton::clicked,
          this, &PracticeEngine::nextGroup);

  connect(addButton(QStringLiteral("设置"), QStringLiteral("settings"), {760, 8, 70, 25}), &QPushButton::clicked, this,
          &PracticeEngine::showSettings);
  connect(addButton(QStringLiteral("桌面"), QStringLiteral("desktop"), {840, 8, 70, 25}), &QPushButton::clicked, this,
          [] { ShowDesktop(); });

  connect(addButton(QStringLiteral("上一题"), QStringLiteral("previous"), {15, 530, 75, 45}), &QPushButton::clicked,
          this, &PracticeEngine::previousQuestion);
  answers_ = new AnswerArea(this);
  place(answers_, {101, 529, 273, 46});
  connect(addButton(QStringLiteral("下一题"), QStringLiteral("next"), {380, 530, 75, 45}), &QPushButton::clicked, this,
          &PracticeEngine::nextQuestion);
  connect(addButton(QStringLiteral("完成"), QStringLiteral("finish"), {590, 527, 75, 25}), &QPushButton::clicked, this,
          &PracticeEngine::finishQuestion);
  connect(addButton(QStringLiteral("答案"), QStringLiteral("answer"), {665, 527, 75, 25}), &QPushButton::clicked, this,
          &PracticeEngine::toggleAnswerPanel);
  connect(addButton(QStringLiteral("解析"), QStringLiteral("analysis"), {740, 527, 75, 25}), &QPushButton::clicked,
          this, &PracticeEngine::showAnalysis);
  connect(addButton(QStringLiteral("笔记"), QStringLiteral("note"), {815, 527, 75, 25}), &QPushButton::clicked, this,
          &PracticeEngine::editNote);

  const bool points = traits_.pointsButtonAlways || AppState::showKnowledgePoints == 1;
  const bool edit = traits_.editButton;
  // Second row: 考点 (when shown), 修改本题 (practice only), the void toggle, 关闭.
  QList<QPair<QString, QString>> row;
  if (points) row.append({QStringLiteral("考点"), QStringLiteral("points")});
  if (edit) row.append({QStringLiteral("修改本题"), QStringLiteral("edit")});
  row.append({traits_.voidCaption, QStringLiteral("void")});
  row.append({QStringLiteral("关闭"), QStringLiteral("close")});
  // Four buttons share the row at 75 px each, fewer at 100 px, from x 590; e.g. three buttons span
  // 590 to 890.
  const int width = row.size() == 4 ? 75 : 100;
  for (int i = 0; i < row.size(); ++i) addButton(row[i].first, row[i].second, {590 + width * i, 552, width, 25});
  // button() looks up by object name; points and edit exist only when added above, so they are
  // connected only then.
  if (points) connect(button(QStringLiteral("points")), &QPushButton::clicked, this, &PracticeEngine::showPoints);
  if (edit) {
    connect(button(QStringLiteral("edit")), &QPushButton::clicked, this, &PracticeEngine::openQuestionEditor);
  } else {
    editedLabel_->hide();
  }
  connect(button(QStringLiteral("void")), &QPushButton::clicked, this, &PracticeEngine::toggleVoid);
  connect(button(QStringLiteral("close")), &QPushButton::clicked, this, &QDialog::close);

  answerTimer_ = new QTimer(this);
  connect(answerTimer_, &QTimer::timeout, this, &PracticeEngine::countDownAnswerTime);
  clockTimer_ = new QTimer(this);
  clockTimer_->setInterval(1000);
  connect(clockTimer_, &QTimer::timeout, this, &PracticeEngine::showElapsedTime);
}

void PracticeEngine::openQuestionEditor() {
  // current_ 0 means nothing is on show.
  if (current_ <= 0) return;
  // The countdown is paused while the editor is open; start() resumes it without resetting the
  // progress value.
  answerTimer_->stop();
  questions().setRecNo(current_);
  EditWindow editor(dm_, this);
  ModalResponder::exec(&editor, {QStringLiteral("screen"), editor.windowTitle(), questions().text(QStringLiteral("a1")), {}});
  answerTimer_->start();
}

void PracticeEngine::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

bool PracticeEngine::OpenPracticeSet() {
  // An empty set stops here, before the type bar is built.
  if (!OpenPracticeQuestions(dm_, questions(), AppState::practiceSql)) return false;
  typeUp_ = ProgramPicture(QStringLiteral("orvotxup.bmp"));
  typeDown_ = ProgramPicture(QStringLiteral("orvotxdw.bmp"));
  RequirePictures({&typeUp_, &typeDown_});
  buildTypeBar();
  return true;
}

void PracticeEngine::buildTypeBar() {
  dm_.Cn1Table_tx.open();
  auto* grid = new QGridLayout(typeBar_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  QList<QPair<int, QString>> types = {{0, QStringLiteral("任意")}};
  auto sorted = dm_.Cn1Table_tx.clone();
  QList<QPair<int, QString>> rows;
  for (sorted->first(); !sorted->eof(); sorted->next())
    rows.append({int(sorted->integer(QStringLiteral("A1"))), sorted->text(QStringLiteral("B1")).trimmed()});
  for (const auto& [code, name] : rows) typeNames_.insert(code, name);
  // Names are kept by code, then the type buttons follow 任意 (tag 0) in ascending code order.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  types += rows;
  auto counter = questions().clone();
  counter->setFiltered(true);
  for (int i = 0; i < types.size(); ++i) {
    auto* b = new FaceButton(types[i].second, typeBar_);
    b->setObjectName(QStringLiteral("type%1").arg(types[i].first));
    b->setFaces(typeUp_, typeDown_);
    b->setFocusPolicy(Qt::NoFocus);
    // Five characters must fit the half-width button of the compact layout.
    b->setFont(InterfaceFont(compact_ ? 10 : 12));
    // Counting runs on a filtered clone, so the shown set's filter is untouched; a type with no
    // questions gets a disabled button, while 任意 is never disabled here.
    if (types[i].first != 0) {
      counter->setFilter(QStringLiteral("A13=%1").arg(types[i].first));
      b->setEnabled(counter->recordCount() > 0);
    }
    // Two buttons per row: button i goes to row i / 2, column i % 2.
    grid->addWidget(b, i / 2, i % 2);
    typeButtons_->addButton(b, types[i].first);
  }
}

void PracticeEngine::setHint(const QString& text) { hintBoard_->setWholeText(text); }

void PracticeEngine::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Loading runs once: spontaneous shows and any show after shownAt_ is set skip it.
  if (event->spontaneous() || shownAt_ != 0) return;
  GuardOpeningStep(this, BankLead::kPracticeNotStarted, [this] { loadFromBank(); });
}

void PracticeEngine::loadFromBank() {
  SetBusyCursor(true);
  progress_->setValue(0);
  view_->closePanelNow();
  answers_->showPage(traits_.firstPage);
  if (traits_.hintFromChapter) hintBoard_->setWholeText(AppState::chapterHint);
  // current_ is cleared first so the judge inside switchQuestionType has nothing to record.
  current_ = 0;
  if (QAbstractButton* any = typeButtons_->button(0)) any->setChecked(true);
  chooseType(0);
  shownAt_ = AppClock::now().toSecsSinceEpoch();
  clock_->setText(FormatElapsed(0));
  clockTimer_->start();
  SetBusyCursor(false);
  // These run after the first question was shown, so they override what RestoreAnswerWidgets
  // enabled for it.
  if (QPushButton* points = button(QStringLiteral("points"))) points->setEnabled(false);
  if (!traits_.editButton) button(QStringLiteral("analysis"))->setEnabled(false);
}

void PracticeEngine::chooseType(int tag) {
  switchQuestionType(tag);
}

void PracticeEngine::switchQuestionType(int tag) {
  // The pending answer is recorded before the filter changes; a refused write puts the check back
  // on the type already shown.
  if (!JudgeAnswer(current_, JudgeMode::Silent)) {
    if (QAbstractButton* shown = typeButtons_->button(typeTag_)) shown->setChecked(true);
    return;
  }
  current_ = 0;
  Dataset& set = questions();
  const QString filter = tag == 0 ? QString() : QStringLiteral("A13=%1").arg(tag);
  // The filter is reapplied only when it differs.
  if (set.filter() != filter) {
    set.setFilter(filter);
    set.setFiltered(true);
  }
  const int n = set.recordCount();
  // A type that turns out empty is disabled and the previous type is chosen again, which reapplies
  // its filter and rebuilds the board.
  if (n <= 0) {
    if (QAbstractButton* chosen = typeButtons_->button(tag)) chosen->setEnabled(false);
    if (QAbstractButton* previous = typeButtons_->button(typeTag_)) {
      previous->setChecked(true);
      chooseType(typeTag_);
    }
    return;
  }
  typeTag_ = tag;
  if (QAbstractButton* chosen = typeButtons_->button(tag)) chosen->setChecked(true);
  // The board is sized to the filtered count, then its first group is filled and its first
  // question shown.
  board_.init(n);
  FillIndicatorBoard(0);
}

void PracticeEngine::updateGroupLabels() {
  totals_->setText(QStringLiteral("共 %1 组 %2 道题").arg(board_.groupTotal()).arg(board_.total()));
  groupLabel_->setText(QStringLiteral("第 %1 组").arg(board_.groupNumber()));
  button(QStringLiteral("previousGroup"))->setEnabled(board_.hasPreviousGroup());
  button(QStringLiteral("nextGroup"))->setEnabled(board_.hasNextGroup());
}

// mode 0 init (the board is already set), −1 previous group, +1 next group.
void PracticeEngine::FillIndicatorBoard(int mode) {
  // The question on show is judged before the group moves; a refused write leaves the board as it
  // was.
  if (!leaveQuestion()) return;
  if (mode < 0) board_.previousGroup();
  if (mode > 0) board_.nextGroup();
  updateGroupLabels();
  Dataset& set = questions();
  for (int i = 0; i < QuestionBoard::kGroupSize; ++i) {
    const int position = board_.positionOfButton(i);
    boardButtons_[i]->setEnabled(position > 0);
    Face face = Face::NotAnswered;
    if (position > 0) {
      set.setRecNo(position);
      const QString answer = set.text(QStringLiteral("e2_1"));
      // Faces come from the answer kept on the page (e2_1) against the key a2: none means not
      // answered.
      if (!answer.isEmpty()) face = AnswersAgree(answer, set.text(QStringLiteral("a2"))) ? Face::Right : Face::Wrong;
    }
    setFace(i, face);
  }
  // current_ is already 0 after leaveQuestion, so the jump's own judge does nothing.
  if (board_.groupSize() > 0) {
    boardButtons_[0]->setChecked(true);
    jumpToBoardQuestion(0);
  }
}

void PracticeEngine::setFace(int i, Face face) {
  auto* b = static_cast<FaceButton*>(boardButtons_[i]);
  b->setFace(face == Face::Right ? faceRight_ : face == Face::Wrong ? faceWrong_ : faceUp_);
  // The face is kept as a property so faceOfButton can read it back.
  b->setProperty("face", int(face));
}

PracticeEngine::Face PracticeEngine::faceOfButton(int i) const {
  return Face(boardButtons_.value(i)->property("face").toInt());
}

void PracticeEngine::jumpToBoardQuestion(int buttonIndex) {
  editedLabel_->clear();
  view_->shutAnswerPanel(button(QStringLiteral("answer")));
  const int p = board_.positionOfButton(buttonIndex);
  if (p <= 0) return;
  // When the judge refuses, the check goes back to the shown question's button, if that question
  // is in this group.
  if (!leaveQuestion()) {
    const int shown = board_.buttonOfPosition(current_);
    if (shown >= 0) boardButtons_[shown]->setChecked(true);
    return;
  }
  boardButtons_[buttonIndex]->setChecked(true);
  // For example, at position 20 of a 20-record set, next is disabled and previous enabled.
  button(QStringLiteral("previous"))->setEnabled(p > 1);
  button(QStringLiteral("next"))->setEnabled(p < questions().recordCount());
  ShowQuestion(p);
  Dataset& set = questions();
  statusLabel_->clear();
  button(QStringLiteral("void"))->setText(traits_.voidCaption);
  // f1 1 marks a voided question and 2 a question the learner added, as the labels state.
  const qint64 status = set.integer(QStringLiteral("f1"));
  if (status == 1) {
    statusLabel_->setText(QStringLiteral("本题已被您作废！"));
    button(QStringLiteral("void"))->setText(QStringLiteral("取消作废"));
  } else if (status == 2) {
    statusLabel_->setText(QStringLiteral("本题是您加入的题目！"));
  }
  if (traits_.editButton && set.hasField(QStringLiteral("ecount")) && set.integer(QStringLiteral("ecount")) != 0)
    editedLabel_->setText(QStringLiteral("本题被您修改过"));
}

// The question left behind was judged by leaveQuestion().
void PracticeEngine::ShowQuestion(int to) {
  current_ = to;
  Dataset& set = questions();
  set.setRecNo(to);
  // The question's tab_exer row, found by its quoted a1, supplies the analysis (jx) and the stem
  // data (A15).
  dm_.cn1query_nr.setSql(QStringLiteral("select * from tab_exer where a1 =") + QuoteSqlText(set.text(QStringLiteral("a1"))));
  dm_.cn1query_nr.open();
  const qint64 times = set.integer(QStringLiteral("e3"));
  // Numbering is within the group and counts appearances from e3: position 23 in a group starting
  // at 21 with e3 = 2 reads 第3题（第3次出现）; an e3 of 0 or less reads 第1次.
  questionLine_->setText(QStringLiteral("第%1题（第%2次出现）").arg(to - board_.groupStart() + 1).arg(times > 0 ? times + 1 : 1));
  RestoreAnswerWidgets();
  ShowStem(set.text(QStringLiteral("a1")));
  startAnswerTimer();
}

void PracticeEngine::setAnswerButtons() {
  Dataset& set = questions();
  const QVariant analysis = dm_.cn1query_nr.isEmpty() ? QVariant() : dm_.cn1query_nr.field(QStringLiteral("jx"));
  // Depending on the traits, analysis counts only when its text is non-blank, or whenever the
  // field is non-null.
  const bool hasAnalysis = traits_.analysisNeedsText ? !analysis.toByteArray().trimmed().isEmpty() : !analysis.isNull();
  button(QStringLiteral("analysis"))->setEnabled(hasAnalysis);
  if (QPushButton* points = button(QStringLiteral("points")))
    points->setEnabled(!set.text(QStringLiteral("k3")).trimmed().isEmpty());
  // Types listed in noAnswerTypes never get the answer button.
  button(QStringLiteral("answer"))->setEnabled(!AppState::noAnswerTypes.contains(int(set.integer(QStringLiteral("a13")))));
}

void PracticeEngine::RestoreAnswerWidgets() {
  Dataset& set = questions();
  const QString answer = set.text(QStringLiteral("e2_1"));
  // Answer, analysis and points open only once the question has an answer on the page.
  if (!answer.isEmpty()) {
    setAnswerButtons();
  } else {
    for (const char* name : {"analysis", "points", "answer"})
      if (QPushButton* b = button(QString::fromLatin1(name))) b->setEnabled(false);
  }
  button(QStringLiteral("note"))->setText(set.text(QStringLiteral("a14")).trimmed().isEmpty() ? QStringLiteral("笔记")
                                                                                            : QStringLiteral("有内容"));
  const int type = int(set.integer(QStringLiteral("a13")));
  answers_->showQuestion({type, set.text(QStringLiteral("a2")), int(set.integer(QStringLiteral("a2_1"))),
                          traits_.subjectiveLabelByType ? typeNames_.value(type) : QString(), answer});
}

void PracticeEngine::ShowStem(const QString& id) {
  const QByteArray own = dm_.cn1query_nr.isEmpty() ? QByteArray() : dm_.cn1query_nr.field(QStringLiteral("A15")).toByteArray();
  ShowQuestionStem(dm_, *view_, id, own);
}

void PracticeEngine::startAnswerTimer() {
  int step = kDefaultStepMs;
  const int type = int(questions().integer(QStringLiteral("a13")));
  // When a type appears more than once in answerSteps, the last entry wins.
  for (const auto& [code, ms] : AppState::answerSteps)
    if (code == type) step = ms;
  progress_->setValue(0);
  // The interval is kept at 1 ms or more, whatever the configured step.
  answerTimer_->start(std::max(step, 1));
}

void PracticeEngine::countDownAnswerTime() {
  // One step per tick; at kTimerSteps the timer stops and the time-out is handled once.
  if (progress_->value() < kTimerSteps) progress_->setValue(progress_->value() + 1);
  if (progress_->value() < kTimerSteps) return;
  answerTimer_->stop();
  ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("到时间了"), 1, 1);
  if (current_ <= 0) return;
  Dataset& set = questions();
  set.setRecNo(current_);
  // csbs = "Y" marks the current question as timed out.
  const bool marked = GuardBankStep(QStringLiteral("超时标记未能保存："), [&set] {
    set.setField(QStringLiteral("csbs"), QStringLiteral("Y"));
    set.post();
  });
  // Not written, the mark is not kept on the page either: nothing posts it later.
  if (!marked) set.cancel();
}

QString PracticeEngine::clockText() const { return clock_->text(); }

void PracticeEngine::showElapsedTime() {
  // Clamped at 0, so a clock that goes back shows 0:00:00 rather than a negative time.
  const qint64 seconds = std::max<qint64>(0, AppClock::now().toSecsSinceEpoch() - shownAt_);
  clock_->setText(FormatElapsed(seconds));
  emblem_->showSeconds(seconds);
}

bool PracticeEngine::leaveQuestion() {
  // current_ is cleared only after a successful judge, so the same answer is not recorded twice on
  // the next move.
  if (!JudgeAnswer(current_, JudgeMode::Navigate)) return false;
  current_ = 0;
  return true;
}

bool PracticeEngine::JudgeAnswer(int position, JudgeMode mode) {
  // With nothing on show there is nothing to record, which counts as success.
  if (position <= 0) return true;
  JudgeResult result;
  try {
    result = RecordPracticeAnswer(dm_, questions(), position, answers_->answerText());
  } catch (const std::exception& failure) {
    // Nothing of the answer was written; it stays on the page to be given again.
    ReportBankFailure(BankLead::kAnswerNotSaved, failure);
    return false;
  }
  // -1 when the position is not in the group on the board.
  const int buttonIndex = board_.buttonOfPosition(position);
  // An empty answer still lets the move go on: Finish asks for one, and Navigate resets the face.
  if (result == JudgeResult::NoAnswer) {
    if (mode == JudgeMode::Finish) ShowMessageDialog(QStringLiteral("提示"), traits_.missingAnswerText, 1, 1);
    if (mode == JudgeMode::Navigate && buttonIndex >= 0) setFace(buttonIndex, Face::NotAnswered);
    return true;
  }
  // Finish opens the answer buttons; Navigate paints right or wrong from the stored e2_1 against
  // a2.
  if (mode == JudgeMode::Finish) setAnswerButtons();
  if (mode == JudgeMode::Navigate && buttonIndex >= 0) {
    const Dataset& set = questions();
    setFace(buttonIndex,
            AnswersAgree(set.text(QStringLiteral("e2_1")), set.text(QStringLiteral("a2"))) ? Face::Right : Face::Wrong);
  }
  return true;
}

void PracticeEngine::previousQuestion() {
  const int p = current_;
  // Inside the group the button index is p − 1 − groupStart, e.g. p 23 with groupStart 21 gives
  // button 1 (position 22); from the group's first question the previous group opens at its first
  // question.
  if (p - 1 >= board_.groupStart()) {
    jumpToBoardQuestion(p - 1 - board_.groupStart());
  } else if (board_.hasPreviousGroup()) {
    FillIndicatorBoard(-1);
  }
}

void PracticeEngine::nextQuestion() {
  const int p = current_;
  // The group's last position is groupStart + groupSize − 1; past it the next group opens at its
  // first question.
  if (p + 1 <= board_.groupStart() + board_.groupSize() - 1) {
    jumpToBoardQuestion(p + 1 - board_.groupStart());
  } else if (board_.hasNextGroup()) {
    FillIndicatorBoard(+1);
  }
}

void PracticeEngine::previousGroup() { FillIndicatorBoard(-1); }
void PracticeEngine::nextGroup() { FillIndicatorBoard(+1); }

void PracticeEngine::finishQuestion() {
  // The result is ignored: a refused write leaves the answer on the page.
  JudgeAnswer(current_, JudgeMode::Finish);
}

void PracticeEngine::toggleAnswerPanel() {
  view_->toggleAnswerPanel(button(QStringLiteral("answer")),
                           AnswerPanelOf(answers_->page(), answers_->answerText(), questions().text(QStringLiteral("a2"))));
}

void PracticeEngine::toggleVoid() {
  Dataset& set = questions();
  if (current_ <= 0 || set.isEmpty()) return;
  set.setRecNo(current_);
  QPushButton* toggle = button(QStringLiteral("void"));
  // The caption decides the direction; a failed write leaves caption and status label as they
  // were.
  if (toggle->text() == traits_.voidCaption) {
    if (!GuardBankStep(QStringLiteral("本题未能作废："), [&] { VoidQuestion(dm_, set); })) return;
    statusLabel_->setText(QStringLiteral("本题已被您作废！"));
    toggle->setText(QStringLiteral("取消作废"));
  } else {
    if (!GuardBankStep(QStringLiteral("本题未能取消作废："), [&] { RestoreQuestion(dm_, set); })) return;
    statusLabel_->setText(QStringLiteral("本题曾被作废，现已被您取消！"));
    toggle->setText(traits_.voidCaption);
  }
}

void PracticeEngine::editNote() {
  if (current_ <= 0) return;
  questions().setRecNo(current_);
  EditNote(questions(), QStringLiteral("A14"), this);
  // The caption follows noteFilled, which EditNote also returns.
  button(QStringLiteral("note"))->setText(AppState::noteFilled == 1 ? QStringLiteral("有内容") : QStringLiteral("笔记"));
}

void PracticeEngine::showAnalysis() {
  if (dm_.cn1query_nr.isEmpty()) return;
  ShowAnalysis(dm_.cn1query_nr, QStringLiteral("jx"), this);
}

void PracticeEngine::showSettings() {
  ShowMusicSettings(dm_, this);
}

void PracticeEngine::showPoints() {
  if (current_ < 1) return;
  questions().setRecNo(current_);
  ShowQuestionPoints(dm_, questions().text(QStringLiteral("a1")), this);
  // If the screen is not visible after the points window, it is shown again.
  if (!isVisible()) show();
}

void PracticeEngine::keyPressEvent(QKeyEvent* event) {
  // Keys the answer area does not take go to the dialog's default handling.
  if (!answers_->takeKey(event->key(), button(QStringLiteral("previous")), button(QStringLiteral("next"))))
    ScreenDialog::keyPressEvent(event);
}

// The last answer must be kept before the screen may go: when the bank refuses it,
// the learner stays with the answer on the page.
bool PracticeEngine::mayClose() {
  const BusyCursor busy;
  // Silent mode records the answer without touching the board face.
  return JudgeAnswer(current_, JudgeMode::Silent);
}

void PracticeEngine::closingStep() { stopClocksAndRecordTime(); }

void PracticeEngine::stopClocksAndRecordTime() {
  const BusyCursor busy;
  clockTimer_->stop();
  answerTimer_->stop();
  // The time is no work of the learner's that staying could keep: the screen closes.
  // A screen that could not open (its clock never started) has no time to record.
  if (shownAt_ != 0) {
    showElapsedTime();
    GuardBankStep(BankLead::kStudyTimeNotSaved, [this] { dm_.RecordStudyTime(clock_->text()); });
  }
  // These data sets are closed whether or not the time was recorded.
  for (Dataset* handle : {&dm_.Cn1Query1, &dm_.Cn1Query2, &dm_.Cn1Query_tm, &dm_.Cn1Table_cj, &dm_.Cn1Table_tx})
    handle->close();
}
