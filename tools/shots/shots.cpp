// Opens the program's real screens over a program folder (a copy of the demo bank),
// works them the way a learner does, and saves what the screen shows as PNG pictures:
// menu, practice, exam_review and charts for the README; for the help page, the same
// four made smaller and the windows of the chapter list, its search, guidance and
// import, the pass estimate, the log and the backup, all named help_*.png.
//
//   shots <program folder> <picture folder> <help picture folder>
//
// Meant for an X server of 1024×768 (tools/screenshots.sh runs it under Xvfb).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QQuickWindow>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "authoring/import_window.h"
#include "authoring/question_import.h"
#include "exam/exam_screen.h"
#include "practice/answer_area.h"
#include "practice/chapter_browser.h"
#include "practice/practice_engine.h"
#include "shell/services/app_lifecycle.h"
#include "shell/services/app_state.h"
#include "shell/services/localization.h"
#include "shell/services/message_dialog.h"
#include "shell/services/progress_window.h"
#include "shell/start_window.h"
#include "store/bank_backup.h"
#include "store/codes.h"
#include "store/bank.h"
#include "study/chart_window.h"
#include "toolkit/clock.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

namespace {

// The menu's opening plays for about 3.6 s.
constexpr int kMenuOpeningMs = 6000;
// Enough for a window to paint and for the answer panel to slide in.
constexpr int kSettleMs = 1500;
// A fixed morning, so the menu's date line and the clocks read the same every run; the
// hours of study the run adds stay within the day.
const QDateTime kStudyMorning(QDate(2026, 5, 18), QTime(8, 30));
constexpr const char* kPictures[] = {"menu", "practice", "exam_review", "charts"};
constexpr const char* kHelpPictures[] = {"help_menu",     "help_practice", "help_exam_review",  "help_charts",
                                         "help_chapters", "help_search",   "help_guidance",     "help_import",
                                         "help_log",      "help_backup",   "help_pass_estimate"};
// The width of the help page's text: wider pictures are scaled down to it.
constexpr int kHelpPictureWidth = 760;
// Found in the stems of several chapters of the demo bank.
const QString kSearchWords = QStringLiteral("应急预案");

void Settle(int ms = kSettleMs) { QTest::qWait(ms); }

void Press(QWidget* screen, const QString& name) {
  if (auto* button = screen->findChild<QAbstractButton*>(name)) QTest::mouseClick(button, Qt::LeftButton);
}

// A likely mistake: one option short of a multiple key, or another letter.
QString WrongLetters(const QString& key) {
  if (key.size() > 1) return key.chopped(1);
  return key == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
}

// Answers the shown question through its page's own controls, as a learner clicks them.
void GiveAnswer(QWidget* screen, const AnswerArea& area, const QString& key, bool right) {
  static const QHash<int, QString> kOptionButtons = {{kPageSingle, QStringLiteral("single")},
                                                     {kPageMultiple, QStringLiteral("multiple")},
                                                     {kPageIndefinite, QStringLiteral("indefinite")}};
  const int page = area.page();
  if (kOptionButtons.contains(page)) {
    for (QChar letter : right ? key : WrongLetters(key)) Press(screen, kOptionButtons[page] + letter);
  } else if (page == kPageTrueFalse) {
    Press(screen, (key == QLatin1String("A")) == right ? QStringLiteral("true") : QStringLiteral("false"));
  } else if (page == kPageSubjective) {
    auto* choice = screen->findChild<QComboBox*>(QStringLiteral("subjective"));
    QTest::keyClick(choice, Qt::Key_Home);              // 不会
    if (right) QTest::keyClick(choice, Qt::Key_Down);  // 会
  } else if (page == kPageFillIn) {
    QTest::keyClicks(screen->findChild<QLineEdit*>(QStringLiteral("fillIn")), right ? key : QStringLiteral("?"));
  }
}

// Answers every modal question of the run; the screens it is handed are worked and
// photographed before they close.
class Director {
 public:
  Director(Bank& dm, const QString& pictureDir, const QString& helpDir)
      : dm_(dm), pictureDir_(pictureDir), helpDir_(helpDir) {}

