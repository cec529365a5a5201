/*
 * Opens the encrypted bank file, binds the shared dataset handles to its connections, and writes
 * the learner's progress counters. The constructor names each handle's table, then
 * DataModuleCreate opens the file through openBank, which may first rebuild a bank in SQLCipher
 * 4's defaults into the portable format, and then checks and upgrades the schema. A failure does
 * not throw: it leaves connected_ false, with openFailure_ and connectionProblem_ saying why. The
 * Record methods update the day log (tab_rz), the chapter rows (tab_kmmc) and the point counters,
 * and RecordStudyTime ends by refreshing every chapter's score.
 */
#include "store/bank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <mutex>

#include "shell/services/app_state.h"
#include "store/bank_backup.h"
#include "store/bank_trouble.h"
#include "store/cipher_format.h"
#include "store/codes.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "toolkit/clock.h"
#include "toolkit/logging.h"

namespace {

// The last Bank constructed; the destructor clears it only while it still points at that object,
// so destroying an older module leaves a newer one reachable.
Bank* currentModule = nullptr;

// The product's default; a deployment sets QUORVANE_BANK_KEY to override it.
constexpr char kDefaultBankKey[] = "q7rw2kx9mzp4tv8nc3ld";

// An empty argument means the executable's folder; separators become forward slashes and a
// trailing slash is added, so BankRelativePath can be appended directly, e.g. "C:\app" gives
// "C:/app/".
QString ProgramDirectoryOf(const QString& given) {
  QString dir = given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
  dir = QDir::fromNativeSeparators(dir);
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace

QByteArray BankKey() {
  // Taken out of the environment once read, so that no program started from here
  // (the desktop's opener, a browser) inherits it; a later setting replaces it.
  static std::mutex guard;
  static QByteArray taken;
  const std::lock_guard lock(guard);
  // A non-empty setting replaces the remembered key and is removed from the environment; later
  // calls return the remembered value, and the default only when no setting was ever seen.
  const QByteArray fromSetting = qgetenv("QUORVANE_BANK_KEY");
  if (!fromSetting.isEmpty()) {
    taken = fromSetting;
    qunsetenv("QUORVANE_BANK_KEY");
  }
  return taken.isEmpty() ? QByteArray(kDefaultBankKey) : taken;
}

QString BankRelativePath() { return QStringLiteral("data/tq730418.mdb"); }

const QStringList& BankTableNames() {
  // Another database with the same key (an upgrade file, say) is no bank.
  static const QStringList names = {QStringLiteral("tab_answ"), QStringLiteral("tab_exer"),
                                    QStringLiteral("tab_kmmc"), QStringLiteral("tab_plan"),
                                    QStringLiteral("tab_rz"),   QStringLiteral("tab_cj"),
                                    QStringLiteral("tab_tx1")};
  return names;
}

// One entry per id in each list, in the same order and with duplicates kept; for example
// "A12345678" adds "A12345678", "A12345" and "A".
PointIdLists PointIdLists::FromPoints(const QStringList& pointIds) {
  PointIdLists lists;
  for (const QString& id : pointIds) {
    lists.points.append(id);
    lists.regulations.append(id.left(6));
    lists.groups.append(id.left(1));
  }
  return lists;
}

// Every handle is a child of this object, so findChildren in CloseBank and ReopenBank reaches it;
// all of them use ADOCn1 except Cn2Query1, which uses ADOCn2.
Bank::Bank(const QString& programDirectory, QObject* parent, const QString& bankPath,
           const OpeningProgress& progress)
    : QObject(parent),
      Cn1Table_kmmc(&ADOCn1, QStringLiteral("Cn1Table_kmmc"), this),
      Cn1Table_tx(&ADOCn1, QStringLiteral("Cn1Table_tx"), this),
      Cn1Table_rz(&ADOCn1, QStringLiteral("Cn1Table_rz"), this),
      Cn1Table_cj(&ADOCn1, QStringLiteral("Cn1Table_cj"), this),
      Cn1Table_fgmc(&ADOCn1, QStringLiteral("Cn1Table_fgmc"), this),
      Cn1Table_plan(&ADOCn1, QStringLiteral("Cn1Table_plan"), this),
      Cn1Query1(&ADOCn1, QStringLiteral("Cn1Query1"), this),
      Cn1Query2(&ADOCn1, QStringLiteral("Cn1Query2"), this),
      Cn1Query3(&ADOCn1, QStringLiteral("Cn1Query3"), this),
      Cn1Query_tm(&ADOCn1, QStringLiteral("Cn1Query_tm"), this),
      cn1query_nr(&ADOCn1, QStringLiteral("cn1query_nr"), this),
      Cn1Query_exam(&ADOCn1, QStringLiteral("Cn1Query_exam"), this),
      ADOQuery3(&ADOCn1, QStringLiteral("ADOQuery3"), this),
      ADOQ_kmmc(&ADOCn1, QStringLiteral("ADOQ_kmmc"), this),
      ADOQ_kl(&ADOCn1, QStringLiteral("ADOQ_kl"), this),
      m_query(&ADOCn1, QStringLiteral("m_query"), this),
      m_queryDetail(&ADOCn1, QStringLiteral("m_queryDetail"), this),
      Cn2Query1(&ADOCn2, QStringLiteral("Cn2Query1"), this) {
  Cn1Table_kmmc.setTableName(QStringLiteral("tab_kmmc"));
  Cn1Table_kmmc.setIndexFieldNames(QStringLiteral("bh"));
  Cn1Table_tx.setTableName(TypeTableName(1));
  Cn1Table_rz.setTableName(QStringLiteral("tab_rz"));
  Cn1Table_cj.setTableName(QStringLiteral("tab_cj"));
  Cn1Table_fgmc.setTableName(QStringLiteral("tab_fgmc"));
  Cn1Table_plan.setTableName(QStringLiteral("tab_plan"));
  // Each move of the chapter table's cursor refreshes the chapter hint and the guidance signal.
  connect(&Cn1Table_kmmc, &Dataset::currentChanged, this, &Bank::noteChapterHint);
  DataModuleCreate(programDirectory, bankPath, progress);
  // Set even when the bank did not open, so instance() still returns a module whose connected()
  // reports the failure.
  currentModule = this;
}

Bank::~Bank() {
  if (currentModule == this) currentModule = nullptr;
}

Bank* Bank::instance() { return currentModule; }

void Bank::DataModuleCreate(const QString& programDirectory, const QString& bankPath,
                            const OpeningProgress& progress) {
  AppState::programDir = ProgramDirectoryOf(programDirectory);
  // Closing first and clearing the old problem lets ReopenBank call this again on the same object.
  ADOCn1.close();
  connectionProblem_.clear();
  const QString bank = bankPath.isEmpty() ? AppState::programDir + BankRelativePath() : bankPath;
  bankPath_ = bank;
  openFailure_ = OpenFailure::None;
  // At this point this only means the file opened; a schema problem or engine error below sets it
  // back to false.
  connected_ = openBank(bank, progress);
  if (!connected_) return;
  qCInfo(lcStore) << "opened the bank" << bank;
  // Never throws: a bank the program cannot use is closed again and says why.
  try {
    // The learner's answered and due questions lie all over a large bank; a cache that
    // holds their pages keeps today's figures and the review set from reading and
    // decrypting them again after every screen. It fills only as pages are read.
    constexpr int kBankCacheKiB = 16 * 1024;
    // A negative cache_size is read by SQLite as KiB, so -16384 asks for a 16 MiB page cache.
    ADOCn1.exec(QStringLiteral("pragma main.cache_size = %1").arg(-kBankCacheKiB));
    // A schema problem drops out of the try block to the failure path below; only the successful
    // upgrade returns early.
    if (const QString problem = BankSchemaProblem(ADOCn1); !problem.isEmpty()) {
      connectionProblem_ = QStringLiteral("题库文件不完整（%1）。").arg(problem);
    } else {
      BringBankToSchema(ADOCn1, [&progress](int percent) {
        if (progress) progress(QStringLiteral("正在建立搜索索引……"), percent);
      });
      return;
    }
  } catch (const SqlError& failure) {
    connectionError_ = failure.message();
    connectionProblem_ = TroubleAdvice(TroubleOf(failure));
  }
  qCWarning(lcStore) << "the bank cannot be used" << bank << connectionError_ << connectionProblem_;
  ADOCn1.close();
  connected_ = false;
  openFailure_ = OpenFailure::Unusable;
}

bool Bank::openBank(const QString& bank, const OpeningProgress& progress) {
  // Passing the table list lets the open reject a database lacking any bank table; a bank in
  // another cipher format is converted, and a failed conversion leaves the module unconnected.
  if (ADOCn1.open(bank, BankKey(), &connectionError_, BankTableNames()))
    return ADOCn1.cipherFormat() == CipherFormat::Portable || convertToPortableFormat(bank, progress);
  qCInfo(lcStore) << "cannot open the bank" << bank << connectionError_;
  // Failures are classed in order: a missing file, then a format the key cannot read, then
  // anything else as unusable.
  if (!QFileInfo::exists(bank)) {
    openFailure_ = OpenFailure::Missing;
    connectionProblem_ = QStringLiteral("找不到题库文件。");
  } else if (std::optional<QString> format = UnreadableFormatProblem(bank, BankKey())) {
    openFailure_ = OpenFailure::UnreadableFormat;
    connectionProblem_ = *format;
  } else {
    openFailure_ = OpenFailure::Unusable;
    connectionProblem_ = QStringLiteral("题库文件已损坏，或不是本软件的题库。");
  }
  return false;
}

// A bank another program wrote in SQLCipher 4's defaults is kept aside as it is and
// rewritten in the portable format, so that every system reads it from now on.
bool Bank::convertToPortableFormat(const QString& bank, const OpeningProgress& progress) {
  // The percent is -1 because the conversion reports no progress while it runs.
  if (progress) progress(QStringLiteral("正在转换题库文件的格式……"), -1);
  // The connection is closed before the conversion reads the file and writes the rebuilt bank over
  // it.
  ADOCn1.close();
  QString keptAs;
  if (const BackupOutcome outcome = ConvertBankToPortableFormat(bank, &keptAs); !outcome.ok()) {
    qCWarning(lcStore) << "cannot convert the bank" << bank << outcome.error;
    openFailure_ = OpenFailure::Unusable;
    // Only a failed overwrite touches the file; it then says where the original is.
    connectionProblem_ =
        outcome.bankTouched ? outcome.error
                    : QStringLiteral("题库文件是 SQLCipher 4 的默认格式，未能转换成各个系统都能读的格式，题库文件没有"
                                     "改动。请检查磁盘空间和文件权限后重新启动本软件。");
    return false;
  }
  // The converted-from path is kept even when the reopen below fails, so the message can still
  // point at the kept original.
  convertedFrom_ = keptAs;
  if (ADOCn1.open(bank, BankKey(), &connectionError_, BankTableNames())) return true;
  openFailure_ = OpenFailure::Unusable;
  connectionProblem_ = QStringLiteral("题库文件已转换，但无法重新读取，请重新启动本软件。");
  return false;
}

void Bank::OpenTypeTable(int paperNo) {
  Cn1Table_tx.close();
  Cn1Table_tx.setTableName(TypeTableName(paperNo));
  Cn1Table_tx.open();
}

bool Bank::ReopenBank() {
  // The path is read before CloseBank, because closing the connection may not keep it.
  const QString bank = ADOCn1.path();
  QList<Dataset*> wereOpen;
  // Only direct children that were active on ADOCn1 are remembered; if the reconnect fails they
  // stay closed and the method returns false.
  for (Dataset* handle : findChildren<Dataset*>(Qt::FindDirectChildrenOnly))
    if (handle->active() && handle->database() == &ADOCn1) wereOpen.append(handle);
  CloseBank();
  DataModuleCreate(AppState::programDir, bank, {});
  if (!connected_) return false;
  for (Dataset* handle : wereOpen) handle->open();
  return true;
}

void Bank::CloseBank() {
  for (Dataset* handle : findChildren<Dataset*>()) handle->close();
  ADOCn1.close();
  ADOCn2.close();
}

bool Bank::LocateToday() { return LocateDay(AppClock::today()); }

bool Bank::LocateDay(const QDate& day) {
  // Leaves the log table's cursor on the found row, which the callers then edit.
  Cn1Table_rz.open();
  return Cn1Table_rz.locate(QStringLiteral("A1"), BankDateValue(day));
}

// On a day with no row yet, the new row starts A2 and B1 at 1, and A3 and B2 at 1 only when result
// is 2, and the table is then closed. On an existing row, for example dayFlag 1, previousResult 2
// and result 1, A2 rises by one and B2 falls by one.
void Bank::RecordDayAnswer(int dayFlag, int result, int previousResult) {
  Dataset& log = Cn1Table_rz;
  if (!LocateToday()) {
    log.append();
    log.setField(QStringLiteral("A1"), BankDateValue(AppClock::today()));
    log.setField(QStringLiteral("A2"), 1);
    log.setField(QStringLiteral("B1"), 1);
    if (result == 2) {
      log.setField(QStringLiteral("A3"), 1);
      log.setField(QStringLiteral("B2"), 1);
    }
    log.post();
    log.close();
    return;
  }
  log.edit();
  log.setField(QStringLiteral("A2"), log.integer(QStringLiteral("A2")) + 1);
  if (result == 2) log.setField(QStringLiteral("A3"), log.integer(QStringLiteral("A3")) + 1);
  if (dayFlag == 2) {
    log.setField(QStringLiteral("B1"), log.integer(QStringLiteral("B1")) + 1);
    if (result == 2) log.setField(QStringLiteral("B2"), log.integer(QStringLiteral("B2")) + 1);
  } else if (previousResult == 1 && result == 2) {
    log.setField(QStringLiteral("B2"), log.integer(QStringLiteral("B2")) + 1);
  } else if (previousResult == 2 && result == 1) {
    log.setField(QStringLiteral("B2"), log.integer(QStringLiteral("B2")) - 1);
  }
  log.post();
}

void Bank::AddToChapterRow(int firstFlag, int result) {
  Dataset& chapters = Cn1Table_kmmc;
  chapters.edit();
  // C4 grows only when firstFlag is 2, D1 on every answer, D2 only when result is 2.
  if (firstFlag == 2) chapters.setField(QStringLiteral("C4"), chapters.integer(QStringLiteral("C4")) + 1);
  chapters.setField(QStringLiteral("D1"), chapters.integer(QStringLiteral("D1")) + 1);
  if (result == 2) chapters.setField(QStringLiteral("D2"), chapters.integer(QStringLiteral("D2")) + 1);
  chapters.post();
}

void Bank::RecordChapterAnswer(const QString& chapterCode, int firstFlag, int result) {
  Cn1Table_kmmc.open();
  // Each prefix of the code, from the whole code down to one character, updates the row it finds;
  // "0102" updates any of the rows "0102", "010", "01" and "0" that exist.
  for (qsizetype n = chapterCode.size(); n >= 1; --n) {
    if (Cn1Table_kmmc.locate(QStringLiteral("C1"), chapterCode.left(n))) AddToChapterRow(firstFlag, result);
  }
}

void Bank::RunPointUpdate(const QString& table, const QString& keyColumn, const QString& counter,
                          const QStringList& ids) {
  // Each id is bound; the statement text depends only on how many there are.
  const QString marks = QStringLiteral("?,").repeated(ids.size()).chopped(1);
  SqlArgs args;
  for (const QString& id : ids) args.positional.append(id);
  ADOQuery3.setSql(QStringLiteral("update %1 set %2=%2+1 where %3 in (%4)").arg(table, counter, keyColumn, marks));
  ADOCn1.exec(ADOQuery3.sql(), args);
}

void Bank::RecordPointAnswer(const PointIdLists& ids, int firstFlag, int result) {
  // An empty point list writes nothing; lists built by FromPoints then have no regulations or
  // groups either.
  if (ids.points.isEmpty()) return;
  // Every answer increments q2, with q1 added when firstFlag is 2 and q4 when result is 2; each
  // counter runs three updates, so one answer runs three to nine statements.
  QStringList counters = {QStringLiteral("q2")};
  if (firstFlag == 2) counters.append(QStringLiteral("q1"));
  if (result == 2) counters.append(QStringLiteral("q4"));
  for (const QString& counter : counters) {
    RunPointUpdate(QStringLiteral("tab_rule"), QStringLiteral("ftid"), counter, ids.points);
    RunPointUpdate(QStringLiteral("tab_fgmc"), QStringLiteral("id"), counter, ids.regulations);
    // "in" matches a row once, so duplicate regulation or group ids add only one to that row.
    RunPointUpdate(QStringLiteral("tab_fgmc"), QStringLiteral("id"), counter, ids.groups);
  }
}

// Every session counts, also one without a judged answer (its day's row is made) and
// one that ran past midnight (each day gets the part spent on it).
void Bank::RecordStudyTime(const QString& elapsed) {
  auto days = StudyTimeByDay(AppClock::now(), ParseStudyTime(elapsed));
  if (days.isEmpty()) days.append({AppClock::today(), 0});  // a moment's session still closes the day's time
  // A session split over two days is written whole or not at all.
  DatasetTransaction write(ADOCn1, {&Cn1Table_rz});
  for (const auto& [day, seconds] : days) {
    Dataset& log = Cn1Table_rz;
    const bool found = LocateDay(day);
    if (!found && seconds == 0) continue;
    if (!found) {
      log.append();
      log.setField(QStringLiteral("A1"), BankDateValue(day));
      for (const char* counter : {"A2", "A3", "B1", "B2"}) log.setField(QString::fromLatin1(counter), 0);
    } else {
      log.edit();
    }
    // A4 is recomputed from the row's own A2 and A3, and D1 is parsed, increased by this day's
    // seconds and formatted again.
    log.setField(QStringLiteral("A4"), FormatScore(log.integer(QStringLiteral("A2")), log.integer(QStringLiteral("A3"))));
    log.setField(QStringLiteral("D1"), FormatStudyTime(ParseStudyTime(log.text(QStringLiteral("D1"))) + seconds));
    log.post();
  }
  write.commit();
  // Runs after the commit, so a failed score refresh does not undo the recorded time.
  RefreshChapterScores();
}

void Bank::RefreshChapterScores() {
  Dataset& chapters = Cn1Table_kmmc;
  chapters.open();
  // One commit for the whole pass; rows written before a failure stay written.
  const bool ownTransaction = !ADOCn1.inTransaction();
  if (ownTransaction) ADOCn1.begin();
  try {
    for (chapters.first(); !chapters.eof(); chapters.next()) {
      const QString score =
          FormatScore(chapters.integer(QStringLiteral("D1")), chapters.integer(QStringLiteral("D2")));
      // Rows whose stored score already matches are skipped, so only changed rows are written.
      if (chapters.field(QStringLiteral("C6")).toString() == score) continue;
      chapters.setField(QStringLiteral("C6"), score);
      chapters.post();
    }
  } catch (...) {
    // Rows written before the exception are committed before it is thrown on.
    if (ownTransaction) ADOCn1.commit();
    throw;
  }
  if (ownTransaction) ADOCn1.commit();
}

void Bank::noteChapterHint() {
  // With no current row the previous hint and guidance state stay as they were.
  if (Cn1Table_kmmc.recNo() == 0) return;
  AppState::chapterHint = Cn1Table_kmmc.text(QStringLiteral("C1_1"));
  Q_EMIT chapterGuidanceAvailable(chapterHasGuidance());
}

bool Bank::chapterHasGuidance() const {
  // False when there is no current row or the row's jx field holds no bytes.
  return Cn1Table_kmmc.recNo() > 0 && !Cn1Table_kmmc.field(QStringLiteral("jx")).toByteArray().isEmpty();
}
