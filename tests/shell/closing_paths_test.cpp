/*
 * Checks that each window of the program runs its closing step exactly once, however it is closed,
 * and that every window fits the screen it is shown on. The screens() table pairs each window with
 * an open function and a check function. open() builds the window from a freshly reset bank and
 * changes something in it. Close() then leaves the window in one of six ways, and check() reads
 * the bank or the window to confirm what closing kept, logged or shut. A shared DemoProgram, a
 * fixed clock and a ScriptedResponder make the dialogs and times repeatable.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

#include "answer_controls.h"
#include "authoring/import_window.h"
#include "authoring/input_window.h"
#include "demo_program.h"
#include "exam/archive_window.h"
#include "exam/exam_screen.h"
#include "exam/exam_settings_window.h"
#include "exam/paper_assembly.h"
#include "practice/chapter_browser.h"
#include "practice/search_window.h"
#include "practice/note_editor.h"
#include "practice/practice_screen.h"
#include "practice/rule_practice_screen.h"
#include "regulations/regulation_browser.h"
#include "shell/services/app_state.h"
#include "shell/services/message_dialog.h"
#include "shell/settings/config_window.h"
#include "study/chart_window.h"
#include "study/log_window.h"
#include "study/plan_window.h"
#include "shell/about_window.h"
#include "shell/backup_window.h"
#include "shell/start_window.h"
#include "practice/analysis_viewer.h"
#include "authoring/point_picker.h"
#include "toolkit/clock.h"
#include "toolkit/modal_responder.h"
#include "toolkit/page_viewer.h"
#include "toolkit/saved_file_dialog.h"
#include "upgrade/upgrade_window.h"

namespace {

// The six ways a window can be left; Close() performs each one, and OwnerCloses works only because
// every window is opened with that owner as its parent.
enum class Way { Button, Esc, WindowManager, Reject, Done, OwnerCloses };
// Each way paired with the words SCOPED_TRACE prints, so a failure names the window and the way it
// was closed.
const QPair<Way, const char*> kWays[] = {
    {Way::Button, "its button"},         {Way::Esc, "Esc"},       {Way::WindowManager, "the window manager"},
    {Way::Reject, "reject()"},           {Way::Done, "done()"},   {Way::OwnerCloses, "its owner closing"},
};

// Leaves the window by the given way; button is an object name and is used only by Way::Button.
void Close(QDialog* window, QWidget* owner, Way way, const char* button) {
  switch (way) {
    case Way::Button:
      // The button is found by object name, so a Screen whose closeButton names no child makes
      // findChild return null here.
      QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromLatin1(button)), Qt::LeftButton);
      break;
    case Way::Esc:
      QTest::keyClick(window, Qt::Key_Escape);
      break;
    case Way::WindowManager: {
      QCloseEvent event;
      // Sends the close event directly, the way a title-bar close would arrive, without calling
      // close() on the dialog.
      QCoreApplication::sendEvent(window, &event);
      break;
    }
    case Way::Reject:
      window->reject();
      break;
    case Way::Done:
      // done() is given Accepted, so the closing step must also run on the accepting path and not
      // only on rejection.
      window->done(QDialog::Accepted);
      break;
    case Way::OwnerCloses:
      // Closing the owner must close the dialog with it; the dialog was created as the owner's
      // child.
      owner->close();
      break;
  }
}

// One window: how it is opened and given something to keep, its close button, and
// what its closing step must leave behind.
struct Screen {
  const char* name;
  const char* closeButton;
  // Builds and shows the window on the given bank and owner, and leaves one change for closing to
  // handle.
  std::function<QDialog*(Bank&, QWidget*)> open;
  // Runs after the window is closed; the dialog is passed because some checks read the window
  // itself and not the bank.
  std::function<void(Bank&, QDialog*)> check;
};

class ClosingPathsTest : public ::testing::Test {
 protected:
  // A single DemoProgram serves the whole suite, while SetUp opens a fresh Bank from it for each
  // test.
  static void SetUpTestSuite() { demo_ = new DemoProgram; }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    // The clock is fixed, so AppClock::advance(10) later produces exactly the 00:00:10 that
    // answeredAndTimed expects.
    AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    AppState::screenMode = QStringLiteral("1024");
    AppState::currentPaperNo = 1;
    // module_ is replaced on every test, which drops the previous test's Bank.
    module_ = demo_->open();
    ASSERT_TRUE(module_->connected());
  }
  // Returns the clock to the system time so later suites are not left on the fixed date.
  void TearDown() override { AppClock::useSystem(); }

  // Every run starts from a bank without answers, log or voided papers.
  void resetBank() {
    // Clears every answer field, so E3 starts at 0 and any 1 found afterwards came from the
    // current run.
    module_->ADOCn1.exec(QStringLiteral("update tab_answ set E1=null, E2=null, E2_1='', E3=0, E4=0, A14=''"));
    // An empty log means the single D1 read by answeredAndTimed can only come from the current
    // close.
    module_->ADOCn1.exec(QStringLiteral("delete from tab_rz"));
    // Each time starts at 1.0, so the 2.5 set by the 答题时间 window shows up as a change only if
    // closing saved it.
    module_->ADOCn1.exec(QStringLiteral("update tab_tx1 set time=1.0"));
    // 5400 seconds is the baseline; the 考试设置 check expects 2700, which is 45 minutes × 60, and
    // that value can only come from saving the field.
    module_->ADOCn1.exec(QStringLiteral("update tab_plan set ExamTime=5400"));
    // With every dataset closed first, any dataset found still active after a window closes was
    // opened by that window and left open.
    for (Dataset* handle : module_->findChildren<Dataset*>()) handle->close();  // nothing read before stays
  }
  // Runs a one-value query on the main connection, with optional bound arguments.
  QVariant scalar(const QString& sql, const SqlArgs& args = {}) { return module_->ADOCn1.scalar(sql, args); }

  // A practice screen on a set: the first question answered, ten seconds spent.
  QDialog* practise(PracticeEngine* screen) {
    // practiceSql must already be set by the caller, because OpenPracticeSet builds its set from
    // that statement.
    EXPECT_TRUE(screen->OpenPracticeSet());
    screen->show();
    // Reads the current question's id before answering it, so the check can later find that
    // question's row in tab_answ.
    questionId = module_->Cn1Query_tm.text(QStringLiteral("a1"));
    AnswerSomething(screen, screen->answerArea());
    // Ten seconds spent on the fixed clock; the closing step is expected to log exactly this time.
    AppClock::advance(10);
    return screen;
  }
  // The answer judged once and the ten seconds logged once.
  void answeredAndTimed(const QString& id) {
    // E3 must equal 1, not merely be non-zero, so the answer has to have been judged by this run's
    // close.
    EXPECT_EQ(scalar(QStringLiteral("select E3 from tab_answ where A1=?"), {id}).toInt(), 1);
    // D1 must read 00:00:10, which is the single advance made in open().
    EXPECT_EQ(scalar(QStringLiteral("select D1 from tab_rz")).toString(), QStringLiteral("00:00:10"));
  }

  // Fourteen windows; each is opened with a change pending and checked after it closes.
  std::vector<Screen> screens() {
    return {
        {"章节练习", "close",
         [this](Bank& dm, QWidget* owner) {
           // The practice set is the new questions of chapter 010101.
           AppState::practiceSql = ChapterBrowser::SelectionStatement(ChapterBrowser::NewQuestions, QStringLiteral("010101"));
           return practise(new PracticeScreen(dm, owner));
         },
         [this](Bank& dm, QDialog*) {
           answeredAndTimed(questionId);
           // The practice screen's question query must be closed once the screen is closed.
           EXPECT_FALSE(dm.Cn1Query_tm.active());
         }},
        {"考点练习", "close",
         [this](Bank& dm, QWidget* owner) {
           // Picks every question sharing the smallest non-empty k3 value, which gives the rule
           // practice screen a non-empty set.
           AppState::practiceSql = QStringLiteral(
               "select * from tab_answ where k3 = (select min(k3) from tab_answ where k3 <> '')");
           return practise(new RulePracticeScreen(dm, owner));
         },
         [this](Bank&, QDialog*) { answeredAndTimed(questionId); }},
        {"模拟考试", "close",
         [this](Bank& dm, QWidget* owner) {
           // Starts a new paper dated by the fixed clock; the resulting table name is kept in the
           // paper field for the check.
           paper = StartNewPaper(dm, 1, AppClock::today());
           auto* exam = new ExamScreen(dm, owner);
           exam->PreparePaper(paper.tableName, paper.paperName, 1, QStringLiteral("new"), 0, QStringLiteral("0:00:00"));
           exam->OpenPaper();
           exam->show();
           // The answered question's id is read from the exam query, not from Cn1Query_tm as in
           // practise().
           questionId = dm.Cn1Query_exam.text(QStringLiteral("A1"));
           AnswerSomething(exam, exam->answerArea());
           AppClock::advance(10);
           return exam;
         },
         // As "关闭": asked, and 作废 drops the paper and logs the time.
         [this](Bank& dm, QDialog*) {
           // Closing an unfinished exam must ask a question; the responder answers 作废 to any
           // dialog that offers it.
           ASSERT_FALSE(ModalResponder::asked().isEmpty());
           EXPECT_EQ(ModalResponder::asked().last().text, QStringLiteral("你还有36道题未做，确定要交卷吗？"));
           // No tab_cj row for this paper: choosing 作废 must not record a score.
           EXPECT_EQ(scalar(QStringLiteral("select count(*) from tab_cj where A1=?"), {paper.tableName}).toInt(), 0);
           answeredAndTimed(questionId);
           EXPECT_FALSE(dm.Cn1Query_exam.active());
         }},
        {"答题时间", "closeButton",
         [](Bank& dm, QWidget* owner) {
           auto* settings = new ConfigWindow(dm, ConfigWindow::Mode::AnswerTime, owner);
           settings->show();
           // Changes only the first time box; the check reads the row with the lowest A1, which is
           // the one this box is expected to edit.
           settings->timeBoxes().first()->setValue(2.5);
           return settings;
         },
         [this](Bank&, QDialog*) {
           EXPECT_EQ(scalar(QStringLiteral("select time from tab_tx1 order by A1 limit 1")).toDouble(), 2.5);
         }},
        {"考试设置", "closeButton",
         [](Bank& dm, QWidget* owner) {
           auto* settings = new ExamSettingsWindow(dm, owner);
           settings->show();
           // Typed as text and not yet committed by any button, so only the closing step can save
           // it.
           settings->findChild<QLineEdit*>(QStringLiteral("examMinutes"))->setText(QStringLiteral("45"));
           return settings;
         },
         [this](Bank& dm, QDialog*) {
           // 45 minutes stored as 2700 seconds.
           EXPECT_EQ(scalar(QStringLiteral("select ExamTime from tab_plan")).toInt(), 2700);
           EXPECT_FALSE(dm.Cn1Table_plan.active());
         }},
        {"笔记", "closeButton",
         [this](Bank& dm, QWidget* owner) {
           // Takes the lowest question id, then opens Cn1Query1 on that single row so the note
           // editor has one record to edit.
           questionId = scalar(QStringLiteral("select min(A1) from tab_answ")).toString();
           dm.Cn1Query1.setSql(QStringLiteral("select * from tab_answ where A1=") + QuoteSqlText(questionId));
           dm.Cn1Query1.open();
           auto* editor = new NoteEditor(owner);
           // Binds the editor to the A14 column of the open row; closing must write the typed text
           // back through it.
           editor->BindNote(dm.Cn1Query1, QStringLiteral("A14"));
           editor->show();
           editor->findChild<QPlainTextEdit*>(QStringLiteral("note"))->setPlainText(QStringLiteral("记住"));
           return editor;
         },
         [this](Bank&, QDialog*) {
           EXPECT_EQ(scalar(QStringLiteral("select A14 from tab_answ where A1=?"), {questionId}).toString(),
                     QStringLiteral("记住"));
         }},
        {"试题录入", "close",
         [](Bank& dm, QWidget* owner) {
           auto* entry = new InputWindow(dm, owner);
           entry->setChapter(QStringLiteral("010101"), QStringLiteral("章节"));
           entry->show();
           // The answer control is disabled here, and the check expects closing to enable it
           // again.
           entry->findChild<QWidget*>(QStringLiteral("answer"))->setEnabled(false);
           return entry;
         },
         [](Bank&, QDialog* entry) { EXPECT_TRUE(entry->findChild<QWidget*>(QStringLiteral("answer"))->isEnabled()); }},
        {"题库升级", "closeButton",
         [this](Bank& dm, QWidget* owner) {
           auto* upgrade = new UpgradeWindow(dm, owner);
           upgrade->show();
           // The second connection is opened after the window is shown, and the check expects
           // closing to shut it.
           dm.ADOCn2.open(demo_->programDir() + BankRelativePath(), BankKey());
           return upgrade;
         },
         [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.ADOCn2.isOpen()); }},
        {"章节选择", "close", Shown<ChapterBrowser>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.Cn1Table_kmmc.active()); }},
        {"试卷档案", "closeButton", Shown<ArchiveWindow>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.Cn1Table_cj.active()); }},
        {"法规考点", "exitButton", Shown<RegulationBrowser>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.m_query.active()); }},
        {"学习日志", "close", Shown<LogWindow>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.Cn1Table_rz.active()); }},
        {"统计图表", "close", Shown<ChartWindow>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.ADOQ_kmmc.active()); }},
        {"学习计划", "closeButton", Shown<PlanWindow>(), [](Bank& dm, QDialog*) { EXPECT_FALSE(dm.Cn1Table_plan.active()); }},
    };
  }

  // Wraps a window type whose constructor takes (Bank&, QWidget*) in an open function that creates
  // and shows it.
  template <typename Window>
  static std::function<QDialog*(Bank&, QWidget*)> Shown() {
    return [](Bank& dm, QWidget* owner) {
      auto* window = new Window(dm, owner);
      window->show();
      return window;
    };
  }

  // Created in SetUpTestSuite and shared by every test in the suite.
  static DemoProgram* demo_;
  std::unique_ptr<Bank> module_;
  // Set by an open function and read by the matching check in the same run.
  QString questionId;
  // The exam paper started by 模拟考试 or 查卷; its tableName is used for the tab_cj lookup.
  PaperNumbering paper;
};

// Null until SetUpTestSuite runs, and reset to null again after TearDownTestSuite.
DemoProgram* ClosingPathsTest::demo_ = nullptr;

// Content scrolled inside a view may lie outside it; everything else must not.
bool InsideAScrolledView(const QWidget* widget, const QWidget* window) {
  // Walks from the widget's parent up to the window, stopping early at any scroll area.
  for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(w)) return true;
  // Reached when no scroll area lies between the widget and the window, or when the widget is
  // parented directly to the window.
  return false;
}

// Where a window shows less than it should: a control outside it, a button too
// narrow for its caption, or a label whose text is wider or taller than the label.
QStringList FitFaults(const QWidget* window) {
  // Each fault is one readable line; an empty list means the window fits.
  QStringList faults;
  // Available geometry leaves out areas the screen reserves, such as panels.
  const QRect screen = window->screen()->availableGeometry();
  // Uses frameGeometry so that the title bar and borders must also fit on the screen.
  if (!screen.contains(window->frameGeometry()))
    faults << QStringLiteral("window %1 outside the screen").arg(QDebug::toString(window->frameGeometry()));
  for (const QWidget* child : window->findChildren<QWidget*>()) {
    // Skips hidden controls, separate top-level windows and content inside scroll areas, since
    // none of these belongs to the window's own layout.
    if (!child->isVisibleTo(window) || child->isWindow() || InsideAScrolledView(child, window)) continue;
    // Unnamed controls are reported by their class name.
    const QString name = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                       : child->objectName();
    // The control's rectangle in window coordinates, whatever depth it sits at.
    const QRect placed(child->mapTo(window, QPoint(0, 0)), child->size());
    // Zero-size controls are ignored, since they show nothing that could fall outside.
    if (!child->size().isEmpty() && !window->rect().contains(placed))
      faults << QStringLiteral("%1 at %2 outside the window").arg(name, QDebug::toString(placed));
    if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
      // Removes mnemonic ampersands, so "&Save" is measured as "Save".
      const QString text = QString(button->text()).remove(QLatin1Char('&'));
      const int needed = button->fontMetrics().horizontalAdvance(text);
      // Allows 2 px of padding: on an 80 px button a caption 79 px wide is reported, because 79 >
      // 78.
      if (!text.isEmpty() && needed > button->width() - 2)
        faults << QStringLiteral("button %1 \"%2\" needs %3 in %4").arg(name, text).arg(needed).arg(button->width());
    }
    const auto* label = qobject_cast<const QLabel*>(child);
    // Wrapped, empty and rich-text labels are skipped, since their plain-text width does not
    // predict how they are laid out.
    if (!label || label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text())) continue;
    const QFontMetrics metrics = label->fontMetrics();
    // One line by its ink; several by the lines the font sets them on.
    const QSize ink = label->text().contains(QLatin1Char('\n'))
                          ? metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignCenter, label->text()).size()
                          : metrics.tightBoundingRect(label->text()).size();
    const QRect room = label->contentsRect();
    // Allows 1 px of rounding in each direction before a label counts as clipped.
    if (ink.width() > room.width() + 1 || ink.height() > room.height() + 1)
      faults << QStringLiteral("label %1 \"%2\" needs %3x%4 in %5x%6")
                    .arg(name, label->text())
                    .arg(ink.width())
                    .arg(ink.height())
                    .arg(room.width())
                    .arg(room.height());
  }
  // Empty when nothing in the window is clipped or out of bounds.
  return faults;
}

}  // namespace

TEST_F(ClosingPathsTest, EveryWindowFitsItsScreen) {
  // Answers 2 to any dialog offering 作废 and QMessageBox::Ok to everything else, so no modal
  // question blocks the loop.
  ScriptedResponder responder([](const ModalResponder::Question& q) {
    return q.kind == QLatin1String("dialog") && q.buttons.contains(QStringLiteral("作废")) ? QVariant(2)
                                                                                         : QVariant(QMessageBox::Ok);
  });
  // Lays windows out for the real primary screen instead of the fixed mode set in SetUp.
  AppState::screenMode = ScreenModeFor(QGuiApplication::primaryScreen()->size());
  // Starts from the fourteen closing-path windows and adds ten that are checked only for fit, 24
  // windows in all.
  std::vector<Screen> windows = screens();
  // The same exam opened as "old" with progress already given; the empty button name and empty
  // check are never used, because this test only measures the layout.
  windows.push_back({"查卷", "", [this](Bank& dm, QWidget* owner) {
                       paper = StartNewPaper(dm, 1, AppClock::today());
                       auto* exam = new ExamScreen(dm, owner);
                       exam->PreparePaper(paper.tableName, paper.paperName, 1, QStringLiteral("old"), 83,
                                          QStringLiteral("0:35:12"));
                       exam->OpenPaper();
                       exam->show();
                       return exam;
                     }, {}});
  windows.push_back({"关于", "", [](Bank&, QWidget* owner) { auto* w = new AboutWindow(owner); w->show(); return w; }, {}});
  windows.push_back({"解析", "", [](Bank&, QWidget* owner) { auto* w = new AnalysisViewer(owner); w->show(); return w; }, {}});
  windows.push_back({"选择考点", "", Shown<PointPicker>(), {}});
  windows.push_back({"搜索", "", [](Bank& dm, QWidget* owner) {
                       auto* w = new SearchWindow(dm, SearchKind::Question, owner);
                       w->search(QStringLiteral("安全生产"));
                       w->show();
                       return w;
                     }, {}});
  windows.push_back({"导入试题", "", Shown<ImportWindow>(), {}});
  windows.push_back({"数据备份", "", Shown<BackupWindow>(), {}});
  windows.push_back({"帮助", "", [](Bank&, QWidget* owner) {
                       auto* w = new PageViewer(QStringLiteral("帮助"), AppState::programDir + QStringLiteral("mxhelp.htm"), owner);
                       w->show();
                       return w;
                     }, {}});
  windows.push_back({"生成文档", "", [](Bank&, QWidget* owner) {
                       auto* w = new SavedFileDialog(QStringLiteral("生成文档"), QStringLiteral("试卷已导出到："),
                                                     QStringLiteral("/home/学员/文档/Quorvane/法律法规试卷（12）.odt"), owner);
                       w->show();
                       return w;
                     }, {}});
  windows.push_back({"提示框", "", [](Bank&, QWidget* owner) {
                       auto* w = new MessageDialog(owner);
                       w->ShowMessage(QStringLiteral("提示"), QStringLiteral("即将删除试卷，要继续么？"), 0, 1, QStringLiteral("NO"));
                       w->show();
                       return w;
                     }, {}});
  // A maximised start window is used as the owner, as it would be in the running program.
  StartWindow menu(*module_);
  menu.showMaximized();
  for (const Screen& screen : windows) {
    SCOPED_TRACE(screen.name);
    // Each window starts from the same bank, so no window is measured while showing another
    // window's leftovers.
    resetBank();
    // The unique_ptr deletes each window before the next one opens.
    std::unique_ptr<QDialog> window(screen.open(*module_, &menu));
    ASSERT_TRUE(window->isVisible());
    const QStringList faults = FitFaults(window.get());
    // Lists every fault the window has, one per line.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // Rejecting the window lets it run its closing step before it is deleted.
    window->reject();
  }
}

TEST_F(ClosingPathsTest, EveryWayOfLeavingAWindowRunsItsClosingStepOnce) {
  // The exam's question is answered 作废; every other question is answered OK.
  ScriptedResponder responder([](const ModalResponder::Question& q) {
    // Answers 2 to any dialog offering 作废 and QMessageBox::Ok to everything else.
    return q.kind == QLatin1String("dialog") && q.buttons.contains(QStringLiteral("作废")) ? QVariant(2)
                                                                                         : QVariant(QMessageBox::Ok);
  });
  // Fourteen windows × six ways = 84 runs, each starting from a reset bank.
  for (const Screen& screen : screens()) {
    for (const auto& [way, wayName] : kWays) {
      SCOPED_TRACE(std::string(screen.name) + " closed by " + wayName);
      resetBank();
      // Clears the record of questions asked, so the exam check sees only the questions from this
      // run.
      ModalResponder::clearAsked();
      // A fresh owner for every run, so that closing it under OwnerCloses affects only this run's
      // window.
      QWidget owner;
      owner.show();
      // Declared after owner, so the window is destroyed first; as a QObject it then removes
      // itself from owner before owner deletes its children.
      std::unique_ptr<QDialog> window(screen.open(*module_, &owner));
      ASSERT_TRUE(window->isVisible());
      Close(window.get(), &owner, way, screen.closeButton);
      // Every way, including closing the owner, must hide the dialog.
      EXPECT_FALSE(window->isVisible());
      screen.check(*module_, window.get());
      window->close();  // closing again changes nothing
      // The same checks again: a second judgement or a second log row would break E3 = 1 or the
      // single 00:00:10.
      screen.check(*module_, window.get());
    }
  }
}

TEST_F(ClosingPathsTest, TheMessageDialogAnswersEscAndTheWindowManagerAsItsCancelButton) {
  // Each case pairs a dialog kind and mode with the result that both Esc and a close event must
  // return.
  const struct {
    int kind;
    const char* mode;
    int escapeResult;
  } cases[] = {{1, "NO", 3}, {0, "NO", 2}, {2, "Exam", 3}, {2, "NO", 2}, {3, "NO", 1}};
  for (const auto& c : cases) {
    for (const bool byEsc : {true, false}) {
      // A new dialog for every pass, so no earlier result carries over.
      MessageDialog dialog;
      // Runs while ShowMessage is modal: it closes the shown window by Esc or by a close event and
      // hands back the result the window then holds.
      ScriptedResponder responder([&](const ModalResponder::Question& q) {
        if (byEsc) {
          QTest::keyClick(q.window, Qt::Key_Escape);
        } else {
          QCloseEvent event;
          QCoreApplication::sendEvent(q.window, &event);
        }
        return QVariant(q.window->result());
      });
      // ShowMessage has to return exactly that result, the same one its cancel button would give.
      EXPECT_EQ(dialog.ShowMessage(QStringLiteral("提示"), QStringLiteral("文字"), c.kind, 0, QString::fromLatin1(c.mode)),
                c.escapeResult)
          << c.kind << c.mode << byEsc;
    }
  }
}
