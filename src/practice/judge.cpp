/*
 * Turns an answer page's state into answer text and grades an answer against its key. It then
 * writes a practice answer to the question row, the day, chapter and point counters, and the
 * review schedule, all inside one transaction. RecordPracticeAnswer relies on
 * OpenPracticeQuestions having cleared every e2_1 first, so e2_1 holds only answers given in the
 * current run. VoidQuestion and RestoreQuestion move a question's last answer into and out of
 * tab_zf while setting and clearing f1. AnswerPanelOf builds the words shown after an answer.
 */
#include "practice/judge.h"

#include "practice/review_schedule.h"
#include "store/codes.h"
#include "store/dataset.h"
#include "toolkit/clock.h"

namespace {

// Index 0 gives "A" and index 5 gives "F".
QString Letter(int i) { return QString(QChar('A' + i)); }

// Collects the letters of options that are both visible and pressed, for at most six options.
// Pressed 0, 2 and 3, all visible, give "ACD", or "A" with firstOnly. QVector::value returns false
// past the vector's end.
QString PressedLetters(const AnswerPageState& state, int optionCount, bool firstOnly) {
  QString letters;
  for (int i = 0; i < std::min(optionCount, 6); ++i) {
    if (!state.visible.value(i) || !state.pressed.value(i)) continue;
    letters += Letter(i);
    if (firstOnly) break;
  }
  return letters;
}

// The words the learner chose on the page, where its stored codes are no words.
QString AnswerAsWord(int page, const QString& code) {
  const QString upper = code.toUpper();
  if (page == kPageTrueFalse && upper == QLatin1String("A")) return QStringLiteral("对");
  if (page == kPageTrueFalse && upper == QLatin1String("B")) return QStringLiteral("错");
  if (page == kPageSubjective && code == QLatin1String("1")) return QStringLiteral("会");
  if (page == kPageSubjective && code == QLatin1String("0")) return QStringLiteral("不会");
  return code;
}

}  // namespace

// The single-choice page reports only its first pressed letter. Fill-in text is trimmed. 判断 maps 1
// to A and 2 to B, and any other value to empty. A negative subjective value gives empty,
// otherwise its number.
QString AnswerTextOf(int page, const AnswerPageState& state, int optionCount) {
  switch (page) {
    case kPageSingle:
      return PressedLetters(state, optionCount, true);
    case kPageMultiple:
    case kPageIndefinite:
      return PressedLetters(state, optionCount, false);
    case kPageFillIn:
      return state.fillIn.trimmed();
    case kPageTrueFalse:
      return state.trueFalse == 1 ? QStringLiteral("A") : state.trueFalse == 2 ? QStringLiteral("B") : QString();
    case kPageSubjective:
      return state.subjective < 0 ? QString() : QString::number(state.subjective);
    default:
      return {};
  }
}

// Every flag is 1 or 2. dayFlag is 1 when the last answer day is today. result and previousResult
// are 1 when they agree with the key. firstFlag is 2 when there was no earlier answer.
AnswerFlags FlagsOf(const QDate& lastAnswerDay, const QString& lastAnswer, const QString& key, const QString& answer,
                    const QDate& today) {
  AnswerFlags flags;
  flags.dayFlag = lastAnswerDay.isValid() && lastAnswerDay == today ? 1 : 2;
  flags.result = AnswersAgree(answer, key) ? 1 : 2;
  flags.previousResult = AnswersAgree(lastAnswer, key) ? 1 : 2;
  flags.firstFlag = lastAnswer.isEmpty() ? 2 : 1;
  return flags;
}

// A first answer sets 0 if right and -3 if wrong. After that, a wrong answer subtracts 1 and a
// right one adds 1 only while the score is below 0. For example, -3 then wrong gives -4, then
// right gives -3.
int NextErrorScore(int errorScore, bool firstAnswer, bool right) {
  if (firstAnswer) return right ? 0 : -3;
  if (!right) return errorScore - 1;
  return errorScore < 0 ? errorScore + 1 : errorScore;
}