  QVariant respond(const ModalResponder::Question& q);
  // The whole screen for the README, and smaller for the help.
  void shoot(const QString& name);
  // The names of kPictures and kHelpPictures not saved.
  QStringList missing() const;

 private:
  void save(const QImage& shot, const QString& dir, const QString& name);
  // One window as it stands on the screen, for the help.
  void shootWindow(const QWidget* window, const QString& name);
  void practiseChapters(ChapterBrowser& browser);
  void showChapterTools(ChapterBrowser& browser);
  void previewImport(ImportWindow& importer);
  QString importFile() const { return importDir_.filePath(QStringLiteral("试题.csv")); }
  void practise(PracticeEngine& screen);
  void sitExam(ExamScreen& exam);
  QStringList chartChapters();

  Bank& dm_;
  QString pictureDir_;
  QString helpDir_;
  QTemporaryDir importDir_;  // the file the import window reads
  int toAnswer_ = 0;         // questions the next practice run answers
  bool showcase_ = false;    // the next practice run is the one photographed
  QStringList saved_;
};

QVariant Director::respond(const ModalResponder::Question& q) {
  if (auto* browser = qobject_cast<ChapterBrowser*>(q.window)) {
    practiseChapters(*browser);
    showChapterTools(*browser);
    return 0;
  }
  if (auto* importer = qobject_cast<ImportWindow*>(q.window)) {
    previewImport(*importer);
    return 0;
  }
  if (q.kind == QLatin1String("open-file")) return importFile();
  // Windows photographed as they open, by their object names.
  static const QHash<QString, QString> kWindowPictures = {
      {QStringLiteral("SearchWindow"), QStringLiteral("help_search")},
      {QStringLiteral("AnalysisViewer"), QStringLiteral("help_guidance")},
      {QStringLiteral("LogWindow"), QStringLiteral("help_log")},
      {QStringLiteral("BackupWindow"), QStringLiteral("help_backup")}};
  if (q.window && kWindowPictures.contains(q.window->objectName())) {
    Settle();
    shootWindow(q.window, kWindowPictures[q.window->objectName()]);
    return 0;
  }
  if (auto* practice = qobject_cast<PracticeEngine*>(q.window)) {
    practise(*practice);
    return 0;
  }
  if (auto* exam = qobject_cast<ExamScreen*>(q.window)) {
    sitExam(*exam);
    return {};  // the review closes by its own rules
  }
  if (qobject_cast<ChartWindow*>(q.window)) {
    Settle();
    shoot(QStringLiteral("charts"));
    // 通过预测, chosen as a learner picks it from the list.
    auto* kinds = q.window->findChild<QComboBox*>(QStringLiteral("chartKinds"));
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("通过预测")));
    Settle();
    shootWindow(q.window, QStringLiteral("help_pass_estimate"));
    return 0;
  }
  // The submit question and any notice are agreed to; logged, since a notice may
  // mean a picture shows something other than intended.
  std::fprintf(stderr, "answered %s: %s %s\n", qPrintable(q.kind), qPrintable(q.caption), qPrintable(q.text));
  return q.kind == QLatin1String("messagebox") ? QVariant(QMessageBox::Ok) : QVariant(1);
}

void Director::save(const QImage& shot, const QString& dir, const QString& name) {
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  // No alpha and the strongest compression keep the pictures small.
  if (shot.isNull() || !shot.convertToFormat(QImage::Format_RGB888).save(path, "PNG", 0)) {
    std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    return;
  }
  saved_ << name;
  std::printf("%s\n", qPrintable(path));
}

QImage FitHelpPage(const QImage& shot) {
  return shot.width() > kHelpPictureWidth ? shot.scaledToWidth(kHelpPictureWidth, Qt::SmoothTransformation) : shot;
}

