/*
 * Turns spreadsheet rows into new user questions in two passes. PlanImport checks each row with a
 * RowChecker, which loads bank facts once: the type tables per paper, the chapter codes and the
 * article ids, plus each chapter's stems loaded on first use. It also compares each row with the
 * stems of earlier ready rows in the file, and gives every row a verdict. ImportQuestions later
 * numbers the Ready rows from the bank's current largest user number and stores them through
 * InsertNewQuestions inside one transaction. ImportTemplateCsv builds the downloadable template
 * from the same bank facts.
 */
#include "authoring/question_import.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

#include "exam/paper_catalog.h"
#include "store/codes.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "store/sql_database.h"
#include "toolkit/rtf_codec.h"

namespace {

// Verdict text of a ready row. The plan's counts go by verdict, not by this text.
const QString kReady = QStringLiteral("可导入");
// The template's example row begins so: imported as it stands, it is passed over.
const QString kExampleMark = QStringLiteral("【示例，不导入】");
const QString kExampleRow = QStringLiteral("模板示例行，不导入");

// The mark is looked for at the start of the trimmed stem only.
bool IsTemplateExample(const ImportRow& row) { return row.stem.trimmed().startsWith(kExampleMark); }
const QString kLimitMessage = QStringLiteral("最多只能录入9999道题！");
// What may stand between answer letters and between article ids.
const QRegularExpression kListSeparators(QStringLiteral("[\\s,，、;；]+"));

// ---------------------------------------------------------------------------
// Checking rows against the bank

QString PlainKey(const QString& text) { return text.simplified(); }

// The options belong to the stem, one per line under it, as in the delivered bank.
QString StemWithOptions(const QString& stem, const QStringList& options, int count) {
  // Needs at least count options. Example: stem "Q", options x and y, count 2 gives "Q\nA．x\nB．y".
  // A count of 0 gives the trimmed stem alone.
  QString text = stem.trimmed();
  for (int i = 0; i < count; ++i) text += QLatin1Char('\n') + QChar(u'A' + i) + QStringLiteral("．") + options[i].trimmed();
  return text;
}

QByteArray LinesAsRtf(const QString& text) {
  QString lines = text;
  // CRLF is replaced before a lone CR; in the other order "\r\n" would become two line breaks.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\r', u'\n');
  // Every line break reaches PlainTextToRtf as a Unicode line separator.
  lines.replace(u'\n', QChar(QChar::LineSeparator));
  return PlainTextToRtf(lines);
}

// The question types of one paper number's type table.
struct TypeTable {
  // Each type is entered under its name and under its code as text, so a row may give either one:
  // "3" finds code 3.
  QHash<QString, int> codeByName;  // names and code texts
  QSet<int> subjective;
};

struct BankFacts {
  // One type table per paper number, from 1 to the number of paper titles.
  QMap<int, TypeTable> typesByPaper;
  QSet<QString> chapters;
  QSet<QString> parentChapters;  // chapters with chapters under them
  // Lets a row give an article id in any letter case while storing it spelled as the bank has it.
  QHash<QString, QString> articles;  // upper-case id → id as stored
  // Filled lazily by StemsOfChapter, one query per chapter.
  QHash<QString, QSet<QString>> stemsByChapter;
};

TypeTable LoadTypeTable(Database& db, int paperNo) {
  TypeTable types;
  const QString table = TypeTableName(paperNo);
  // A paper without a type table gets an empty table, in which no type name is found.
  if (!db.tableExists(table)) return types;
  for (const QVariantList& row : db.select(QStringLiteral("select a1, b1 from %1").arg(QuoteSqlIdentifier(table))).rows) {
    const int code = row[0].toInt();
    const QString name = row[1].toString().trimmed();
    types.codeByName.insert(name, code);
    types.codeByName.insert(QString::number(code), code);
    // A type is subjective either by its name or by the answer page its code maps to.
    if (IsSubjectiveTypeName(name) || AnswerPageOfType(code) == kPageSubjective) types.subjective.insert(code);
  }
  return types;
}

void LoadTypes(Database& db, BankFacts& facts) {
  for (int paperNo = 1; paperNo <= int(PaperTitles().size()); ++paperNo)
    facts.typesByPaper.insert(paperNo, LoadTypeTable(db, paperNo));
}

// The type tables that hold a chapter's questions: those of the papers its subject
// belongs to, or all of them for a subject no paper draws from.
QList<TypeTable> TypeTablesOfChapter(const BankFacts& facts, const QString& chapter) {
  QList<TypeTable> tables;
  // A paper missing from the map contributes an empty table.
  for (const int paperNo : PapersOfChapter(chapter)) tables.append(facts.typesByPaper.value(paperNo));
  return tables.isEmpty() ? facts.typesByPaper.values() : tables;
}

struct ChapterType {
  int code = 0;
  bool subjective = false;
};

// Tables are searched in order and the first one holding the name decides the code.
std::optional<ChapterType> TypeOfChapter(const BankFacts& facts, const QString& chapter, const QString& typeName) {
  for (const TypeTable& table : TypeTablesOfChapter(facts, chapter)) {
    const auto found = table.codeByName.constFind(typeName);
    if (found != table.codeByName.cend()) return ChapterType{*found, table.subjective.contains(*found)};
  }
  return std::nullopt;
}

BankFacts LoadBankFacts(Database& db) {
  BankFacts facts;
  LoadTypes(db, facts);
  for (const QVariantList& row : db.select(QStringLiteral("select C1 from tab_kmmc")).rows) {
    const QString code = row[0].toString().trimmed();
    // The code "xx" is left out of the chapters.
    if (code != QLatin1String("xx")) facts.chapters.insert(code);
  }
  for (const QString& code : std::as_const(facts.chapters))
    for (qsizetype length = 2; length < code.size(); length += 2) facts.parentChapters.insert(code.left(length));
  for (const QVariantList& row : db.select(QStringLiteral("select ftid from tab_rule")).rows) {
    const QString id = row[0].toString().trimmed();
    facts.articles.insert(id.toUpper(), id);
  }
  return facts;
}

// The first call for a chapter joins its questions to their texts and keeps the plain stem keys.
// Later calls return the cached set. The reference is used at once by inBank.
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
  // Only a digits-only code of odd length gets a leading 0: "10203" becomes "010203", while "0102"
  // and "1a2" stay as they are.
  return code.size() % 2 == 1 && digits.match(code).hasMatch() ? QLatin1Char('0') + code : code;
}