// Stops at the first empty slot, so points after a gap are dropped: {"p1", "", "p3"} gives {"p1"}.
QStringList PointsOf(const QStringList& slots) {
  QStringList points;
  for (const QString& slot : slots) {
    if (slot.isEmpty()) break;
    points.append(slot);
  }
  return points;
}

void RecordAnswerCounters(Bank& dm, const AnswerFlags& flags, const QString& chapterCode, const QStringList& points) {
  dm.RecordDayAnswer(flags.dayFlag, flags.result, flags.previousResult);
  dm.RecordChapterAnswer(chapterCode, flags.firstFlag, flags.result);
  // Point counters are written only when the question has at least one point.
  if (!points.isEmpty()) dm.RecordPointAnswer(PointIdLists::FromPoints(points), flags.firstFlag, flags.result);
}

namespace {

// Reads fields k3 to k12 in order, giving ten slots.
QStringList PointSlotsOf(const Dataset& set) {
  QStringList slots;
  for (int k = 3; k <= 12; ++k) slots.append(set.text(QStringLiteral("k%1").arg(k)));
  return slots;
}

// The first plan row's exam date; invalid when there is none.
QDate PlannedExamDate(Database& bank) {
  return BankDate(bank.scalar(QStringLiteral("select ExamDate from tab_plan")));
}

// No stored row gives nullopt, which RecordReviewAnswer treats as a question that is not
// scheduled.
std::optional<ReviewState> StoredReview(Database& bank, const QString& questionId) {
  const QueryResult rows = bank.select(
      QStringLiteral("select DueDate, Interval, Lapses, Reps, LastDate from tab_review where A1=?"), {questionId});
  if (rows.rows.isEmpty()) return std::nullopt;
  const QVariantList& row = rows.rows.first();
  return ReviewState{BankDate(row.at(0)), row.at(1).toInt(), row.at(2).toInt(), row.at(3).toInt(), BankDate(row.at(4))};
}

}  // namespace

void RecordReviewAnswer(Bank& dm, const QString& questionId, bool right) {
  Database& bank = dm.ADOCn1;
  const std::optional<ReviewState> current = StoredReview(bank, questionId);
  // A right answer to an unscheduled question writes nothing. Only a wrong answer starts a
  // schedule row.
  if (!current && right) return;
  const QDate today = AppClock::today();
  const ReviewState next = NextReview(current, right, today, PlannedExamDate(bank));
  // A1 is unique, so a replace is the row's update or its first insert.
  bank.exec(QStringLiteral("insert or replace into tab_review (A1, DueDate, Interval, Lapses, Reps, LastDate) "
                           "values (?, ?, ?, ?, ?, ?)"),
            {questionId, BankDateValue(next.due), next.interval, next.lapses, next.reps, BankDateValue(next.last)});
}

// Clears the dataset's filter and every pending e2_1, then opens the statement and returns whether
// it found any question.
bool OpenPracticeQuestions(Bank& dm, Dataset& set, const QString& statement) {
  set.setFiltered(false);
  set.setFilter({});
  // Only rows holding an answer are written (an index holds just those), so the
  // clear costs what it clears, not the bank.
  dm.ADOCn1.exec(QStringLiteral("Update tab_answ set E2_1= '' where E2_1 is null or E2_1 <> ''"));
  set.setSql(statement);
  set.open();
  return !set.isEmpty();
}