void Director::shoot(const QString& name) {
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  save(shot, pictureDir_, name);
  save(FitHelpPage(shot), helpDir_, QStringLiteral("help_") + name);
}

void Director::shootWindow(const QWidget* window, const QString& name) {
  const QRect frame = window->frameGeometry();
  const QImage shot =
      QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
  save(FitHelpPage(shot), helpDir_, name);
}

QStringList Director::missing() const {
  QStringList wanted;
  for (const char* name : kPictures) wanted << QString::fromLatin1(name);
  for (const char* name : kHelpPictures) wanted << QString::fromLatin1(name);
  QStringList left;
  for (const QString& name : wanted)
    if (!saved_.contains(name)) left << name;
  return left;
}

// Leaf chapters drawn in the statistics charts, in the browser's order.
QStringList Director::chartChapters() {
  const QueryResult chapters = dm_.ADOCn1.select(QStringLiteral("select C1 from tab_kmmc where C7='0' order by bh"));
  QStringList codes;
  for (const QVariantList& row : chapters.rows)
    if (row.value(0).toString().size() == 6) codes << row.value(0).toString();
  return codes;
}

// Every chart chapter gets some answers so the charts have bars; the first chapter
// goes last and is the one photographed.
void Director::practiseChapters(ChapterBrowser& browser) {
  Settle();
  const QStringList chapters = chartChapters();
  for (int i = 1; i <= chapters.size(); ++i) {
    const int index = i % int(chapters.size());
    showcase_ = index == 0;
    toAnswer_ = showcase_ ? 7 : 4 + (index * 7) % 15;
    if (dm_.Cn1Table_kmmc.locate(QStringLiteral("C1"), chapters[index])) browser.startPractice(ChapterBrowser::NewQuestions);
  }
}

// The chapter list on a chapter with guidance and words typed in its search box, then
// the windows its buttons open: search, 解析指导 and 导入试题.
void Director::showChapterTools(ChapterBrowser& browser) {
  Dataset& chapters = dm_.Cn1Table_kmmc;
  for (chapters.first(); !chapters.eof(); chapters.next())
    if (!chapters.field(QStringLiteral("jx")).toByteArray().isEmpty()) break;
  // As an input method commits it: QTest types ASCII only.
  browser.findChild<QLineEdit*>(QStringLiteral("searchBox"))->insert(kSearchWords);
  Settle();
  shootWindow(&browser, QStringLiteral("help_chapters"));
  for (const char* button : {"search", "guidance", "import"}) {
    Press(&browser, QString::fromLatin1(button));
    Settle(300);
  }
}

// A file of the template's example and rows with the usual faults, checked and listed.
void Director::previewImport(ImportWindow& importer) {
  const QVector<ImportRow> example = ReadImportCsv(ImportTemplateCsv(dm_.ADOCn1));
  if (example.isEmpty()) return;
  const ImportRow& good = example.first();
  auto row = [&good](const QString& chapter, const QString& stem, const QString& answer) {
    QStringList cells = {good.type, chapter, stem};
    for (int i = 0; i < 6; ++i) cells << good.options.value(i);
    cells << answer << good.analysis << good.points;
    for (QString& cell : cells)
      cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  const QString other = QStringLiteral("生产经营单位的从业人员有权了解其作业场所和工作岗位存在的（  ）。");
  const QString own = QString(good.stem).remove(QStringLiteral("【示例，不导入】"));
  const QString rows[] = {
      row(good.chapter, good.stem, good.answer),              // the template's example, passed over
      row(good.chapter, own, good.answer),                    // ready
      row(good.chapter, other, QStringLiteral("A")),          // ready
      row(good.chapter, own, good.answer),                    // the second one again
      row(good.chapter.left(2), other, QStringLiteral("A")),  // a subject, not a chapter
      row(good.chapter, QString(), QStringLiteral("A")),      // no stem
      row(good.chapter, other, QStringLiteral("F")),          // a key beyond the options
  };
  QString text = ImportColumnNames().join(QLatin1Char(',')) + QStringLiteral("\r\n");
  for (const QString& line : rows) text += line;
  QSaveFile file(importFile());
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) return;
  importer.chooseFile();
  Settle();
  shootWindow(&importer, QStringLiteral("help_import"));
}

