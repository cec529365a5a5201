#include "bank_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "store/codes.h"
#include "store/schema.h"
#include "store/sql_database.h"

BankWriter::BankWriter(const QString& path, const QByteArray& key, bool upgradeOnly)
    : db_(std::make_unique<Database>()), path_(path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  if (!db_->create(path, key, &error)) throw BankBuildError(QStringLiteral("cannot create %1: %2").arg(path, error));
  CreateBankSchema(*db_, upgradeOnly);
  db_->begin();
}

BankWriter::~BankWriter() {
  if (finished_) return;
  db_->close();
  // A half-written bank is worse than none.
  QFile::remove(path_);
  QFile::remove(path_ + QStringLiteral("-wal"));
  QFile::remove(path_ + QStringLiteral("-shm"));
}

Database& BankWriter::database() { return *db_; }

qint64 ChapterOrderKey(const QString& code) {
  // Six places (the longest code) in base 38: 0 for no character, then 0-9, a-z, others.
  constexpr int kPlaces = 6;
  constexpr qint64 kBase = 38;
  static const QString alphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
  qint64 key = 0;
  for (int i = 0; i < kPlaces; ++i) {
    const qsizetype rank = i < code.size() ? alphabet.indexOf(code.at(i).toLower()) : -2;
    key = key * kBase + (rank == -2 ? 0 : rank == -1 ? kBase - 1 : rank + 1);
  }
  if (code.compare(QLatin1String("xx"), Qt::CaseInsensitive) == 0) key = kBase * kBase * kBase * kBase * kBase * kBase;
  return key;
}

void BankWriter::addChapter(const ChapterRow& row) {
  if (chapterRows_.contains(row.code.toLower()))
    throw BankBuildError(QStringLiteral("chapter %1 is listed twice").arg(row.code));
  db_->exec(QStringLiteral("insert into tab_kmmc (bh,C1,C1_1,C2,C3,C4,C6,C7,D1,D2,jx) "
                           "values (?,?,?,?,0,0,'0',?,0,0,?)"),
            {ChapterOrderKey(row.code), row.code, row.hint, row.name, row.chartFlag,
             row.guidance.isEmpty() ? QVariant(QByteArray("")) : QVariant(row.guidance)});
  chapterRows_.insert(row.code.toLower(), 0);
  chapterCodeCase_.insert(row.code.toLower(), row.code);
}

void BankWriter::addRegulation(const QString& id, const QString& name) {
  db_->exec(QStringLiteral("insert into tab_fgmc (bh,id,n,q,q1,q2,q4) values (?,?,?,0,0,0,0)"),
            {++regulationOrder_, id, name});
  regulationCounts_.insert(id, 0);
}

void BankWriter::addArticle(const QString& ftid, const QString& title, const QByteArray& text) {
  if (!regulationCounts_.contains(ftid.left(6)))
    throw BankBuildError(QStringLiteral("article %1 names no regulation %2").arg(ftid, ftid.left(6)));
  db_->exec(QStringLiteral("insert into tab_rule (id,ftid,sn,n,q,q1,q2,q4) values (?,?,?,?,0,0,0,0)"),
            {ftid.left(6), ftid, title, text});
  articleCounts_.insert(ftid.toLower(), 0);
  articleIdCase_.insert(ftid.toLower(), ftid);
}

void BankWriter::addSharedStem(const QString& key, const QByteArray& stem) {
  if (key.size() != 16) throw BankBuildError(QStringLiteral("shared stem key %1 is not 16 characters").arg(key));
  db_->exec(QStringLiteral("insert into tab_title (A1,A15) values (?,?)"), {key, stem});
}

void BankWriter::addQuestion(const QuestionRow& row) {
  if (row.id.isEmpty() || row.id.size() > 20 || row.id.startsWith(QLatin1Char('U'), Qt::CaseInsensitive))
    throw BankBuildError(QStringLiteral("question id '%1' is not allowed").arg(row.id));
  if (row.points.size() > 10) throw BankBuildError(QStringLiteral("question %1 has more than ten points").arg(row.id));
  QVariantList values = {row.id, row.key, row.optionCount};
  for (int k = 0; k < 10; ++k) values.append(k < row.points.size() ? QVariant(row.points[k]) : QVariant());
  values << row.chapter << row.type << row.order;
  db_->exec(QStringLiteral("insert into tab_answ (A1,A2,A2_1,K3,K4,K5,K6,K7,K8,K9,K10,K11,K12,A10,A13,A14,E1,E2,"
                           "E2_1,E3,E4,F1,csbs,xx,ecount) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'',NULL,'','',0,0,0,"
                           "'',?,0)"),
            SqlArgs::List(values));
  db_->exec(QStringLiteral("insert into tab_exer (A1,A15,jx) values (?,?,?)"),
            {row.id, row.stem, row.analysis.isEmpty() ? QVariant() : QVariant(row.analysis)});

  for (qsizetype n = row.chapter.size(); n >= 1; --n) {
    auto it = chapterRows_.find(row.chapter.left(n).toLower());
    if (it != chapterRows_.end()) ++it.value();
  }
  QSet<QString> regulations;
  for (const QString& point : row.points) {
    auto it = articleCounts_.find(point.toLower());
    if (it == articleCounts_.end())
      throw BankBuildError(QStringLiteral("question %1 links unknown article %2").arg(row.id, point));
    ++it.value();
    regulations << point.left(6) << point.left(1);
  }
  for (const QString& id : regulations)
    if (regulationCounts_.contains(id)) ++regulationCounts_[id];
}

void BankWriter::addType(int paperNo, const TypeRow& row) {
  db_->exec(QStringLiteral("insert into %1 (A1,B1,B2,B3,time) values (?,?,?,?,?)")
                .arg(QuoteSqlIdentifier(TypeTableName(paperNo))),
            {row.code, row.name, row.count, row.points, row.minutes});
}

void BankWriter::setPlan(const PlanRow& plan) {
  db_->exec(QStringLiteral("delete from tab_plan"));
  db_->exec(QStringLiteral("insert into tab_plan (PlanMark,PlanAmount,PlanTime,ExamDate,LeastMark,ExamTime) "
                           "values (?,?,?,?,?,?)"),
            {plan.planMark, plan.planAmount, plan.planTime, BankDateValue(plan.examDate), plan.leastMark,
             plan.examTime});
}

void BankWriter::addUpgradeId(const QString& sjbs, const QString& cpbs) {
  db_->exec(QStringLiteral("insert into tab_sj (sjbs,cpbs) values (?,?)"), {sjbs, cpbs});
}

void BankWriter::finish() {
  for (auto it = chapterRows_.cbegin(); it != chapterRows_.cend(); ++it)
    if (it.value() > 0)
      db_->exec(QStringLiteral("update tab_kmmc set C3=? where C1=?"), {it.value(), chapterCodeCase_.value(it.key())});
  for (auto it = articleCounts_.cbegin(); it != articleCounts_.cend(); ++it)
    if (it.value() > 0)
      db_->exec(QStringLiteral("update tab_rule set q=? where ftid=?"), {it.value(), articleIdCase_.value(it.key())});
  for (auto it = regulationCounts_.cbegin(); it != regulationCounts_.cend(); ++it)
    if (it.value() > 0) db_->exec(QStringLiteral("update tab_fgmc set q=? where id=?"), {it.value(), it.key()});
  db_->commit();
  // Leave a single self-contained file behind.
  db_->exec(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
  db_->exec(QStringLiteral("pragma journal_mode=DELETE"));
  db_->close();
  finished_ = true;
}