JudgeResult RecordPracticeAnswer(Bank& dm, Dataset& set, int position, const QString& answer) {
  // position is a 1-based record number; 0 or below means no question.
  if (position <= 0) return JudgeResult::NoQuestion;
  set.setRecNo(position);
  if (answer.isEmpty()) {
    // Nothing on the page and nothing pending: nothing to write.
    if (set.text(QStringLiteral("e2_1")).isEmpty()) return JudgeResult::NoAnswer;
    set.setField(QStringLiteral("e2_1"), QString());
    set.post();
    return JudgeResult::NoAnswer;
  }
  // The same answer as the pending e2_1 counts nothing again. Only the stored answer and date are
  // rewritten, and the result is Unchanged.
  const bool changed = answer != set.text(QStringLiteral("e2_1"));
  // The question row, the day log and every counter: all of the answer or none of it.
  DatasetTransaction write(dm.ADOCn1, {&set, &dm.Cn1Table_rz, &dm.Cn1Table_kmmc});
  if (changed) {
    const QString key = set.text(QStringLiteral("a2"));
    const QString lastAnswer = set.text(QStringLiteral("e2"));
    const AnswerFlags flags =
        FlagsOf(BankDate(set.field(QStringLiteral("e1"))), lastAnswer, key, answer, AppClock::today());
    set.edit();
    // firstFlag 2 means no earlier e2, so this is graded as the first answer.
    set.setField(QStringLiteral("e4"), NextErrorScore(int(set.integer(QStringLiteral("e4"))), flags.firstFlag == 2,
                                                      flags.result == 1));
    set.setField(QStringLiteral("e3"), set.integer(QStringLiteral("e3")) + 1);
    RecordAnswerCounters(dm, flags, set.text(QStringLiteral("a10")), PointsOf(PointSlotsOf(set)));
    RecordReviewAnswer(dm, set.text(QStringLiteral("a1")), flags.result == 1);
  }
  // Written for changed and unchanged answers alike: e2_1 and e2 receive the answer, and e1
  // receives today.
  set.setField(QStringLiteral("e2_1"), answer);
  set.setField(QStringLiteral("e2"), answer);
  set.setField(QStringLiteral("e1"), BankDateValue(AppClock::today()));
  set.post();
  write.commit();
  return changed ? JudgeResult::Recorded : JudgeResult::Unchanged;
}

void VoidQuestion(Bank& dm, Dataset& question) {
  const QString id = question.text(QStringLiteral("a1"));
  const QVariant lastAnswer = question.field(QStringLiteral("e2"));
  DatasetTransaction transaction(dm.ADOCn1, {&question});
  // An answer already reading "zero" is not kept aside, so voiding twice leaves the real answer in
  // tab_zf. The delete first keeps one kept row per question.
  if (lastAnswer.toString() != QLatin1String("zero")) {
    dm.ADOCn1.exec(QStringLiteral("delete from tab_zf where A1=?"), {id});
    dm.ADOCn1.exec(QStringLiteral("insert into tab_zf (A1, E2) values (?, ?)"), {id, lastAnswer});
  }
  question.setField(QStringLiteral("f1"), 1);
  question.setField(QStringLiteral("e2"), QStringLiteral("zero"));
  question.post();
  transaction.commit();
}

// Clears f1 and puts back the kept answer, then removes it from tab_zf. With nothing kept, e2
// stays as it is unless the branch below applies.
void RestoreQuestion(Bank& dm, Dataset& question) {
  const QString id = question.text(QStringLiteral("a1"));
  DatasetTransaction transaction(dm.ADOCn1, {&question});
  const QueryResult kept = dm.ADOCn1.select(QStringLiteral("select E2 from tab_zf where A1=?"), {id});
  question.setField(QStringLiteral("f1"), 0);
  if (!kept.rows.isEmpty()) {
    question.setField(QStringLiteral("e2"), kept.rows.first().first());
    dm.ADOCn1.exec(QStringLiteral("delete from tab_zf where A1=?"), {id});
  } else if (question.text(QStringLiteral("e2")) == QLatin1String("zero") && question.integer(QStringLiteral("e3")) <= 0) {
    // Voided before answers were kept aside, and never answered.
    question.setField(QStringLiteral("e2"), QString());
  }
  question.post();
  transaction.commit();
}

// Both answers are shown in words for 判断 and 主观. right uses AnswersAgree, the same test FlagsOf
// applies.
AnswerPanel AnswerPanelOf(int page, const QString& answer, const QString& key) {
  AnswerPanel panel;
  panel.yourAnswer = AnswerAsWord(page, answer);
  panel.key = AnswerAsWord(page, key);
  panel.right = AnswersAgree(answer, key);
  panel.verdict = panel.right ? QStringLiteral("恭喜你，做对了！")
                                                : QStringLiteral("很遗憾，做错了，请继续努力！");
  return panel;
}
