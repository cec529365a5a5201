/*
 * Builds, opens, grades and tidies mock exam papers, each stored as its own tab_exam table and
 * listed by a row in the archive table tab_cj. StartNewPaper is the main path: it appends an
 * archive row with the next sequence and table number, creates the paper table, and draws
 * questions by type and plan group. All of that runs under one transaction, committed only after
 * the last step returns. OpenPaperTable then loads a paper into the shared exam query.
 * GradeAndRecord sums the points of correctly answered questions and writes the score and time
 * back to the archive row. SQL failures become PaperError, except a busy, full or read-only bank,
 * whose error passes through unchanged.
 */
#include "exam/paper_assembly.h"

#include <QRandomGenerator>
#include <numeric>

#include "exam/paper_catalog.h"
#include "shell/services/app_state.h"
#include "store/bank_trouble.h"
#include "store/codes.h"
#include "store/bank.h"
#include "store/schema.h"
#include "toolkit/logging.h"

namespace {

// A bank that is busy, full or read-only is no fault of the paper: the step fails
// with the engine's refusal, which the screens report with what to do about it.
void RethrowPassingTrouble(const SqlError& failure) {
  // For any other trouble this returns normally, so the caller can throw its own PaperError in its
  // place.
  switch (TroubleOf(failure)) {
    case BankTrouble::Busy:
    case BankTrouble::DiskFull:
    case BankTrouble::ReadOnly:
      throw failure;
    default:
      break;
  }
}

}  // namespace

namespace {

const QString kPaperPrefix = QStringLiteral("tab_exam");

// Returns the number after the prefix, so " tab_exam12 " trims to tab_exam12 and gives 12. A name
// IsPaperTableName rejects gives -1, which callers treat as not made by the program.
int PaperTableNumber(const QString& name) {
  const QString trimmed = name.trimmed();
  return IsPaperTableName(trimmed) ? trimmed.mid(kPaperPrefix.size()).toInt() : -1;
}

// The paper functions that splice a table name into SQL text check it here before building the
// statement.
void RequirePaperTableName(const QString& name) {
  if (!IsPaperTableName(name)) throw PaperError(QStringLiteral("无法打开试卷！"));
}

void RefreshArchive(Bank& dm) {
  // Only an archive dataset that is already open is re-read, so screens showing it see added or
  // removed rows; a closed one stays closed.
  if (dm.Cn1Table_cj.active()) dm.Cn1Table_cj.requery();
}

}  // namespace

PaperNumbering NextPaperNumbering(Bank& dm, int paperNo, const QDate& today) {
  PaperNumbering numbering;
  const QueryResult archive = dm.ADOCn1.select(QStringLiteral("select A1, A3_1 from tab_cj order by A3_1 desc"));
  // The sequence is one past the highest A3_1; with an empty archive it keeps PaperNumbering's
  // initial value.
  if (!archive.rows.isEmpty()) numbering.sequence = archive.rows.first().at(1).toInt() + 1;
  int newest = 0;
  // Rows whose table name the program did not make are passed over.
  for (const QVariantList& row : archive.rows) {
    const int number = PaperTableNumber(row.at(0).toString());
    // The first program-made name in descending A3_1 order gives the table number: tab_exam12
    // leads to tab_exam13. With no such row, newest stays 0 and the new table is tab_exam1.
    if (number >= 0) {
      newest = number;
      break;
    }
  }
  numbering.tableName = kPaperPrefix + QString::number(newest + 1);
  // The name joins the date, the paper's title and the sequence in brackets, so sequence 8 ends
  // the name with [8].
  numbering.paperName = today.toString(QStringLiteral("yyyy年MM月dd日")) + PaperTitle(paperNo) + QLatin1Char('[') +
                        QString::number(numbering.sequence) + QLatin1Char(']');
  return numbering;
}

PaperNumbering AppendArchiveRow(Bank& dm, int paperNo, const QDate& today) {
  const PaperNumbering numbering = NextPaperNumbering(dm, paperNo, today);
  Dataset& archive = dm.Cn1Table_cj;
  archive.open();
  // The archive row is posted before the paper table exists; StartNewPaper commits both together.
  archive.append();
  archive.setField(QStringLiteral("A1"), numbering.tableName);
  archive.setField(QStringLiteral("A3"), numbering.paperName);
  archive.setField(QStringLiteral("A3_1"), numbering.sequence);
  archive.setField(QStringLiteral("D1"), BankDateValue(today));
  archive.setField(QStringLiteral("PaperNo"), paperNo);
  archive.post();
  return numbering;
}

