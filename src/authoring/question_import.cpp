#include "authoring/question_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include "store/codes.h"
#include "store/schema.h"
#include "store/sql_database.h"
#include "toolkit/rtf_codec.h"

namespace {

const QString kReady = QStringLiteral("可导入");
const QString kLimitMessage = QStringLiteral("最多只能录入9999道题！");
// What may stand between answer letters and between article ids.
const QRegularExpression kListSeparators(QStringLiteral("[\\s,，、;；]+"));

// ---------------------------------------------------------------------------
// Checking rows against the bank

QString PlainKey(const QString& text) { return text.simplified(); }

// The options belong to the stem, one per line under it, as in the delivered bank.
QString StemWithOptions(const QString& stem, const QStringList& options, int count) {
  QString text = stem.trimmed();
  for (int i = 0; i < count; ++i) text += QLatin1Char('\n') + QChar(u'A' + i) + QStringLiteral("．") + options[i].trimmed();
  return text;
}

QByteArray LinesAsRtf(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\r', u'\n');
  lines.replace(u'\n', QChar(QChar::LineSeparator));
  return PlainTextToRtf(lines);
}

struct BankFacts {
  QHash<QString, int> typeByName;  // names and code texts
  QSet<int> subjectiveTypes;
  QSet<QString> chapters;
  QHash<QString, QString> articles;  // upper-case id → id as stored
  QHash<QString, QSet<QString>> stemsByChapter;
};

void LoadTypes(Database& db, int paperNo, BankFacts& facts) {
  const QString table = TypeTableName(paperNo == 0 ? 1 : paperNo);
  if (!db.tableExists(table)) return;
  for (const QVariantList& row : db.select(QStringLiteral("select a1, b1 from %1").arg(QuoteSqlIdentifier(table))).rows) {
    const int code = row[0].toInt();
    const QString name = row[1].toString().trimmed();
    facts.typeByName.insert(name, code);
    facts.typeByName.insert(QString::number(code), code);
    if (IsSubjectiveTypeName(name) || AnswerPageOfType(code) == kPageSubjective) facts.subjectiveTypes.insert(code);
  }
}

BankFacts LoadBankFacts(Database& db, int paperNo) {
  BankFacts facts;
  LoadTypes(db, paperNo, facts);
  for (const QVariantList& row : db.select(QStringLiteral("select C1 from tab_kmmc")).rows) {
    const QString code = row[0].toString().trimmed();
    if (code != QLatin1String("xx")) facts.chapters.insert(code);
  }
  for (const QVariantList& row : db.select(QStringLiteral("select ftid from tab_rule")).rows) {
    const QString id = row[0].toString().trimmed();
    facts.articles.insert(id.toUpper(), id);
  }
  return facts;
}

const QSet<QString>& StemsOfChapter(Database& db, BankFacts& facts, const QString& chapter) {
  auto found = facts.stemsByChapter.find(chapter);
  if (found != facts.stemsByChapter.end()) return *found;
  QSet<QString> stems;
  for (const QVariantList& row :
       db.select(QStringLiteral("select b.a15 from tab_answ a, tab_exer b where a.a1=b.a1 and a.a10=?"), {chapter}).rows)
    stems.insert(PlainKey(RtfToPlainText(row[0].toByteArray())));
  return *facts.stemsByChapter.insert(chapter, stems);
}

// A code typed as a number into a spreadsheet loses its leading zero.
QString ChapterCode(const QString& cell) {
  const QString code = cell.trimmed();
  static const QRegularExpression digits(QStringLiteral("^\\d+$"));
  return code.size() % 2 == 1 && digits.match(code).hasMatch() ? QLatin1Char('0') + code : code;
}

// Options given, counted to the last filled one; -1 when one is left out before it.
int OptionCount(const QStringList& options) {
  int count = 0;
  for (int i = 0; i < options.size(); ++i)
    if (!options[i].trimmed().isEmpty()) count = i + 1;
  for (int i = 0; i < count; ++i)
    if (options[i].trimmed().isEmpty()) return -1;
  return count;
}

QString TrueFalseKey(const QString& answer) {
  static const QHash<QString, QString> words = {
      {QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("对"), QStringLiteral("A")},
      {QStringLiteral("正确"), QStringLiteral("A")}, {QStringLiteral("√"), QStringLiteral("A")},
      {QStringLiteral("B"), QStringLiteral("B")}, {QStringLiteral("错"), QStringLiteral("B")},
      {QStringLiteral("错误"), QStringLiteral("B")}, {QStringLiteral("×"), QStringLiteral("B")}};
  return words.value(answer);
}

// Option letters in option order, each once; empty when the answer is not letters
// of the options there are.
QString ChoiceKey(const QString& answer, int optionCount) {
  QString letters = answer;
  letters.remove(kListSeparators);
  QString key;
  for (int i = 0; i < optionCount; ++i)
    if (letters.contains(QChar(u'A' + i))) key += QChar(u'A' + i);
  for (const QChar c : letters)
    if (c.unicode() < u'A' || c.unicode() >= u'A' + optionCount) return {};
  return key;
}

struct Checked {
  QString fault;  // empty when the row is fine
  NewQuestion question;
  int optionCount = 0;
};

class RowChecker {
 public:
  RowChecker(Database& db, int paperNo) : db_(db), facts_(LoadBankFacts(db, paperNo)) {}

