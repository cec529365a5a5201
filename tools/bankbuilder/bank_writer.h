#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class Database;

class BankBuildError : public std::runtime_error {
 public:
  explicit BankBuildError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct ChapterRow {
  QString code;  // C1
  QString name;  // C2
  QString hint;  // C1_1
  QString chartFlag = QStringLiteral("1");  // C7: "0" = drawn in the statistics chart
  QByteArray guidance;  // jx, RTF; empty when none
};

struct QuestionRow {
  QString id;
  QString key;  // A2
  int optionCount = 4;  // A2_1
  QStringList points;  // K3 … K12
  QString chapter;  // A10
  int type = 11;  // A13
  QByteArray stem;  // A15, RTF
  QByteArray analysis;  // jx, RTF; empty stores NULL
  int order = 0;  // xx
};

struct TypeRow {
  int code = 11;
  QString name;
  int count = 0;   // B2
  int points = 1;  // B3
  double minutes = 1.0;  // time
};

struct PlanRow {
  int planMark = 0;
  int planAmount = 50;
  int planTime = 60;
  QDate examDate;
  int leastMark = 60;
  int examTime = 9000;
};

// A chapter's place in the chapter list, from its code alone, so that the chapters
// of an upgrade built later sort into the tree beside the bank's own: codes compare
// character by character (01 < 0101 < 010101 < 0102), "xx" goes last.
qint64 ChapterOrderKey(const QString& code);

// Writes a new bank (or upgrade) file: every table, then rows in one transaction,
// with the question counters of chapters, regulations and articles computed from
// the questions added. Never opens a file that exists.
class BankWriter {
 public:
  BankWriter(const QString& path, const QByteArray& key, bool upgradeOnly = false);
  ~BankWriter();

  void addChapter(const ChapterRow& row);
  void addRegulation(const QString& id, const QString& name);
  void addArticle(const QString& ftid, const QString& title, const QByteArray& text);
  void addSharedStem(const QString& key, const QByteArray& stem);
  void addQuestion(const QuestionRow& row);
  void addType(int paperNo, const TypeRow& row);
  void setPlan(const PlanRow& plan);
  void addUpgradeId(const QString& sjbs, const QString& cpbs);
  // Writes the counters and commits. Without it nothing is kept.
  void finish();

  Database& database();
  bool hasChapter(const QString& code) const { return chapterRows_.contains(code.toLower()); }
  bool hasArticle(const QString& ftid) const { return articleCounts_.contains(ftid.toLower()); }

 private:
  std::unique_ptr<Database> db_;
  QString path_;
  bool finished_ = false;
  int regulationOrder_ = 0;
  QHash<QString, int> chapterRows_;     // lower-case code -> questions
  QHash<QString, int> articleCounts_;   // lower-case ftid -> questions
  QMap<QString, int> regulationCounts_; // id -> questions
  QHash<QString, QString> chapterCodeCase_;
  QHash<QString, QString> articleIdCase_;
};