void CreatePaperTable(Bank& dm, const PaperNumbering& numbering) {
  RequirePaperTableName(numbering.tableName);
  try {
    // A leftover table of this name goes, with older archive rows naming it; the
    // row just appended stays.
    if (dm.ADOCn1.tableExists(numbering.tableName)) {
      dm.ADOCn1.exec(QStringLiteral("drop table ") + QuoteSqlIdentifier(numbering.tableName));
      dm.ADOCn1.exec(QStringLiteral("delete from tab_cj where A1=? and A3_1<>?"),
                     {numbering.tableName, numbering.sequence});
      RefreshArchive(dm);
    }
    // Any SQL failure, here or in the cleanup above, becomes a single PaperError unless it is one
    // of the passing bank troubles.
    dm.ADOCn1.exec(PaperTableStatement(numbering.tableName));
  } catch (const SqlError& failure) {
    RethrowPassingTrouble(failure);
    throw PaperError(QStringLiteral("建立数据表时发生错误！"));
  }
}

void DropPaper(Bank& dm, const QString& tableName) {
  try {
    // A name the program did not make, or a table that is already gone, is left alone along with
    // its archive row.
    if (!IsPaperTableName(tableName) || !dm.ADOCn1.tableExists(tableName)) return;
    // The shared exam query is closed when its SQL names this table, so it no longer reads a table
    // that is about to be dropped.
    if (dm.Cn1Query_exam.active() && dm.Cn1Query_exam.sql().contains(tableName)) dm.Cn1Query_exam.close();
    // The table and its archive row go together.
    Transaction drop(dm.ADOCn1);
    dm.ADOCn1.exec(QStringLiteral("drop table ") + QuoteSqlIdentifier(tableName));
    // Only the oldest archive row naming the table is removed, chosen by the smallest rowid; any
    // other rows with that name stay.
    dm.ADOCn1.exec(QStringLiteral("delete from tab_cj where rowid = (select min(rowid) from tab_cj where A1=?)"),
                   {tableName});
    drop.commit();
    RefreshArchive(dm);
  } catch (const std::exception&) {
    // Dropping reports nothing to its callers.
  }
}

// Reconciles tables and archive in one transaction. An archive row whose paper table is missing or
// empty loses both the table and the row, and any program-named table that no kept row lists is
// dropped. For example, an archived but empty tab_exam3 and an unarchived tab_exam9 both go.
void TidyPapers(Bank& dm) {
  Database& bank = dm.ADOCn1;
  Transaction transaction(bank);
  QStringList archived;
  for (const QVariantList& row : bank.select(QStringLiteral("select A1 from tab_cj")).rows) {
    const QString table = row.first().toString().trimmed();
    if (!IsPaperTableName(table)) continue;  // not a name the program gives
    const bool whole = bank.tableExists(table) &&
                       bank.scalar(QStringLiteral("select count(*) from ") + QuoteSqlIdentifier(table)).toInt() > 0;
    if (whole) {
      archived.append(table);
      continue;
    }
    if (bank.tableExists(table)) bank.exec(QStringLiteral("drop table ") + QuoteSqlIdentifier(table));
    bank.exec(QStringLiteral("delete from tab_cj where A1=?"), {row.first()});
  }
  // Names are compared without regard to case, so an archive row spelled TAB_EXAM3 still keeps
  // tab_exam3.
  for (const QString& table : bank.tableNames())
    if (IsPaperTableName(table) && !archived.contains(table, Qt::CaseInsensitive))
      bank.exec(QStringLiteral("drop table ") + QuoteSqlIdentifier(table));
  transaction.commit();
}

int TotalPoints(Bank& dm) {
  dm.Cn1Table_tx.open();
  // Sums B2 times B3 over a clone of the type table: types of 10×2 and 5×4 make 40. With no type
  // rows the total is 0.
  auto types = dm.Cn1Table_tx.clone();
  int total = 0;
  for (types->first(); !types->eof(); types->next())
    total += int(types->integer(QStringLiteral("B2")) * types->integer(QStringLiteral("B3")));
  return total;
}

