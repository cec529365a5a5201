/*
 * Tests the archive window, which lists stored exam papers from tab_cj, shows counts of exams and
 * passes and the average score, and offers review, delete and settings. Each test builds a fixture
 * bank through Archive, adds papers with plain SQL, and shows an ArchiveWindow over the opened
 * Bank. Modal windows are answered by a ScriptedResponder, which records each question and returns
 * the scripted reply. Showing the window reads everything again, so tests change the database
 * between hide and show. AppState values are process-wide and are reset in TearDown.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "exam/archive_window.h"
#include "exam/exam_screen.h"
#include "exam/paper_assembly.h"
#include "store/schema.h"
#include "fixture_bank.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/progress_window.h"
#include "program_files.h"
#include "toolkit/modal_responder.h"

namespace {

// Paper 1 is worth totalPoints: that many one-point single-choice questions.
FixtureBank::Fill ArchiveContent(int totalPoints, int leastMark) {
  // Keeps the default content but replaces every type row with a single type, so paper 1's full
  // mark equals totalPoints; leastMark goes into the plan and shows in the window's tip.
  return [=](BankWriter& w) {
    FixtureBank::DefaultContent(w);
    w.database().exec(QStringLiteral("delete from tab_tx1"));
    w.addType(1, {11, QStringLiteral("单选题"), totalPoints, 1, 1.0});
    w.setPlan({0, 30, 60, QDate(2027, 6, 20), leastMark, 5400});
  };
}

QString PaperTable(int k) { return QStringLiteral("tab_exam%1").arg(k); }
// Both %1 take the padded number, so PaperName(3) is "2026年12月03日模拟考试[03]".
QString PaperName(int k) { return QStringLiteral("2026年12月%1日模拟考试[%1]").arg(k, 2, 10, QLatin1Char('0')); }

// A program folder whose archive holds the papers a test adds with plain SQL.
struct Archive {
  explicit Archive(int totalPoints = 100, int leastMark = 50) : bank(ArchiveContent(totalPoints, leastMark)) {
    InstallPictures(bank.programDir());
    dm = bank.open();
  }

  // Paper k has sequence number k; a null score is a paper never graded. With a
  // table it holds the bank's three questions, answered "B".
  void addPaper(int k, const QVariant& score, bool withTable = true, const QString& tableName = {}) {
    // An explicit name lets a test store an awkward table name in A1.
    const QString table = tableName.isEmpty() ? PaperTable(k) : tableName;
    // D2 holds the time used, built from k % 10, so paper 3 shows "0:43:10".
    dm->ADOCn1.exec(QStringLiteral("insert into tab_cj (A1,A3,A3_1,A6,D1,D2) values (?,?,?,?,?,?)"),
                    {table, PaperName(k), k, score, QStringLiteral("2026-12-%1").arg(k, 2, 10, QLatin1Char('0')),
                     QStringLiteral("0:4%1:10").arg(k % 10)});
    if (!withTable) return;
    // Every copied question is answered "B".
    dm->ADOCn1.exec(PaperTableStatement(table));
    dm->ADOCn1.exec(QStringLiteral("insert into %1 (A1,A2,A2_1,A10,A13,E2_1) select A1,A2,A2_1,A10,A13,'B' "
                                   "from tab_answ")
                        .arg(table));
  }
  int rowsNamed(const QString& table) {
    return dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_cj where A1=?"), {table}).toInt();
  }
  bool hasTable(const QString& table) { return dm->ADOCn1.tableExists(table); }

  FixtureBank bank;
  std::unique_ptr<Bank> dm;
};

// Reads an LCD counter by its object name.
int Counter(const ArchiveWindow& window, const char* name) {
  return window.findChild<QLCDNumber*>(QString::fromLatin1(name))->intValue();
}

QString Tip(const ArchiveWindow& window) { return window.findChild<QLabel*>(QStringLiteral("tip"))->text(); }

// Reads display text straight from the grid's model.
QString GridText(const ArchiveWindow& window, int row, int column) {
  const QAbstractItemModel* model = window.grid()->model();
  return model->data(model->index(row, column)).toString();
}

void Click(const ArchiveWindow& window, const char* button) {
  QTest::mouseClick(window.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
}

// The responder hands back the pressed button as an int.
QVariant Reply(QMessageBox::StandardButton answer) { return int(answer); }

// The screen mode and paper number are process-wide; each test leaves them as found.
class ArchiveWindowTest : public ::testing::Test {
 protected:
  // Restores the global mode and paper number so the next test starts from the defaults.
  void TearDown() override {
    AppState::screenMode = QStringLiteral("1024");
    AppState::currentPaperNo = 0;
  }
};

}  // namespace

TEST_F(ArchiveWindowTest, StatisticsCountEveryPaperButPassAndAverageOnlyGradedOnes) {
  const QVariant ungraded;
  // In the first case, 60 and 90 pass while 59.5 fails, whatever leastMark says. The average
  // covers graded papers only: (60 + 59.5 + 90) / 3 = 69.83, shown as 70. In the last case 72.5
  // shows as 72.
  const struct {
    const char* name;
    int totalPoints;
    int leastMark;
    QVariantList scores;
    int exams, passes, average;
  } cases[] = {
      {"100 points pass at 60", 100, 50, {60, 59.5, ungraded, 90}, 4, 2, 70},
      {"37 points pass at 21", 37, 18, {21, 20.5, ungraded, 37}, 4, 2, 26},
      {"nothing graded", 100, 50, {ungraded, ungraded}, 2, 0, 0},
      {"empty archive", 100, 0, {}, 0, 0, 0},
      {"a half rounds to even", 100, 45, {72, 73}, 2, 2, 72},
  };
  for (const auto& c : cases) {
    Archive archive(c.totalPoints, c.leastMark);
    // Papers are added without tables, since the counts need only tab_cj rows.
    for (int k = 0; k < c.scores.size(); ++k) archive.addPaper(k + 1, c.scores[k], false);
    ArchiveWindow window(*archive.dm);
    window.show();
    EXPECT_EQ(Counter(window, "examCount"), c.exams) << c.name;
    EXPECT_EQ(Counter(window, "passCount"), c.passes) << c.name;
    EXPECT_EQ(Counter(window, "averageScore"), c.average) << c.name;
    EXPECT_EQ(window.findChild<QLCDNumber*>(QStringLiteral("examCount"))->accessibleName(),
              QStringLiteral("考试次数：%1").arg(c.exams))
        << c.name;
    // The tip shows leastMark, which plays no part in counting passes.
    EXPECT_EQ(Tip(window), QStringLiteral("[提示]：成绩少于 %1 分的试卷，不被保留。").arg(c.leastMark)) << c.name;
    // Ungraded papers still get a grid row.
    EXPECT_EQ(window.grid()->model()->rowCount(), c.exams) << c.name;
  }
}

TEST_F(ArchiveWindowTest, PassesAreCountedAgainstEachPapersOwnFullMark) {
  AppState::currentPaperNo = 1;  // 100 points, passed from 60
  Archive archive(100, 0);
  // A type row making paper 2 worth 10 points.
  archive.dm->ADOCn1.exec(QStringLiteral("insert into tab_tx2 (A1,B1,B2,B3,time) values (61,'简答',10,1,1.5)"));
  archive.addPaper(1, 59, false);  // paper 1
  archive.addPaper(2, 6, false);   // paper 2: 10 points, passed from 6
  archive.addPaper(3, 5, false);   // paper 2, failed
  archive.addPaper(4, 7, false);   // paper 2 archived before numbers were stored
  // Papers 1 to 3 record their paper number; paper 4 is known only by its name.
  archive.dm->ADOCn1.exec(QStringLiteral("update tab_cj set PaperNo=1 where A3_1=1"));
  archive.dm->ADOCn1.exec(QStringLiteral("update tab_cj set PaperNo=2 where A3_1 in (2, 3)"));
  archive.dm->ADOCn1.exec(QStringLiteral("update tab_cj set A3='2026年12月04日管理知识试卷[4]' where A3_1=4"));
  ArchiveWindow window(*archive.dm);
  window.show();
  EXPECT_EQ(Counter(window, "examCount"), 4);
  // The passes are paper 2 with 6 and paper 4 with 7, the latter judged as paper 2 through its
  // name; 59 on paper 1 fails.
  EXPECT_EQ(Counter(window, "passCount"), 2);
}

TEST_F(ArchiveWindowTest, ListsNewestFirstAndReadsEverythingAgainOnEveryShow) {
  Archive archive;
  // Added out of order to show the list does not follow insertion order.
  for (int k : {2, 1, 3}) archive.addPaper(k, 80 + k, false);
  ArchiveWindow window(*archive.dm);
  window.show();
  const QAbstractItemModel* model = window.grid()->model();
  QStringList titles;
  for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("试卷名称"), QStringLiteral("成绩"), QStringLiteral("用时")}));
  EXPECT_EQ(GridText(window, 0, 0), PaperName(3));
  EXPECT_EQ(GridText(window, 0, 1), QStringLiteral("83"));
  EXPECT_EQ(GridText(window, 0, 2), QStringLiteral("0:43:10"));
  EXPECT_EQ(GridText(window, 2, 0), PaperName(1));

  // While the window is hidden the database changes; showing it again must pick up the new tip,
  // count and top row.
  window.hide();
  archive.dm->ADOCn1.exec(QStringLiteral("update tab_plan set LeastMark=70"));
  archive.addPaper(4, QVariant(), false);
  window.show();
  EXPECT_EQ(Tip(window), QStringLiteral("[提示]：成绩少于 70 分的试卷，不被保留。"));
  EXPECT_EQ(Counter(window, "examCount"), 4);
  EXPECT_EQ(GridText(window, 0, 0), PaperName(4));
  // The shared table is left unfiltered.
  EXPECT_TRUE(archive.dm->Cn1Table_cj.filter().isEmpty());
}

TEST_F(ArchiveWindowTest, LayoutAndColumnWidthsFollowTheScreenModeAndSurviveARequery) {
  const struct {
    const char* mode;
    QSize size;
    int nameWidth, otherWidth;
  } cases[] = {
      {"1024", {934, 610}, 388, 80},
      {"800", {761, 479}, 310, 65},
  };
  for (const auto& c : cases) {
    AppState::screenMode = QString::fromLatin1(c.mode);
    Archive archive;
    archive.addPaper(1, 75, false);
    ArchiveWindow window(*archive.dm);
    window.show();
    // A requery on the shared table must not reset the column widths set for the mode.
    archive.dm->Cn1Table_cj.requery();  // as a delete does
    EXPECT_EQ(window.size(), c.size) << c.mode;
    const QHeaderView* header = window.grid()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), c.nameWidth) << c.mode;
    EXPECT_EQ(header->sectionSize(1), c.otherWidth) << c.mode;
    EXPECT_EQ(header->sectionSize(2), c.otherWidth) << c.mode;
    // The delete button must fit inside the smaller window too.
    EXPECT_TRUE(window.rect().contains(window.findChild<QPushButton*>(QStringLiteral("deleteButton"))->geometry()));
  }
}

TEST_F(ArchiveWindowTest, DeleteAsksThenRemovesTheTableAndEveryRowOfThePaper) {
  const struct {
    const char* name;
    QMessageBox::StandardButton answer;
    bool withTable;
    const char* tableName;  // of the newest paper, the one deleted
    bool removed;
  } cases[] = {
      {"with its table", QMessageBox::Ok, true, "tab_exam2", true},
      {"table already gone", QMessageBox::Ok, false, "tab_exam2", true},
      {"a name that would break a statement", QMessageBox::Ok, false, "x' or '1'='1", true},
      {"cancelled", QMessageBox::Cancel, true, "tab_exam2", false},
  };
  for (const auto& c : cases) {
    Archive archive;
    archive.addPaper(1, 90);
    const QString target = QString::fromUtf8(c.tableName);
    archive.addPaper(2, 70, c.withTable, target);
    ScriptedResponder responder([&](const ModalResponder::Question&) { return Reply(c.answer); });
    ArchiveWindow window(*archive.dm);
    window.show();
    // Deletes the current paper, which is the newest.
    Click(window, "deleteButton");
    ASSERT_EQ(responder.asked().size(), 1) << c.name;
    const ModalResponder::Question asked = responder.asked().first();
    EXPECT_EQ(asked.kind, QStringLiteral("messagebox")) << c.name;
    EXPECT_EQ(asked.caption, QStringLiteral("提示")) << c.name;
    EXPECT_EQ(asked.text, QStringLiteral("即将删除试卷，要继续么？")) << c.name;
    EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")})) << c.name;

    // With OK the row goes whether or not its table exists; with Cancel both row and table stay.
    EXPECT_EQ(archive.rowsNamed(target), c.removed ? 0 : 1) << c.name;
    EXPECT_EQ(archive.hasTable(target), c.withTable && !c.removed) << c.name;
    // The other paper's row and table are never touched, even when the deleted name contains
    // quotes.
    EXPECT_EQ(archive.rowsNamed(PaperTable(1)), 1) << c.name;
    EXPECT_TRUE(archive.hasTable(PaperTable(1))) << c.name;
    EXPECT_EQ(window.grid()->model()->rowCount(), c.removed ? 1 : 2) << c.name;
  }
}

TEST_F(ArchiveWindowTest, ReviewAndDeleteAreOfferedOnlyWhilePapersAreListed) {
  Archive archive;
  ScriptedResponder responder([](const ModalResponder::Question&) { return Reply(QMessageBox::Ok); });
  ArchiveWindow window(*archive.dm);
  // Enabled state of the review and delete buttons, in that order.
  const auto offered = [&] {
    return QVector<bool>{window.findChild<QPushButton*>(QStringLiteral("reviewButton"))->isEnabled(),
                         window.findChild<QPushButton*>(QStringLiteral("deleteButton"))->isEnabled()};
  };
  const QVector<bool> none{false, false}, both{true, true};
  window.show();
  EXPECT_EQ(offered(), none);
  // With nothing listed, clicks are ignored: no question is asked, the window stays and no
  // progress window appears.
  Click(window, "reviewButton");
  Click(window, "deleteButton");
  EXPECT_TRUE(responder.asked().isEmpty());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(InstalledProgressWindow() && InstalledProgressWindow()->isVisible());

  window.hide();
  archive.addPaper(1, 80, false);
  window.show();
  EXPECT_EQ(offered(), both);
  // The responder answers OK, so the last paper goes and both buttons are disabled again.
  Click(window, "deleteButton");  // the last paper
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(window.grid()->model()->rowCount(), 0);
  EXPECT_EQ(offered(), none);
}

TEST_F(ArchiveWindowTest, ReviewOpensThePaperForReadingAndComesBackToIt) {
  struct Seen {
    QString window;
    bool reviewing = false;
    double score = -1;
    QString timeUsed;
    int questions = 0;
    bool progressShown = true;
  };
  const struct {
    const char* name;
    int paper;  // 2 is graded, 3 (newest) is not
    bool doubleClick;
    double score;
  } cases[] = {
      {"button on a graded paper", 2, false, 85.5},
      {"double-click on an ungraded paper", 3, true, 0},
  };
  // The exam window reads the type table of the paper number last drawn.
  AppState::currentPaperNo = 1;
  for (const auto& c : cases) {
    Archive archive;
    archive.addPaper(1, 40);
    archive.addPaper(2, 85.5);
    archive.addPaper(3, QVariant());
    QList<Seen> seen;
    // The exam screen runs modally, so its state is captured inside the responder; any other
    // window gets 0.
    ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
      auto* exam = qobject_cast<ExamScreen*>(q.window);
      if (!exam) return 0;
      seen.append({exam->objectName(), exam->reviewing(), exam->score(), exam->timeUsed(), exam->questionCount(),
                    InstalledProgressWindow() && InstalledProgressWindow()->isVisible()});
      exam->close();  // the way a learner leaves it, which closes the archive table
      return {};
    });
    ArchiveWindow window(*archive.dm);
    window.show();
    // Positions the shared table on the paper; the grid's current row follows it, and the
    // double-click branch relies on that.
    ASSERT_TRUE(archive.dm->Cn1Table_cj.locate(QStringLiteral("A1"), PaperTable(c.paper))) << c.name;
    if (c.doubleClick) {
      QTableView* grid = window.grid();
      const QRect cell = grid->visualRect(grid->model()->index(grid->currentIndex().row(), 0));
      // The view takes a double click only on the row it saw pressed first.
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
      Click(window, "reviewButton");
    }
    ASSERT_EQ(seen.size(), 1) << c.name;
    EXPECT_EQ(seen[0].window, QStringLiteral("ExamScreen")) << c.name;
    EXPECT_TRUE(seen[0].reviewing) << c.name;
    // An ungraded paper opens with score 0.
    EXPECT_EQ(seen[0].score, c.score) << c.name;
    EXPECT_EQ(seen[0].timeUsed, QStringLiteral("0:4%1:10").arg(c.paper)) << c.name;
    EXPECT_EQ(seen[0].questions, 3) << c.name;
    EXPECT_FALSE(seen[0].progressShown) << c.name;

    // Back on the archive: shown again, on the same paper, nothing lost.
    EXPECT_TRUE(window.isVisible()) << c.name;
    EXPECT_FALSE(InstalledProgressWindow()->isVisible()) << c.name;
    ASSERT_TRUE(archive.dm->Cn1Table_cj.active()) << c.name;
    EXPECT_EQ(archive.dm->Cn1Table_cj.text(QStringLiteral("A1")), PaperTable(c.paper)) << c.name;
    // Newest first: paper 3 is row 0 and paper 2 is row 1.
    EXPECT_EQ(window.grid()->currentIndex().row(), 3 - c.paper) << c.name;
    EXPECT_EQ(Counter(window, "examCount"), 3) << c.name;
    // Only 85.5 passes; the ungraded paper counts as an exam but stays out of the average.
    EXPECT_EQ(Counter(window, "passCount"), 1) << c.name;
    EXPECT_EQ(Counter(window, "averageScore"), 63) << c.name;  // (40 + 85.5) / 2
    // Reviewing leaves the paper's table in place.
    EXPECT_TRUE(archive.hasTable(PaperTable(c.paper))) << c.name;
  }
}

TEST_F(ArchiveWindowTest, APaperThatCannotBeOpenedIsReportedAndEndsTheProgram) {
  Archive archive;
  // The paper has no table, so it cannot be opened.
  archive.addPaper(1, 80, false);
  // Program ending is replaced by a throw so the test survives it. EXPECT_THROW does not return
  // early, so the reset below always runs.
  SetProgramEnding([] { throw std::runtime_error("ended"); });
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  ArchiveWindow window(*archive.dm);
  window.show();
  EXPECT_THROW(window.reviewPaper(), std::runtime_error);
  SetProgramEnding(nullptr);
  ASSERT_EQ(responder.asked().size(), 1);
  EXPECT_EQ(responder.asked()[0].caption, QStringLiteral("错误"));
  EXPECT_EQ(responder.asked()[0].text, QStringLiteral("无法打开试卷！"));
  // The progress window is hidden again before the program ends.
  EXPECT_FALSE(InstalledProgressWindow()->isVisible());
}

TEST_F(ArchiveWindowTest, SettingsOpenTheMusicPageAndClosingReleasesTheSharedHandles) {
  Archive archive;
  archive.addPaper(1, 80, false);
  QStringList opened;
  ScriptedResponder responder([&](const ModalResponder::Question& q) -> QVariant {
    opened << (q.window ? q.window->objectName() : QString()) + QLatin1Char('/') + q.text;
    return 0;
  });
  ArchiveWindow window(*archive.dm);
  window.show();
  Click(window, "settingsButton");
  // Settings opens ConfigWindow on its music page and comes back to the archive.
  EXPECT_EQ(opened, QStringList{QStringLiteral("ConfigWindow/music")});
  EXPECT_TRUE(window.isVisible());

  Click(window, "closeButton");
  EXPECT_FALSE(window.isVisible());
  // Closing deactivates the shared tab_cj table, clears its filter and closes Cn1Query1, handles
  // that other screens share.
  EXPECT_FALSE(archive.dm->Cn1Table_cj.active());
  EXPECT_FALSE(archive.dm->Cn1Table_cj.filtered());
  EXPECT_FALSE(archive.dm->Cn1Query1.active());
}
