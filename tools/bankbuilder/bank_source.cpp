#include "bank_source.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "bank_writer.h"
#include "exam/paper_catalog.h"
#include "store/codes.h"
#include "toolkit/rtf_codec.h"

namespace {

QJsonObject ReadJsonObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw BankBuildError(QStringLiteral("cannot read %1").arg(path));
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw BankBuildError(QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset));
  return doc.object();
}

QStringList JsonFiles(const QString& dir) {
  QStringList files;
  for (const QString& name : QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
    files.append(dir + QLatin1Char('/') + name);
  return files;
}

bool IsHtml(const QString& text) { return text.contains(QLatin1Char('<')); }

// Inline HTML without block tags may still break lines with "\n".
QString AsHtml(const QString& text) {
  if (!IsHtml(text)) return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  static const QRegularExpression blockTags(QStringLiteral("<(p|br|div)[\\s>/]"), QRegularExpression::CaseInsensitiveOption);
  if (blockTags.match(text).hasMatch()) return text;
  return QString(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The options are part of the stem, one per line under it.
QByteArray StemWithOptions(const QString& stem, const QJsonArray& options) {
  if (options.isEmpty()) return SourceRichText(stem);
  QString html = AsHtml(stem);
  for (int i = 0; i < options.size(); ++i)
    html += QStringLiteral("<br>%1．%2").arg(QChar('A' + i)).arg(AsHtml(options[i].toString()));
  return HtmlToRtf(html);
}

void CheckKey(const QString& where, int type, const QString& key, int optionCount) {
  static const QRegularExpression letters(QStringLiteral("^[A-F]+$"));
  auto fail = [&](const QString& why) { throw BankBuildError(QStringLiteral("%1: key '%2' %3").arg(where, key, why)); };
  const int page = AnswerPageOfType(type);
  if (page == kPageSingle || page == kPageMultiple) {
    if (!letters.match(key).hasMatch()) fail(QStringLiteral("must be option letters"));
    for (int i = 0; i < key.size(); ++i) {
      if (key[i].unicode() - 'A' >= optionCount) fail(QStringLiteral("names an option the question lacks"));
      if (i > 0 && key[i] <= key[i - 1]) fail(QStringLiteral("must list letters once, in order"));
    }
    if (page == kPageSingle && key.size() != 1) fail(QStringLiteral("must be one letter"));
    if (page == kPageMultiple && key.size() < 2) fail(QStringLiteral("must name at least two options"));
  } else if (page == kPageTrueFalse && key != QLatin1String("A") && key != QLatin1String("B")) {
    fail(QStringLiteral("must be A (对) or B (错)"));
  } else if (page == kPageSubjective && key != QLatin1String("1")) {
    fail(QStringLiteral("must be 1"));
  } else if (key.isEmpty()) {
    fail(QStringLiteral("is empty"));
  }
}

class SourceReader {
 public:
  SourceReader(const QString& dir, BankWriter& writer) : dir_(dir), writer_(writer) {}

  void read() {
    const QJsonObject bank = ReadJsonObject(dir_ + QStringLiteral("/bank.json"));
    const bool upgrade = bank.contains(QStringLiteral("upgrade"));
    const QJsonObject identity = bank.value(upgrade ? QStringLiteral("upgrade") : QStringLiteral("product")).toObject();
    writer_.addUpgradeId(identity.value(QStringLiteral("sjbs")).toString(), identity.value(QStringLiteral("cpbs")).toString());
    if (!upgrade) {
      readPlan(bank.value(QStringLiteral("plan")).toObject());
      readTypes(bank.value(QStringLiteral("types")).toObject());
    }
    const QStringList articleFiles = JsonFiles(dir_ + QStringLiteral("/articles"));
    const QStringList questionFiles = JsonFiles(dir_ + QStringLiteral("/questions"));
    // Leaf chapters and regulations may be declared beside their questions and
    // articles; the tree and the catalogue are ordered by code.
    for (const QJsonValue& c : bank.value(QStringLiteral("chapters")).toArray()) declareChapter(c.toObject());
    for (const QString& file : questionFiles) declareChapter(ReadJsonObject(file), /*fromQuestions=*/true);
    for (const QJsonValue& r : bank.value(QStringLiteral("regulations")).toArray()) declareRegulation(r.toObject());
    for (const QString& file : articleFiles) declareRegulation(ReadJsonObject(file), /*fromArticles=*/true);
    writeChapters();
    for (auto it = regulations_.cbegin(); it != regulations_.cend(); ++it) writer_.addRegulation(it.key(), it.value());
    for (const QString& file : articleFiles) readArticles(file);
    for (const QString& file : questionFiles) readQuestions(file);
  }

 private:
  void readPlan(const QJsonObject& p) {
    PlanRow plan;
    plan.planMark = p.value(QStringLiteral("PlanMark")).toInt(plan.planMark);
    plan.planAmount = p.value(QStringLiteral("PlanAmount")).toInt(plan.planAmount);
    plan.planTime = p.value(QStringLiteral("PlanTime")).toInt(plan.planTime);
    plan.examDate = QDate::fromString(p.value(QStringLiteral("ExamDate")).toString(), Qt::ISODate);
    plan.leastMark = p.value(QStringLiteral("LeastMark")).toInt(plan.leastMark);
    plan.examTime = p.value(QStringLiteral("ExamTime")).toInt(plan.examTime);
    writer_.setPlan(plan);
  }

  void readTypes(const QJsonObject& tables) {
    for (int n = 1; n <= 5; ++n) {
      for (const QJsonValue& t : tables.value(QString::number(n)).toArray()) {
        TypeRow row;
        row.code = t[QStringLiteral("code")].toInt();
        row.name = t[QStringLiteral("name")].toString();
        row.count = t[QStringLiteral("count")].toInt();
        row.points = t[QStringLiteral("points")].toInt(1);
        row.minutes = t[QStringLiteral("minutes")].toDouble(1.0);
        writer_.addType(n, row);
        knownTypes_.insert(row.code);
      }
    }
  }

  void declareChapter(const QJsonObject& c, bool fromQuestions = false) {
    const QString code = c.value(fromQuestions ? QStringLiteral("chapter") : QStringLiteral("code")).toString();
    if (fromQuestions && !c.contains(QStringLiteral("name"))) return;  // declared in bank.json
    ChapterRow row;
    row.code = code;
    row.name = c.value(QStringLiteral("name")).toString();
    row.hint = c.value(QStringLiteral("hint")).toString();
    row.chartFlag = c.value(QStringLiteral("chart")).toBool() ? QStringLiteral("0") : QStringLiteral("1");
    const QString guidance = c.value(QStringLiteral("guidance")).toString();
    if (!guidance.isEmpty()) row.guidance = SourceRichText(guidance);
    if (chapters_.contains(code)) throw BankBuildError(QStringLiteral("chapter %1 is declared twice").arg(code));
    chapters_.insert(code, row);
  }

  // Codes sort into tree order (01, 0101, 010101, 010102, 0102 …); "xx" goes last.
  void writeChapters() {
    QStringList codes = chapters_.keys();
    std::stable_sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
      const bool ax = a == QLatin1String("xx"), bx = b == QLatin1String("xx");
      return ax != bx ? bx : a < b;
    });
    for (const QString& code : codes) writer_.addChapter(chapters_.value(code));
  }

  void declareRegulation(const QJsonObject& r, bool fromArticles = false) {
    const QString id = r.value(fromArticles ? QStringLiteral("regulation") : QStringLiteral("id")).toString();
    if (fromArticles && !r.contains(QStringLiteral("name"))) return;
    if (regulations_.contains(id)) throw BankBuildError(QStringLiteral("regulation %1 is declared twice").arg(id));
    regulations_.insert(id, r.value(QStringLiteral("name")).toString());
  }

  void readArticles(const QString& file) {
    const QJsonObject source = ReadJsonObject(file);
    const QString regulation = source.value(QStringLiteral("regulation")).toString();
    int serial = 0;
    for (const QJsonValue& a : source.value(QStringLiteral("articles")).toArray()) {
      ++serial;
      const QString ftid = a[QStringLiteral("ftid")].toString(regulation + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0')));
      writer_.addArticle(ftid, a[QStringLiteral("sn")].toString(), SourceRichText(a[QStringLiteral("text")].toString()));
    }
  }

  void readQuestions(const QString& file) {
    const QJsonObject source = ReadJsonObject(file);
    const QString chapter = source.value(QStringLiteral("chapter")).toString();
    if (!writer_.hasChapter(chapter)) throw BankBuildError(QStringLiteral("%1: no chapter %2").arg(file, chapter));
    int index = 0;
    for (const QJsonValue& q : source.value(QStringLiteral("questions")).toArray()) {
      ++index;
      const QString where = QStringLiteral("%1, item %2").arg(file).arg(index);
      const QJsonObject item = q.toObject();
      if (item.contains(QStringLiteral("parts"))) readComposite(where, chapter, item);
      else addQuestion(where, chapter, item, nextId(chapter, item.value(QStringLiteral("type")).toInt(), false));
    }
  }

  void readComposite(const QString& where, const QString& chapter, const QJsonObject& item) {
    const int type = item.value(QStringLiteral("parts")).toArray().first()[QStringLiteral("type")].toInt();
    const QString key = nextId(chapter, type, true);
    writer_.addSharedStem(key, SourceRichText(item.value(QStringLiteral("shared")).toString()));
    int part = 0;
    for (const QJsonValue& p : item.value(QStringLiteral("parts")).toArray()) {
      ++part;  // once, before the arguments: their order of evaluation is unspecified
      addQuestion(QStringLiteral("%1, part %2").arg(where).arg(part), chapter, p.toObject(),
                  key + QStringLiteral("-%1").arg(part));
    }
  }

  // Chapter (6) + type (2) + serial (8): 16 characters; shared stems use "T" + 7 digits.
  QString nextId(const QString& chapter, int type, bool shared) {
    const int serial = ++serials_[chapter];
    const QString tail = shared ? QStringLiteral("T%1").arg(serial, 7, 10, QLatin1Char('0'))
                                : QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0'));
    return chapter.leftJustified(6, QLatin1Char('0')) + QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0')) + tail;
  }

  void addQuestion(const QString& where, const QString& chapter, const QJsonObject& q, const QString& id) {
    QuestionRow row;
    row.id = id;
    row.chapter = chapter;
    row.type = q.value(QStringLiteral("type")).toInt();
    if (!knownTypes_.isEmpty() && !knownTypes_.contains(row.type))
      throw BankBuildError(QStringLiteral("%1: type %2 is in no type table").arg(where).arg(row.type));
    const QJsonArray options = q.value(QStringLiteral("options")).toArray();
    const int page = AnswerPageOfType(row.type);
    row.optionCount = q.value(QStringLiteral("optionCount")).toInt(page == kPageTrueFalse ? 2 : int(options.size()));
    row.key = q.value(QStringLiteral("key")).toString();
    CheckKey(where, row.type, row.key, row.optionCount);
    row.stem = StemWithOptions(q.value(QStringLiteral("stem")).toString(), options);
    const QString analysis = q.value(QStringLiteral("analysis")).toString();
    if (!analysis.isEmpty()) row.analysis = SourceRichText(analysis);
    for (const QJsonValue& p : q.value(QStringLiteral("points")).toArray()) row.points.append(p.toString());
    row.order = ++order_;
    try {
      writer_.addQuestion(row);
    } catch (const BankBuildError& e) {
      throw BankBuildError(where + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
  }

  QString dir_;
  BankWriter& writer_;
  QMap<QString, ChapterRow> chapters_;
  QMap<QString, QString> regulations_;  // sorted by id: group, sub-heading, regulations
  QSet<int> knownTypes_;
  QHash<QString, int> serials_;
  int order_ = 0;
};

}  // namespace

QByteArray SourceRichText(const QString& text) { return IsHtml(text) ? HtmlToRtf(AsHtml(text)) : PlainTextToRtf(text); }

void BuildBankFromSource(const QString& sourceDir, const QString& outPath, const QByteArray& key) {
  const bool upgrade = ReadJsonObject(sourceDir + QStringLiteral("/bank.json")).contains(QStringLiteral("upgrade"));
  BankWriter writer(outPath, key, upgrade);
  SourceReader(sourceDir, writer).read();
  writer.finish();
}

void BuildSyntheticBank(const QString& outPath, const QByteArray& key, const SyntheticBankSize& size) {
  BankWriter writer(outPath, key, size.upgrade);
  QRandomGenerator random(730418);
  writer.addUpgradeId(size.upgrade ? QStringLiteral("SYN-UP-%1").arg(size.questions) : QStringLiteral("SYN-BASE"),
                      QStringLiteral("QV-SYN"));
  // Every type the mock papers draw, with each paper's types counted as its plan asks.
  const QList<QPair<int, QString>> types = {{11, QStringLiteral("单选题")}, {21, QStringLiteral("多选题")},
                                            {41, QStringLiteral("判断题")}, {61, QStringLiteral("简答")},
                                            {62, QStringLiteral("综合")},   {64, QStringLiteral("计算")},
                                            {65, QStringLiteral("主观")},   {70, QStringLiteral("申论综述")}};
  for (int n = 1; n <= 5 && !size.upgrade; ++n) {
    for (const auto& [code, name] : types) {
      int count = 0;
      for (const DrawPlanGroup& g : DrawPlan())
        if (g.paperNo == n && g.typeCode == code) count += g.count;
      writer.addType(n, {code, name, count, 2, 1.0});
    }
  }
  if (!size.upgrade) writer.setPlan({0, 50, 60, QDate(2027, 6, 20), 60, 9000});

  // Chapters: ten top headings, sections under them, leaf chapters under those.
  QStringList leaves;
  int made = 0;
  const int leavesPerSection = std::max(1, (size.chapters - 10) / 100 - 1);
  const QStringList subjects =
      size.upgrade ? QStringList{QStringLiteral("09")}
                   : QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                 QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
                                 QStringLiteral("10"), QStringLiteral("11")};
  for (int top = 1; top <= subjects.size() && made < size.chapters; ++top) {
    const QString topCode = subjects[top - 1];
    writer.addChapter({topCode, QStringLiteral("科目%1").arg(top), {}, QStringLiteral("1"), {}});
    ++made;
    for (int section = 1; section <= 10 && made < size.chapters; ++section) {
      const QString sectionCode = topCode + QStringLiteral("%1").arg(section, 2, 10, QLatin1Char('0'));
      writer.addChapter({sectionCode, QStringLiteral("第%1节").arg(section), {}, QStringLiteral("1"), {}});
      ++made;
      for (int leaf = 1; leaf <= leavesPerSection && made < size.chapters; ++leaf) {
        const QString code = sectionCode + QStringLiteral("%1").arg(leaf, 2, 10, QLatin1Char('0'));
        writer.addChapter({code, QStringLiteral("章节%1").arg(code), QStringLiteral("提示：%1").arg(code),
                           section == 1 ? QStringLiteral("0") : QStringLiteral("1"), {}});
        leaves.append(code);
        ++made;
      }
    }
  }
  if (leaves.isEmpty()) throw BankBuildError(QStringLiteral("a synthetic bank needs at least 12 chapters"));

  // Regulations of fifty articles under ten groups.
  QStringList articles;
  const QByteArray articleText = PlainTextToRtf(QStringLiteral("生产经营单位应当遵守本条的规定。"));
  for (int i = 0; articles.size() < size.articles; ++i) {
    const QChar group((size.upgrade ? 'K' : 'A') + i % 10);
    if (i < 10) writer.addRegulation(QString(group), QStringLiteral("法规类别%1").arg(group));
    const QString regulation = group + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    writer.addRegulation(regulation, QStringLiteral("法规%1").arg(regulation));
    for (int a = 1; a <= 50 && articles.size() < size.articles; ++a) {
      const QString ftid = regulation + QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0'));
      writer.addArticle(ftid, QStringLiteral("第%1条").arg(a), articleText);
      articles.append(ftid);
    }
  }

  // Numbered stems give the search something to tell apart.
  const QString stem = QStringLiteral("下列关于安全生产的说法，正确的是（　）。（第%1题）\nA．甲\nB．乙\nC．丙\nD．丁");
  const QByteArray analysis = PlainTextToRtf(QStringLiteral("依据相关条款作答。"));
  for (int i = 0; i < size.questions; ++i) {
    const auto& [type, typeName] = types[i % types.size()];
    QuestionRow row;
    row.chapter = leaves[i % leaves.size()];
    row.type = type;
    row.id = row.chapter + QStringLiteral("%1").arg(type, 2, 10, QLatin1Char('0')) +
             QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
    const int page = AnswerPageOfType(type);
    row.key = page == kPageSingle ? QStringLiteral("B")
              : page == kPageMultiple ? QStringLiteral("ACD")
              : page == kPageTrueFalse ? QStringLiteral("A") : QStringLiteral("1");
    row.stem = PlainTextToRtf(stem.arg(i + 1));
    row.analysis = analysis;
    const int pointCount = 1 + int(random.bounded(3));
    for (int p = 0; p < pointCount && !articles.isEmpty(); ++p) {
      const QString point = articles[int(random.bounded(articles.size()))];
      if (!row.points.contains(point)) row.points.append(point);
    }
    row.order = i;
    writer.addQuestion(row);
  }
  writer.finish();
}