// Answers questions in order, about three in four right, each taking the learner 40 s;
// the photographed run ends on a right answer just judged, its stem in view (the
// answer panel would cover it).
void Director::practise(PracticeEngine& screen) {
  Dataset& set = dm_.Cn1Query_tm;
  const int count = std::min(toAnswer_, set.recordCount());
  for (int n = 1; n <= count; ++n) {
    set.setRecNo(screen.currentPosition());
    const bool last = n == count;
    GiveAnswer(&screen, *screen.answerArea(), set.text(QStringLiteral("a2")).trimmed().toUpper(),
               n % 4 != 3 || (showcase_ && last));
    AppClock::advance(40);
    Press(&screen, last ? QStringLiteral("finish") : QStringLiteral("next"));
  }
  if (!showcase_) return;
  screen.showElapsedTime();  // the session clock shows the time spent
  Settle();
  shoot(QStringLiteral("practice"));
}

// Answers the whole paper, about four in five right, submits it after 52 minutes and
// photographs the review on a question answered wrongly, its key shown.
void Director::sitExam(ExamScreen& exam) {
  Dataset& paper = dm_.Cn1Query_exam;
  const int count = exam.questionCount();
  for (int k = 1; k <= count; ++k) {
    exam.showQuestionNumber(k);
    GiveAnswer(&exam, *exam.answerArea(), paper.text(QStringLiteral("A2")).trimmed().toUpper(), k % 5 != 2);
  }
  AppClock::advance(52 * 60 + 17);
  exam.SubmitPaper();
  if (!exam.reviewing()) return;  // not graded: its picture is reported missing
  exam.showQuestionNumber(2);
  Press(&exam, QStringLiteral("answer"));
  Settle();
  shoot(QStringLiteral("exam_review"));
}

}  // namespace

int main(int argc, char** argv) {
  BankKey();  // out of the environment, as the program does
  PreferChineseDates();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  InstallChineseLocale(app);
  InstallProgramFonts(app);
  // Drawn as the program draws it.
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

  const QStringList args = QApplication::arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: shots <program folder> <picture folder> <help picture folder>\n");
    return 2;
  }
  AppClock::setFixed(kStudyMorning);
  const std::unique_ptr<Bank> dm = ConnectBank(QDir(args[1]).absolutePath() + QLatin1Char('/'));
  if (!dm) return 1;

  Director director(*dm, args[2], args[3]);
  const ScriptedResponder responder([&director](const ModalResponder::Question& q) { return director.respond(q); });
  // The pointer rests in a corner, hovering over nothing.
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());

  StartWindow mainWindow(*dm);
  ProgressWindow progress;
  InstallProgressWindow(&progress);
  MessageDialog dialog(&mainWindow);
  InstallMessageDialog(&dialog);
  mainWindow.showMaximized();
  Settle(kMenuOpeningMs);
  director.shoot(QStringLiteral("menu"));

  // An automatic backup of an earlier quit, for the backup window to list.
  WriteAutoBackup(dm->ADOCn1, AutoBackupFolder(), AutoBackupKind::OnQuit);
  // 章节练习, the first mock paper, 成绩统计图, 学习日志, 数据备份: each screen is
  // worked in respond().
  for (const char* word : {"lx", "mnks", "tj", "rz", "backup"}) {
    mainWindow.runMenuCommand(QString::fromLatin1(word), {});
    Settle(300);
  }
  mainWindow.close();
  const QStringList missing = director.missing();
  if (missing.isEmpty()) return 0;
  std::fprintf(stderr, "not made: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
  return 1;
}