  Checked check(const ImportRow& row) const {
    Checked result;
    result.fault = fault(row, result);
    return result;
  }

  // The stem as stored, in the plain form compared for duplicates.
  static QString stemKey(const NewQuestion& question) { return PlainKey(RtfToPlainText(question.stem)); }
  bool inBank(const NewQuestion& question, const QString& key) {
    return StemsOfChapter(db_, facts_, question.chapter).contains(key);
  }

 private:
  QString fault(const ImportRow& row, Checked& out) const {
    if (row.stem.trimmed().isEmpty()) return QStringLiteral("题干为空");
    const QString tooLong = overlongColumn(row);
    if (!tooLong.isEmpty()) return tooLong + QStringLiteral("过长");
    const auto type = facts_.typeByName.constFind(row.type.trimmed());
    if (type == facts_.typeByName.cend()) return QStringLiteral("题型不存在");
    const QString chapter = ChapterCode(row.chapter);
    if (!facts_.chapters.contains(chapter)) return QStringLiteral("章节代码不存在");
    if (chapter.size() == 2) return QStringLiteral("章节代码不是具体章节");
    const QString keyFault = answerFault(*type, row, out);
    if (!keyFault.isEmpty()) return keyFault;
    const QString pointFault = pointsFault(row.points, out.question.pointIds);
    if (!pointFault.isEmpty()) return pointFault;
    out.question.chapter = chapter;
    out.question.typeCode = *type;
    out.question.options = QString::number(out.optionCount);
    out.question.stem = LinesAsRtf(StemWithOptions(row.stem, row.options, optionsShown(*type, row)));
    if (!row.analysis.trimmed().isEmpty()) out.question.analysis = LinesAsRtf(row.analysis.trimmed());
    return {};
  }

  // The first column, in the template's order, whose cell is longer than a cell may be.
  static QString overlongColumn(const ImportRow& row) {
    QStringList cells = {row.type, row.chapter, row.stem};
    for (int i = 0; i < kImportOptionCount; ++i) cells.append(row.options.value(i));
    cells << row.answer << row.analysis << row.points;
    const QStringList names = ImportColumnNames();
    for (int i = 0; i < cells.size(); ++i)
      if (cells[i].size() > kImportCellLimit) return names.value(i);
    return {};
  }

  int optionsShown(int type, const ImportRow& row) const {
    return facts_.subjectiveTypes.contains(type) ? 0 : qMax(0, OptionCount(row.options));
  }

  // Subjective types take one option and the key "1", as in question entry.
  QString answerFault(int type, const ImportRow& row, Checked& out) const {
    if (facts_.subjectiveTypes.contains(type)) {
      out.optionCount = 1;
      out.question.answer = QStringLiteral("1");
      return {};
    }
    const int given = OptionCount(row.options);
    if (given < 0) return QStringLiteral("选项不连续");
    const QString answer = row.answer.trimmed().toUpper();
    if (answer.isEmpty()) return QStringLiteral("答案为空");
    const QString mismatch = QStringLiteral("答案与选项不符");
    switch (AnswerPageOfType(type)) {
      case kPageTrueFalse:
        out.optionCount = given == 0 ? 2 : given;
        out.question.answer = TrueFalseKey(answer);
        return out.question.answer.isEmpty() || out.optionCount < 2 ? mismatch : QString();
      case kPageSingle:
      case kPageMultiple:
      case kPageIndefinite: {
        out.optionCount = given;
        out.question.answer = ChoiceKey(answer, given);
        const qsizetype letters = out.question.answer.size();
        const int page = AnswerPageOfType(type);
        const bool fits = letters > 0 && (page != kPageSingle || letters == 1) && (page != kPageMultiple || letters >= 2);
        return fits ? QString() : mismatch;
      }
      default:
        out.optionCount = qMax(1, given);
        out.question.answer = answer.left(100);
        return {};
    }
  }