// Options given, counted to the last filled one; -1 when one is left out before it.
int OptionCount(const QStringList& options) {
  // Example: ["a","","c"] gives count 3, then the gap at index 1 returns -1. ["a","b","",""] gives
  // 2, and no options at all gives 0.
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
  // Any other answer gives an empty key. The caller has already trimmed and upper-cased the
  // answer.
  return words.value(answer);
}

// Option letters in option order, each once; empty when the answer is not letters
// of the options there are.
QString ChoiceKey(const QString& answer, int optionCount) {
  // With separators removed, "C,A" becomes the key "AC" and "AA" becomes "A". With 4 options,
  // "A,E" gives an empty key because E lies outside A…D.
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
  // Bank facts are loaded once per checker, that is, once per plan.
  explicit RowChecker(Database& db) : db_(db), facts_(LoadBankFacts(db)) {}

  Checked check(const ImportRow& row) const {
    Checked result;
    // fault fills the result as it goes, so the question is complete only when the fault text is
    // empty.
    result.fault = fault(row, result);
    return result;
  }

  // The stem as stored, in the plain form compared for duplicates.
  static QString stemKey(const NewQuestion& question) { return PlainKey(RtfToPlainText(question.stem)); }
  // Not const because it may fill the stem cache.
  bool inBank(const NewQuestion& question, const QString& key) {
    return StemsOfChapter(db_, facts_, question.chapter).contains(key);
  }

 private:
  // The checks run in a fixed order and only the first failure is reported. The example mark is
  // tested after emptiness and length, so an overlong example row is Faulty rather than Example.
  // The chapter, type and stem are written only once every check has passed.
  QString fault(const ImportRow& row, Checked& out) const {
    if (row.stem.trimmed().isEmpty()) return QStringLiteral("题干为空");
    const QString tooLong = overlongColumn(row);
    if (!tooLong.isEmpty()) return tooLong + QStringLiteral("过长");
    if (IsTemplateExample(row)) return kExampleRow;
    const QString chapter = ChapterCode(row.chapter);
    if (!facts_.chapters.contains(chapter)) return QStringLiteral("章节代码不存在");
    // Counts add up only on the last level: a question under a section or subject
    // would count there and in no chapter of it.
    if (facts_.parentChapters.contains(chapter)) return QStringLiteral("只能导入到最末一级章节");
    const std::optional<ChapterType> type = TypeOfChapter(facts_, chapter, row.type.trimmed());
    if (!type) return QStringLiteral("题型不存在");
    const QString keyFault = answerFault(*type, row, out);
    if (!keyFault.isEmpty()) return keyFault;
    const QString pointFault = pointsFault(row.points, out.question.pointIds);
    if (!pointFault.isEmpty()) return pointFault;
    out.question.chapter = chapter;
    out.question.typeCode = type->code;
    out.question.options = QString::number(out.optionCount);
    // Subjective types put no options under the stem. For the others, answerFault has already
    // refused a gapped option list.
    out.question.stem = LinesAsRtf(StemWithOptions(row.stem, row.options, type->subjective ? 0 : qMax(0, OptionCount(row.options))));
    if (!row.analysis.trimmed().isEmpty()) out.question.analysis = LinesAsRtf(row.analysis.trimmed());
    return {};
  }

  // The first column, in the template's order, whose cell is longer than a cell may be.
  static QString overlongColumn(const ImportRow& row) {
    // The cell order must match ImportColumnNames so that index i names the right column. A
    // missing option reads as empty.
    QStringList cells = {row.type, row.chapter, row.stem};
    for (int i = 0; i < kImportOptionCount; ++i) cells.append(row.options.value(i));
    cells << row.answer << row.analysis << row.points;
    const QStringList names = ImportColumnNames();
    for (int i = 0; i < cells.size(); ++i)
      if (cells[i].size() > kImportCellLimit) return names.value(i);
    return {};
  }

  // Subjective types take one option and the key "1", as in question entry.
  static QString answerFault(const ChapterType& type, const ImportRow& row, Checked& out) {
    // For subjective types the row's answer and options are ignored.
    if (type.subjective) {
      out.optionCount = 1;
      out.question.answer = QStringLiteral("1");
      return {};
    }
    const int given = OptionCount(row.options);
    if (given < 0) return QStringLiteral("选项不连续");
    const QString answer = row.answer.trimmed().toUpper();
    if (answer.isEmpty()) return QStringLiteral("答案为空");
    const QString mismatch = QStringLiteral("答案与选项不符");
    switch (AnswerPageOfType(type.code)) {
      case kPageTrueFalse:
        // True/false with no options given means two options; a single given option makes the
        // answer a mismatch.
        out.optionCount = given == 0 ? 2 : given;
        out.question.answer = TrueFalseKey(answer);
        return out.question.answer.isEmpty() || out.optionCount < 2 ? mismatch : QString();
      case kPageSingle:
      case kPageMultiple:
      case kPageIndefinite: {
        out.optionCount = given;
        out.question.answer = ChoiceKey(answer, given);
        const qsizetype letters = out.question.answer.size();
        const int page = AnswerPageOfType(type.code);
        // Single choice needs exactly one letter, multiple choice at least two, indefinite at
        // least one. For example, a multiple-choice answer "A" is a mismatch.
        const bool fits = letters > 0 && (page != kPageSingle || letters == 1) && (page != kPageMultiple || letters >= 2);
        return fits ? QString() : mismatch;
      }
      default:
        // Other answer pages keep the answer text, cut to 100 characters, with at least one
        // option.
        out.optionCount = qMax(1, given);
        out.question.answer = answer.left(100);
        return {};
    }
  }

  QString pointsFault(const QString& cell, QStringList& ids) const {
    // Duplicate ids are removed before the limit is checked, so a repeated id counts once. The
    // lookup ignores letter case.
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

QByteArray ImportTemplateCsv(Database& db) {
  // The example names a last-level chapter of the bank and a single-choice type its
  // subject has; it is marked as the example, so importing it unchanged adds nothing.
  const BankFacts facts = LoadBankFacts(db);
  // The leaves are chapters below the subjects with none under them. The lowest code after sorting
  // is used, or an empty chapter when there is none.
  QStringList leaves;
  for (const QString& code : facts.chapters)
    if (code.size() > 2 && !facts.parentChapters.contains(code)) leaves.append(code);
  std::sort(leaves.begin(), leaves.end());
  const QString chapter = leaves.value(0);
  QString type;
  // Takes the first single-choice entry, in hash order, whose key is a name rather than its code
  // text; the type stays empty if there is none.
  for (const TypeTable& table : TypeTablesOfChapter(facts, chapter))
    for (auto it = table.codeByName.cbegin(); it != table.codeByName.cend() && type.isEmpty(); ++it)
      if (AnswerPageOfType(it.value()) == kPageSingle && it.key() != QString::number(it.value())) type = it.key();
  const QStringList example = {type,
                               chapter,
                               kExampleMark + QStringLiteral("从业人员发现直接危及人身安全的紧急情况时，有权（  ）。"),
                               QStringLiteral("停止作业或者在采取可能的应急措施后撤离作业场所"),
                               QStringLiteral("继续作业"),
                               QStringLiteral("等待领导指示"),
                               QStringLiteral("拒绝报告"),
                               QString(),
                               QString(),
                               QStringLiteral("A"),
                               QStringLiteral("见《安全生产法》从业人员的权利。"),
                               QString()};
  // Every cell is quoted with its inner quotes doubled, and each line ends in CRLF.
  auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells)
      quoted.append(QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'));
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  // The UTF-8 byte-order mark is put before the text.
  return QByteArray("\xEF\xBB\xBF") + (line(ImportColumnNames()) + line(example)).toUtf8();
}

int ImportPlan::readyCount() const {
  // Example rows are counted by none of the three counts.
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

ImportPlan PlanImport(Database& db, const QVector<ImportRow>& rows) {
  RowChecker checker(db);
  // Numbers are counted as the import will assign them, so rows beyond 9999 are refused in the
  // plan.
  int number = NextUserQuestionNumber(db);
  QHash<QString, QSet<QString>> inFile;  // stems by chapter
  ImportPlan plan;
  for (const ImportRow& row : rows) {
    ImportCandidate candidate;
    candidate.row = row;
    candidate.chapterCode = ChapterCode(row.chapter);
    const Checked checked = checker.check(row);
    candidate.verdictText = checked.fault;
    // A row is Faulty unless it is set otherwise here or below.
    if (checked.fault == kExampleRow) candidate.verdict = ImportVerdict::Example;
    if (checked.fault.isEmpty()) {
      const QString key = checker.stemKey(checked.question);
      // Stems seen in the file are kept per chapter, so the same stem in two chapters is not a
      // duplicate.
      QSet<QString>& seen = inFile[checked.question.chapter];
      // The bank is checked before the file, and the number limit only for rows that are not
      // duplicates. A row over the limit stays Faulty with the limit message.
      if (checker.inBank(checked.question, key)) candidate.verdictText = QStringLiteral("重复：本章节已有此题");
      else if (seen.contains(key)) candidate.verdictText = QStringLiteral("重复：文件中已有此题");
      else if (number > kMaxUserQuestionNumber) candidate.verdictText = kLimitMessage;
      if (candidate.verdictText.isEmpty()) {
        // Only ready rows enter the seen set and use up a number, so a faulty row never makes a
        // later row a duplicate.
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
  const CacheSizeScope bigCache(db, kBulkStepCacheKiB);
  Transaction transaction(db);
  BulkTextAppend newTexts(db);
  // The number is read from the bank again at import time rather than carried over from the plan.
  int number = NextUserQuestionNumber(db);
  QVector<NumberedQuestion> questions;
  for (const ImportCandidate& candidate : plan.rows) {
    if (candidate.verdict != ImportVerdict::Ready) continue;
    // Throws before anything is inserted, so the transaction is never committed.
    if (number > kMaxUserQuestionNumber) throw ImportFileError(kLimitMessage);
    const NewQuestion& q = candidate.question;
    questions.append({UserQuestionId(q.chapter, q.typeCode, candidate.optionCount, number++), q});
  }
  // All rows are stored before the new texts are finished, and both happen before the commit.
  InsertNewQuestions(db, questions);
  newTexts.finish();
  transaction.commit();
  return int(questions.size());
}