QMap<int, PaperType> PaperTypesOf(Bank& dm, int paperNo) {
  QMap<int, PaperType> types;
  const QueryResult rows = dm.ADOCn1.select(QStringLiteral("select A1, B1, B2, B3 from ") + TypeTableName(paperNo));
  // The first row for each A1 wins; later rows repeating a type code are ignored.
  for (const QVariantList& row : rows.rows)
    if (!types.contains(row.at(0).toInt()))
      types.insert(row.at(0).toInt(), {row.at(1).toString().trimmed(), row.at(2).toInt(), row.at(3).toInt()});
  return types;
}

int TotalPointsOf(Bank& dm, int paperNo) {
  int total = 0;
  // Gives the same sum as TotalPoints, but over the named paper's own type table, as count times
  // points for each type.
  for (const PaperType& type : PaperTypesOf(dm, paperNo)) total += type.count * type.points;
  return total;
}

// Divides by five first, then takes three fifths: 100 gives 60, and 99 gives 19×3 = 57.
int PassMarkOf(int fullMark) { return fullMark / 5 * 3; }

namespace {

QRandomGenerator& DrawRandom() {
  // Seeded once from the global generator and kept for the program's life, so every draw uses one
  // sequence.
  static QRandomGenerator generator(QRandomGenerator::global()->generate());
  return generator;
}

}  // namespace

QVector<qint64> DrawGroup(Bank& dm, int typeCode, int count, const QString& subjectPrefix) {
  // The group's candidates as the draw index holds them; only their row ids are read.
  // Every subset of the group is equally likely to be drawn, so their order (the draw
  // once sorted them by answers given) changes nothing but the cost of a sort.
  const QVector<qint64> candidates =
      dm.ADOCn1.integers(QStringLiteral("select rowid from tab_answ where A13=? and ") +
                             PrefixRangeCondition(QStringLiteral("A10"), subjectPrefix) + QStringLiteral(" and f1<>1"),
                         {typeCode});
  const int k = int(candidates.size());
  // A group with too few candidates takes them all.
  QVector<int> positions(k);
  std::iota(positions.begin(), positions.end(), 0);
  const int drawn = std::min(count, k);
  // A partial Fisher–Yates shuffle: step i swaps a random position from i to k−1 into place i, so
  // the first drawn positions form a uniform sample without repeats. With k = 5 and a count of 3,
  // three distinct candidates come back; with a count of 8, all five do; with k = 0 the loop never
  // runs.
  for (int i = 0; i < drawn; ++i) std::swap(positions[i], positions[i + int(DrawRandom().bounded(k - i))]);
  QVector<qint64> picked;
  picked.reserve(drawn);
  for (int i = 0; i < drawn; ++i) picked.append(candidates[positions[i]]);
  return picked;
}

int CopyDrawnQuestions(Bank& dm, const QString& tableName, const QVector<qint64>& rowIds) {
  if (rowIds.isEmpty()) return 0;
  RequirePaperTableName(tableName);
  SqlArgs args;
  // Each row id is bound to its own placeholder: three ids make "?,?,?" once the trailing comma is
  // chopped.
  for (qint64 id : rowIds) args.positional.append(id);
  // The join with tab_exer supplies JX, so a drawn row with no matching tab_exer row is not
  // copied.
  dm.ADOCn1.exec(QStringLiteral("insert into ") + tableName +
                     QStringLiteral("(a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,e2_1,E3,E4,JX,CSBS,"
                                    "F1) Select a.a1 as a1,a2,a2_1,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12,a10,a13,a14,e1,e2,"
                                    "e2_1,e3,e4,b.jx as jx,a.csbs as csbs,a.f1 as f1  from tab_answ a,tab_exer b where "
                                    "a.a1=b.a1 and a.rowid in (") +
                     QStringLiteral("?,").repeated(rowIds.size()).chopped(1) + QLatin1Char(')'),
                 args);
  // changes() counts the rows this insert added, which can be fewer than rowIds because of that
  // join.
  return dm.ADOCn1.changes();
}

int DrawType(Bank& dm, int paperNo, const QString& tableName, int typeCode) {
  int copied = 0;
  // One type may be drawn from several plan groups of the paper, and each group adds its own count
  // under its own subject prefix.
  for (const DrawPlanGroup& group : DrawPlan()) {
    if (group.paperNo != paperNo || group.typeCode != typeCode) continue;
    copied += CopyDrawnQuestions(dm, tableName, DrawGroup(dm, typeCode, group.count, group.subjectPrefix));
  }
  return copied;
}

