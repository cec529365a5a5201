#include "practice/practice_sets.h"

#include "practice/practice_screen.h"
#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "store/sql_database.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_cursor.h"

namespace {

// The columns every practice set reads, up to its condition.
const char* const kPracticeQuestions =
    "select a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,e3,e4,f1,xx,csbs,ecount from tab_answ "
    "where ";

// The hint board shows the chapter's hint; a set across chapters has its own, and the
// chapter's is back afterwards.
class HintOverride {
 public:
  explicit HintOverride(const QString& hint) : active_(!hint.isEmpty()), kept_(AppState::chapterHint) {
    if (active_) AppState::chapterHint = hint;
  }
  ~HintOverride() {
    if (active_) AppState::chapterHint = kept_;
  }

 private:
  bool active_;
  QString kept_;
};

}  // namespace

PracticeRun ShowPracticeSet(Bank& dm, QWidget* parent, const QString& statement, const QString& hint) {
  AppState::practiceSql = statement;
  const HintOverride hintBoard(hint);
  SetBusyCursor(true);
  bool opened = false;
  try {
    PracticeScreen practice(dm, parent);
    practice.setWindowTitle(QString());
    if (!practice.OpenPracticeSet()) {
      SetBusyCursor(false);
      return PracticeRun::Empty;
    }
    // The practice screen covers the browser; hiding a modal window would end it.
    opened = true;
    SetBusyCursor(false);
    ModalResponder::exec(&practice, {QStringLiteral("screen"), QStringLiteral("练习"), AppState::practiceSql, {}});
  } catch (const std::exception& failure) {
    ReportBankFailure(opened ? BankLead::kStepNotDone : BankLead::kPracticeNotStarted, failure);
  }
  return opened ? PracticeRun::Practised : PracticeRun::NotStarted;
}

QString PracticeSetSelect() { return QString::fromLatin1(kPracticeQuestions); }

QString QuestionListStatement(const QStringList& ids, const QString& first) {
  return PracticeSetSelect() +
         QStringLiteral("a1 in %1 order by (a1 = %2) desc, a10, xx, a1").arg(SqlInList(ids), QuoteSqlText(first));
}