  QString pointsFault(const QString& cell, QStringList& ids) const {
    QStringList given = cell.split(kListSeparators, Qt::SkipEmptyParts);
    given.removeDuplicates();
    if (given.size() > kImportPointLimit) return QStringLiteral("考点超过%1个").arg(kImportPointLimit);
    for (const QString& id : given) {
      const auto article = facts_.articles.constFind(id.toUpper());
      if (article == facts_.articles.cend()) return QStringLiteral("考点不存在：") + id;
      ids.append(*article);
    }
    return {};
  }

  Database& db_;
  BankFacts facts_;
};

}  // namespace

QByteArray ImportTemplateCsv(Database& db, int paperNo) {
  // The example names a type and a chapter the bank has, so it imports as it stands.
  BankFacts facts;
  LoadTypes(db, paperNo, facts);
  QString type;
  for (auto it = facts.typeByName.cbegin(); it != facts.typeByName.cend(); ++it)
    if (AnswerPageOfType(it.value()) == kPageSingle && it.key() != QString::number(it.value())) type = it.key();
  const QString chapter =
      db.scalar(QStringLiteral("select C1 from tab_kmmc where len(C1)=6 order by C1")).toString().trimmed();
  const QStringList example = {type,
                               chapter,
                               QStringLiteral("从业人员发现直接危及人身安全的紧急情况时，有权（  ）。"),
                               QStringLiteral("停止作业或者在采取可能的应急措施后撤离作业场所"),
                               QStringLiteral("继续作业"),
                               QStringLiteral("等待领导指示"),
                               QStringLiteral("拒绝报告"),
                               QString(),
                               QString(),
                               QStringLiteral("A"),
                               QStringLiteral("见《安全生产法》从业人员的权利。"),
                               QString()};
  auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells)
      quoted.append(QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  return QByteArray("\xEF\xBB\xBF") + (line(ImportColumnNames()) + line(example)).toUtf8();
}

int ImportPlan::readyCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Ready; }));
}

int ImportPlan::faultyCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Faulty; }));
}

int ImportPlan::duplicateCount() const {
  return int(std::count_if(rows.cbegin(), rows.cend(), [](const ImportCandidate& c) { return c.verdict == ImportVerdict::Duplicate; }));
}

QString ImportPlan::summary() const {
  return QStringLiteral("可导入 %1 道，有误 %2 行，重复 %3 行").arg(readyCount()).arg(faultyCount()).arg(duplicateCount());
}

ImportPlan PlanImport(Database& db, int paperNo, const QVector<ImportRow>& rows) {
  RowChecker checker(db, paperNo);
  int number = NextUserQuestionNumber(db);
  QHash<QString, QSet<QString>> inFile;  // stems by chapter
  ImportPlan plan;
  for (const ImportRow& row : rows) {
    ImportCandidate candidate;
    candidate.row = row;
    const Checked checked = checker.check(row);
    candidate.verdictText = checked.fault;
    if (checked.fault.isEmpty()) {
      const QString key = checker.stemKey(checked.question);
      QSet<QString>& seen = inFile[checked.question.chapter];
      if (checker.inBank(checked.question, key)) candidate.verdictText = QStringLiteral("重复：本章节已有此题");
      else if (seen.contains(key)) candidate.verdictText = QStringLiteral("重复：文件中已有此题");
      else if (number > kMaxUserQuestionNumber) candidate.verdictText = kLimitMessage;
      if (candidate.verdictText.isEmpty()) {
        seen.insert(key);
        ++number;
        candidate.verdict = ImportVerdict::Ready;
        candidate.verdictText = kReady;
        candidate.question = checked.question;
        candidate.optionCount = checked.optionCount;
      } else if (candidate.verdictText.startsWith(QStringLiteral("重复"))) {
        candidate.verdict = ImportVerdict::Duplicate;
      }
    }
    plan.rows.append(candidate);
  }
  return plan;
}

int ImportQuestions(Database& db, const ImportPlan& plan) {
  Transaction transaction(db);
  int number = NextUserQuestionNumber(db);
  int stored = 0;
  for (const ImportCandidate& candidate : plan.rows) {
    if (candidate.verdict != ImportVerdict::Ready) continue;
    if (number > kMaxUserQuestionNumber) throw ImportFileError(kLimitMessage);
    const NewQuestion& q = candidate.question;
    InsertNewQuestion(db, UserQuestionId(q.chapter, q.typeCode, candidate.optionCount, number++), q);
    ++stored;
  }
  transaction.commit();
  return stored;
}