void DrawPaper(Bank& dm, int paperNo, const QString& tableName) {
  const QString filter = SubjectFilter(paperNo);
  // An empty subject filter draws nothing and leaves the new table empty; OpenPaperTable later
  // refuses such a paper.
  if (filter.isEmpty()) return;
  try {
    // One candidate anywhere is enough to go on; with none, the learner is told 没有发现题目 instead of
    // getting an empty paper.
    const bool anyCandidate = dm.ADOCn1
                                  .select(QStringLiteral("select 1 from tab_answ where ") + filter +
                                          QStringLiteral(" (f1 <> 1) limit 1"))
                                  .rows.size() > 0;
    if (!anyCandidate) throw PaperError(QStringLiteral("没有发现题目！"));
    dm.OpenTypeTable(AppState::currentPaperNo);
    auto types = dm.Cn1Table_tx.clone();
    Transaction transaction(dm.ADOCn1);
    // Types whose B2 is 0 or less are skipped; each remaining type code is drawn through every
    // matching plan group.
    for (types->first(); !types->eof(); types->next())
      if (types->integer(QStringLiteral("B2")) > 0)
        DrawType(dm, paperNo, tableName, int(types->integer(QStringLiteral("A1"))));
    transaction.commit();
  } catch (const SqlError& failure) {
    RethrowPassingTrouble(failure);
    throw PaperError(QStringLiteral("提取数据时发生错误！"));
  }
}

void OpenPaperTable(Bank& dm, const QString& tableName, bool newPaper) {
  RequirePaperTableName(tableName);
  try {
    // A new paper starts with every answer E2_1 cleared; a paper opened for review keeps its
    // answers.
    if (newPaper) dm.ADOCn1.exec(QStringLiteral("Update ") + tableName + QStringLiteral(" set E2_1= ''"));
    // Ordering by A13 and then A1 keeps the questions of one type together.
    dm.Cn1Query_exam.setSql(QStringLiteral("select * from ") + tableName + QStringLiteral(" order by A13,A1"));
    dm.Cn1Query_exam.open();
  } catch (const SqlError& failure) {
    RethrowPassingTrouble(failure);
    throw PaperError(QStringLiteral("无法打开试卷！"));
  }
  // A paper that opens with no rows is treated as a failure, the same as one that does not open.
  if (dm.Cn1Query_exam.isEmpty()) throw PaperError(QStringLiteral("无法打开试卷！"));
}

double GradeScore(Bank& dm, const QString& tableName, int paperNo) {
  RequirePaperTableName(tableName);
  const QString types = TypeTableName(paperNo);
  return dm.ADOCn1
      .scalar(QStringLiteral("select sum(%2.B3) as ZFS from %1,%2 where %1.A13 = %2.A1 and %1.A2 = %1.E2_1")
                  .arg(tableName, types))
      .toDouble();
}

PaperNumbering StartNewPaper(Bank& dm, int paperNo, const QDate& today,
                             const std::function<void(const QString&)>& stage) {
  // The stage callback is optional; an empty function simply skips the progress texts.
  const auto tell = [&](const QString& text) {
    if (stage) stage(text);
  };
  // The archive row, the new table and the drawn questions reach commit only after DrawPaper
  // returns; a throw from any step skips the commit.
  DatasetTransaction newPaper(dm.ADOCn1, {&dm.Cn1Table_cj});
  const PaperNumbering paper = AppendArchiveRow(dm, paperNo, today);
  tell(QStringLiteral("正在建立数据表..."));
  CreatePaperTable(dm, paper);
  tell(QStringLiteral("正在整理数据..."));
  DrawPaper(dm, paperNo, paper.tableName);
  newPaper.commit();
  qCInfo(lcExam) << "drew paper" << paperNo << "into" << paper.tableName;
  return paper;
}

double GradeAndRecord(Bank& dm, const QString& tableName, int paperNo, const QString& timeUsed) {
  DatasetTransaction grading(dm.ADOCn1, {&dm.Cn1Table_cj, &dm.Cn1Table_rz, &dm.Cn1Table_kmmc});
  const double score = GradeScore(dm, tableName, paperNo);
  // The score goes to A6 and the time used to D2 of the archive row named by the table, and the
  // study time is added before the commit.
  dm.ADOCn1.exec(QStringLiteral("update tab_cj set A6=?, D2=? where A1=?"), {score, timeUsed, tableName});
  dm.RecordStudyTime(timeUsed);
  grading.commit();
  // The open archive is re-read only after the commit, so it shows the new score.
  RefreshArchive(dm);
  return score;
}
