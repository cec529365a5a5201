#include "upgrade/upgrade_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <limits>

#include "bank_snapshot.h"
#include "bank_source.h"
#include "demo_program.h"
#include "loopback_servers.h"
#include "program_files.h"
#include "test_files.h"
#include "store/schema.h"
#include "store/search_index.h"
#include "toolkit/modal_responder.h"
#include "upgrade/upgrade_window.h"
#include "upgrade/web_copy.h"

namespace {

// Row counts of the tables an upgrade touches, to tell whether anything changed.
QMap<QString, int> TableCounts(Database& db) {
  QMap<QString, int> counts;
  for (const QString& table : UpgradeTableNames() + QStringList{QStringLiteral("tab_sj")})
    counts.insert(table, db.scalar(QStringLiteral("select count(*) from ") + table).toInt());
  return counts;
}

// The texts of the message dialogs shown, in order.
QStringList Messages(const QList<ModalResponder::Question>& asked) {
  QStringList texts;
  for (const auto& q : asked)
    if (q.kind == QLatin1String("dialog")) texts.append(q.caption + QLatin1Char('|') + q.text);
  return texts;
}

void WriteFile(const QString& path, const QByteArray& bytes) { ASSERT_TRUE(WriteTestFile(path, bytes)); }

const QString kDone = QStringLiteral("提示|升级成功！");
const QString kAgain = QStringLiteral("提示|您已升级过了！");
const QString kFailed = QStringLiteral("提示|升级失败！");
const QString kCannotOpen = QStringLiteral("错误|无法打开升级文件！");

class UpgradeImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = demo.open();
    ASSERT_TRUE(dm->connected());
    ASSERT_TRUE(files.isValid());
  }

  // An upgrade file built from a source folder of data/upgrades.
  QString upgradeFile(const QString& source, const QString& fileName = QStringLiteral("Updbexer.mdb")) {
    const QString path = files.path() + QLatin1Char('/') + fileName;
    QDir().mkpath(QFileInfo(path).absolutePath());
    BuildBankFromSource(TestDataDir() + QStringLiteral("/upgrades/") + source, path, QByteArray());
    return path;
  }
  // Changes an upgrade file through its own plain connection.
  static void alter(const QString& path, const QStringList& statements) {
    Database file;
    ASSERT_TRUE(file.open(path, {}));
    for (const QString& statement : statements) file.exec(statement);
  }
  UpgradeOutcome import(const QString& path) {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
    const UpgradeOutcome outcome = ImportUpgradeFile(*dm, path);
    messages = Messages(responder.asked());
    return outcome;
  }

  DemoProgram demo;
  std::unique_ptr<Bank> dm;
  QTemporaryDir files;
  QStringList messages;
};

}  // namespace

TEST_F(UpgradeImportTest, MergesEveryRowOnceThenRefusesTheSameUpgrade) {
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  const QMap<QString, int> before = TableCounts(dm->ADOCn1);
  QMap<QString, int> added;
  {
    Database file;
    ASSERT_TRUE(file.open(path, {}));
    added = TableCounts(file);
  }
  // The chapter handle is open, as after a practice session.
  dm->Cn1Table_kmmc.open();
  const QVariant cacheBefore = dm->ADOCn1.scalar(QStringLiteral("pragma cache_size"));

  EXPECT_EQ(import(path), UpgradeOutcome::Done);
  // The merge's large page cache is given back.
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("pragma cache_size")), cacheBefore);
  EXPECT_EQ(messages, QStringList{kDone});
  const QMap<QString, int> after = TableCounts(dm->ADOCn1);
  for (const QString& table : UpgradeTableNames()) {
    EXPECT_GT(added[table], 0) << table.toStdString();
    EXPECT_EQ(after[table], before[table] + added[table]) << table.toStdString();
  }
  EXPECT_EQ(after[QStringLiteral("tab_sj")], before[QStringLiteral("tab_sj")] + 1);
  EXPECT_EQ(
      dm->ADOCn1.scalar(QStringLiteral("select cpbs from tab_sj where sjbs=?"), {QStringLiteral("QV-AQSC-2027-01")}),
      QVariant(QStringLiteral("QV-AQSC")));
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_answ where A10 like '020301*'")).toInt(),
            dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_exer where A1 like '020301*'")).toInt());
  EXPECT_TRUE(dm->Cn1Table_kmmc.locate(QStringLiteral("C1"), QStringLiteral("020301")));

  EXPECT_EQ(import(path), UpgradeOutcome::AlreadyApplied);
  EXPECT_EQ(messages, QStringList{kAgain});
  EXPECT_EQ(TableCounts(dm->ADOCn1), after);
}

TEST_F(UpgradeImportTest, NewChaptersSortIntoTheTreeAndAKnownRegulationKeepsItsRow) {
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  const QString known = dm->ADOCn1.scalar(QStringLiteral("select id from tab_fgmc where length(id)=6 limit 1")).toString();
  dm->ADOCn1.exec(QStringLiteral("update tab_fgmc set q1=7 where id=?"), {known});
  alter(path, {QStringLiteral("insert into tab_fgmc (bh,id,n,q,q1,q2,q4) values (1,'%1','改名的法规',0,0,0,0)").arg(known)});

  EXPECT_EQ(import(path), UpgradeOutcome::Done);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_fgmc where id=?"), {known}).toInt(), 1);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select q1 from tab_fgmc where id=?"), {known}).toInt(), 7);
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_fgmc where id='B50001'")).toInt(), 1);

  QStringList byPlace;
  for (const QVariantList& row : dm->ADOCn1.select(QStringLiteral("select C1 from tab_kmmc order by bh")).rows)
    byPlace << row.at(0).toString();
  QStringList treeOrder = byPlace;
  std::sort(treeOrder.begin(), treeOrder.end(), [](const QString& a, const QString& b) {
    const bool ax = a == QLatin1String("xx"), bx = b == QLatin1String("xx");
    return ax != bx ? bx : a < b;
  });
  EXPECT_EQ(byPlace, treeOrder);
  EXPECT_EQ(byPlace.indexOf(QStringLiteral("0203")), byPlace.indexOf(QStringLiteral("020202")) + 1);
}

TEST_F(UpgradeImportTest, FilesThatAreRefusedChangeNothing) {
  QFile text(files.path() + QStringLiteral("/notes.mdb"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("这不是数据库");
  text.close();
  const QString noIdentity = upgradeFile(QStringLiteral("2027-01"), QStringLiteral("plain/Updbexer.mdb"));
  alter(noIdentity, {QStringLiteral("drop table tab_sj")});
  const QString empty = files.path() + QStringLiteral("/empty.mdb");
  WriteFile(empty, {});
  const struct {
    QString path;
    UpgradeOutcome outcome;
    QString message;
  } cases[] = {
      {upgradeFile(QStringLiteral("wrong-product"), QStringLiteral("other.mdb")), UpgradeOutcome::WrongProduct,
       QStringLiteral("提示|升级文件不属于本软件！")},
      {upgradeFile(QStringLiteral("colliding"), QStringLiteral("applied.mdb")), UpgradeOutcome::AlreadyApplied, kAgain},
      {text.fileName(), UpgradeOutcome::CannotOpen, kCannotOpen},
      {empty, UpgradeOutcome::CannotOpen, kCannotOpen},
      {files.path() + QStringLiteral("/absent.mdb"), UpgradeOutcome::CannotOpen, kCannotOpen},
      {noIdentity, UpgradeOutcome::CannotOpen, kCannotOpen},
      // The bank itself is encrypted: it does not open without its key.
      {demo.programDir() + BankRelativePath(), UpgradeOutcome::CannotOpen, kCannotOpen},
  };
  const QMap<QString, int> before = TableCounts(dm->ADOCn1);
  for (const auto& c : cases) {
    const QByteArray file = ReadTestFile(c.path);
    EXPECT_EQ(import(c.path), c.outcome) << c.path.toStdString();
    EXPECT_EQ(messages, QStringList{c.message}) << c.path.toStdString();
    EXPECT_EQ(TableCounts(dm->ADOCn1), before) << c.path.toStdString();
    EXPECT_EQ(ReadTestFile(c.path), file) << c.path.toStdString();
  }
}

TEST_F(UpgradeImportTest, AReadOnlyUpgradeFileMergesAndStaysByteForByte) {
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QByteArray file = ReadTestFile(path);
  EXPECT_EQ(import(path), UpgradeOutcome::Done);
  EXPECT_EQ(ReadTestFile(path), file);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
}

TEST_F(UpgradeImportTest, AFaultInAnyTableRollsBackAllOfThem) {
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  const QString existingArticle = dm->ADOCn1.scalar(QStringLiteral("select min(ftid) from tab_rule")).toString();
  const QMap<QString, int> before = TableCounts(dm->ADOCn1);
  const struct {
    const char* fault;
    QStringList breakIt;
    QStringList repair;
  } cases[] = {
      // tab_rule comes fourth: chapters, texts and questions were already copied.
      {"an article the bank has",
       {QStringLiteral("insert into tab_rule (id, ftid, sn) values ('A10001', '%1', 'x')").arg(existingArticle)},
       {QStringLiteral("delete from tab_rule where sn='x'")}},
      // A view would run a statement of the file's making: refused, not read.
      {"a view for a table",
       {QStringLiteral("alter table tab_fgmc rename to fgmc_rows"),
        QStringLiteral("create view tab_fgmc as select * from fgmc_rows")},
       {QStringLiteral("drop view tab_fgmc"), QStringLiteral("alter table fgmc_rows rename to tab_fgmc")}},
      {"a column missing",
       {QStringLiteral("alter table tab_answ rename to answ_rows"),
        QStringLiteral("create table tab_answ (A1 TEXT(20), A2 TEXT(100))"),
        QStringLiteral("insert into tab_answ select A1, A2 from answ_rows")},
       {QStringLiteral("drop table tab_answ"), QStringLiteral("alter table answ_rows rename to tab_answ")}},
  };
  for (const auto& c : cases) {
    alter(path, c.breakIt);
    EXPECT_EQ(import(path), UpgradeOutcome::Failed) << c.fault;
    EXPECT_EQ(messages, QStringList{kFailed}) << c.fault;
    EXPECT_EQ(TableCounts(dm->ADOCn1), before) << c.fault;
    alter(path, c.repair);
  }
  // After every failure the file was let go: the repaired file merges.
  EXPECT_EQ(import(path), UpgradeOutcome::Done);
}

TEST_F(UpgradeImportTest, MergedQuestionsAreFoundByTheSearchAndAFailedMergeLeavesNoTrace) {
  const QString stemPhrase = QStringLiteral("工伤保险费的缴纳");
  const QString analysisPhrase = QStringLiteral("职工个人不缴纳工伤保险费");
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  const QString existingArticle = dm->ADOCn1.scalar(QStringLiteral("select min(ftid) from tab_rule")).toString();
  alter(path, {QStringLiteral("insert into tab_rule (id, ftid, sn) values ('A10001', '%1', 'x')").arg(existingArticle)});
  EXPECT_EQ(import(path), UpgradeOutcome::Failed);
  EXPECT_TRUE(SearchBank(dm->ADOCn1, stemPhrase, SearchKind::Question).hits.isEmpty());

  alter(path, {QStringLiteral("delete from tab_rule where sn='x'")});
  EXPECT_EQ(import(path), UpgradeOutcome::Done);
  const SearchResult found = SearchBank(dm->ADOCn1, stemPhrase, SearchKind::Question);
  ASSERT_EQ(found.hits.size(), 1);
  EXPECT_TRUE(found.hits.first().place.startsWith(QStringLiteral("0203")));
  EXPECT_EQ(SearchBank(dm->ADOCn1, analysisPhrase, SearchKind::Question).hits.size(), 1);
}

namespace {

// Each row of a table by its key, every column as text.
QMap<QString, QString> RowsByKey(Database& db, const QString& table, const QString& key) {
  QMap<QString, QString> rows;
  for (const QVariantList& row : db.select(QStringLiteral("select %1, * from %2").arg(key, table)).rows) {
    QStringList cells;
    for (qsizetype i = 1; i < row.size(); ++i)
      cells.append(row.at(i).isNull() ? QStringLiteral("<null>") : row.at(i).toString());
    rows.insert(row.at(0).toString(), cells.join(QLatin1Char('|')));
  }
  return rows;
}

struct KeyedTable {
  QString table;
  QString key;
};
const KeyedTable kKeyedTables[] = {{QStringLiteral("tab_kmmc"), QStringLiteral("C1")},
                                   {QStringLiteral("tab_exer"), QStringLiteral("A1")},
                                   {QStringLiteral("tab_answ"), QStringLiteral("A1")},
                                   {QStringLiteral("tab_rule"), QStringLiteral("ftid")},
                                   {QStringLiteral("tab_fgmc"), QStringLiteral("id")}};

// Answers, wrong-set scores, a note, voids and counters, as a learner's practice leaves
// them on the rows up to a rowid.
QStringList Progress(int lastRow) {
  QStringList statements = {
      QStringLiteral("update tab_answ set A14='升级文件里的笔记', E1='2026-01-05', E2='A', E2_1='B', E3=50, E4=-3, "
                     "F1=2, csbs='Y', ecount=4 where rowid <= %1"),
      QStringLiteral("update tab_answ set F1=1, E2='zero' where rowid % 2 = 0 and rowid <= %1"),
      QStringLiteral("update tab_kmmc set C4=30, C6='12.50', D1=5000, D2=4400 where rowid <= %1"),
      QStringLiteral("update tab_rule set q1=3, q2=40, q4=35 where rowid <= %1"),
      QStringLiteral("update tab_fgmc set q1=3, q2=40, q4=35 where rowid <= %1"),
  };
  for (QString& statement : statements) statement = statement.arg(lastRow);
  return statements;
}

}  // namespace

TEST_F(UpgradeImportTest, MergedRowsArriveNewWhateverProgressTheFileCarries) {
  const QString path = upgradeFile(QStringLiteral("2027-01"));
  // The rows as the bank builder made them: content, and the progress of a new row.
  QMap<QString, QMap<QString, QString>> fresh;
  {
    Database file;
    ASSERT_TRUE(file.open(path, {}));
    for (const KeyedTable& t : kKeyedTables) fresh.insert(t.table, RowsByKey(file, t.table, t.key));
  }
  alter(path, Progress(std::numeric_limits<int>::max()));
  // The learner's own progress on a few of the bank's rows.
  Database& bank = dm->ADOCn1;
  for (const QString& statement : Progress(3)) bank.exec(statement);
  QMap<QString, QMap<QString, QString>> before;
  for (const KeyedTable& t : kKeyedTables) before.insert(t.table, RowsByKey(bank, t.table, t.key));
  const auto wrongSet = [&] { return bank.scalar(QStringLiteral("select count(*) from tab_answ where E4 < 0")).toInt(); };
  const int wrongBefore = wrongSet();
  ASSERT_EQ(wrongBefore, 3);

  EXPECT_EQ(import(path), UpgradeOutcome::Done);
  for (const KeyedTable& t : kKeyedTables) {
    const QMap<QString, QString> after = RowsByKey(bank, t.table, t.key);
    ASSERT_FALSE(fresh[t.table].isEmpty()) << t.table.toStdString();
    for (auto row = fresh[t.table].cbegin(); row != fresh[t.table].cend(); ++row)
      EXPECT_EQ(after.value(row.key()), row.value()) << t.table.toStdString() << " " << row.key().toStdString();
    for (auto row = before[t.table].cbegin(); row != before[t.table].cend(); ++row)
      EXPECT_EQ(after.value(row.key()), row.value()) << t.table.toStdString() << " " << row.key().toStdString();
  }
  EXPECT_EQ(wrongSet(), wrongBefore);
  // The note is found where the learner wrote it, never on a merged question.
  const SearchResult notes = SearchBank(bank, QStringLiteral("升级文件里的笔记"), SearchKind::Question);
  EXPECT_FALSE(notes.hits.isEmpty());
  for (const SearchHit& hit : notes.hits) EXPECT_FALSE(fresh[QStringLiteral("tab_answ")].contains(hit.ref));
}

TEST_F(UpgradeImportTest, AFileOverALimitIsRefusedWithItsReasonAndTheBankStaysAsItWas) {
  const auto update = [this](const QString& statement) {
    return [this, statement](const QString& path) { alter(path, {statement}); };
  };
  const auto grow = [](const QString& suffix) {
    return [suffix](const QString& path) {
      // Sparse: the size is there without the bytes.
      QFile file(path + suffix);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.resize(kUpgradeFileByteLimit + 1));
    };
  };
  const QString overLimit = QString::number(kUpgradeCellLimit + 1);
  const struct {
    const char* fault;
    std::function<void(const QString&)> breakIt;
    QString message;
  } cases[] = {
      {"a stem over the cell limit",
       update(QStringLiteral("update tab_exer set A15=zeroblob(%1) where rowid=3").arg(overLimit)),
       QStringLiteral("提示|升级文件中第3道试题的内容过大，无法升级！")},
      // A text in characters.
      {"an article title over it",
       update(QStringLiteral("update tab_rule set sn=substr(hex(zeroblob(%1)), 1, %1) where rowid=5").arg(overLimit)),
       QStringLiteral("提示|升级文件中第5条法规条文的内容过大，无法升级！")},
      // Whatever type the column is declared with.
      {"a chapter's question count over it",
       update(QStringLiteral("update tab_kmmc set C3=zeroblob(%1) where rowid=2").arg(overLimit)),
       QStringLiteral("提示|升级文件中第2个章节的内容过大，无法升级！")},
      {"too many regulations",
       update(QStringLiteral("insert into tab_fgmc (bh, id, n) with recursive n(i) as (select 1 union all select i+1 "
                             "from n where i < %1) select i, 'Z' || i, '法规' from n")
                  .arg(kUpgradeRowLimit)),
       QStringLiteral("提示|升级文件中的法规过多，一次最多升级 %1 部！").arg(kUpgradeRowLimit)},
      {"a file over the size limit", grow({}), QStringLiteral("提示|升级文件过大，无法升级！")},
      {"a log beside it over the size limit", grow(QStringLiteral("-wal")), QStringLiteral("提示|升级文件过大，无法升级！")},
  };
  const std::vector<std::string> before = BankSnapshot(dm->ADOCn1);
  int n = 0;
  for (const auto& c : cases) {
    const QString path = upgradeFile(QStringLiteral("2027-01"), QStringLiteral("%1/Updbexer.mdb").arg(++n));
    c.breakIt(path);
    EXPECT_EQ(import(path), UpgradeOutcome::TooLarge) << c.fault;
    EXPECT_EQ(messages, QStringList{c.message}) << c.fault;
    EXPECT_EQ(BankSnapshot(dm->ADOCn1), before) << c.fault;
  }
  // Nothing was left attached: a file within the limits merges.
  EXPECT_EQ(import(upgradeFile(QStringLiteral("2027-01"))), UpgradeOutcome::Done);
}

// ---------------------------------------------------------------------------
// The window

namespace {

class UpgradeWindowTest : public UpgradeImportTest {
 protected:
  void SetUp() override {
    UpgradeImportTest::SetUp();
    ASSERT_TRUE(temp.isValid());
    savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
  }
  void TearDown() override {
    qputenv("TMPDIR", savedTmp);
    UpgradeProduct::methods = UpgradeProduct::DeliveredMethods();
  }

  template <typename T>
  T* child(UpgradeWindow& window, const char* name) {
    return window.findChild<T*>(QLatin1String(name));
  }
  // Presses "开始升级" and waits for a download it starts; returns the messages shown.
  QStringList start(UpgradeWindow& window) {
    ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
    QSignalSpy done(window.webCopy(), &WebCopy::OnCopyDone);
    child<QPushButton>(window, "startButton")->click();
    if (window.webCopy()->running()) { EXPECT_TRUE(done.wait(30000)); }
    return Messages(responder.asked());
  }

  QTemporaryDir temp;
  QByteArray savedTmp;
};

}  // namespace

TEST_F(UpgradeWindowTest, DeliveredWindowOffersTheLocalFileOnly) {
  UpgradeWindow window(*dm);
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("题库升级"));
  EXPECT_EQ(window.size(), QSize(305, 158));
  const auto radios = window.findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 1);
  EXPECT_EQ(radios[0]->text(), QStringLiteral("本地升级"));
  EXPECT_EQ(window.methodIndex(), 0);
  EXPECT_TRUE(child<QLineEdit>(window, "path")->isVisible());
  EXPECT_FALSE(child<QLineEdit>(window, "address")->isVisible());
  EXPECT_EQ(start(window), QStringList{QStringLiteral("提示|请点击文件夹按钮选择升级文件！")});
}

TEST_F(UpgradeWindowTest, ChosenFileWithQuotesAndBlanksMergesFromATrimmedPath) {
  const QString path = upgradeFile(QStringLiteral("2027-01"), QStringLiteral("it's here/升级 '2027' \"01\".mdb"));
  UpgradeWindow window(*dm);
  window.show();
  QString filter;
  {
    ScriptedResponder responder([&](const ModalResponder::Question& q) {
      filter = q.text;
      return QVariant(path);
    });
    child<QToolButton>(window, "folder")->click();
  }
  EXPECT_TRUE(filter.startsWith(QStringLiteral("升级文件(*.mdb)"))) << filter.toStdString();
  EXPECT_EQ(child<QLineEdit>(window, "path")->text(), QDir::toNativeSeparators(path));
  child<QLineEdit>(window, "path")->setText(QStringLiteral("  ") + path + QStringLiteral(" \t"));
  EXPECT_EQ(start(window), QStringList{kDone});
  EXPECT_EQ(start(window), QStringList{kAgain});
}

TEST_F(UpgradeWindowTest, NetworkMethodImportsOnlyAWholeDownloadAndLeavesNoFileBehind) {
  UpgradeProduct::methods = {QStringLiteral("本地升级"), UpgradeProduct::NetworkMethodName()};
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  const QString served = server->folder() + DownloadedUpgradeName();
  QFile::copy(upgradeFile(QStringLiteral("2027-01")), served);
  const qint64 upgradeSize = QFileInfo(served).size();
  // Planted in the shared temporary folder by someone else: never written through.
  const QString victim = temp.filePath(QStringLiteral("victim.txt"));
  WriteFile(victim, "not yours");
  QFile::link(victim, temp.filePath(DownloadedUpgradeName()));
  const auto leftOver = [&] {
    return QDir(temp.path()).entryList({QStringLiteral("quorvane-upgrade-*")}, QDir::AllEntries | QDir::Hidden);
  };

  UpgradeWindow window(*dm);
  window.show();
  window.setMethodIndex(1);
  auto* address = child<QLineEdit>(window, "address");
  EXPECT_TRUE(address->isVisible());
  EXPECT_FALSE(child<QLineEdit>(window, "path")->isVisible());
  const QMap<QString, int> before = TableCounts(dm->ADOCn1);

  address->setText(QStringLiteral("  "));
  EXPECT_EQ(start(window), QStringList{QStringLiteral("提示|请选择升级文件所在网络地址！")});
  EXPECT_EQ(address->text(), UpgradeProduct::defaultAddress);

  const QString tooLarge = QStringLiteral("错误|升级文件过大，已停止下载！");
  const struct {
    QString url;
    qint64 limit;
    QString message;
  } faults[] = {
      {server->url(QStringLiteral("tk/Updbexer.mdb")), 0, QStringLiteral("错误|未找到升级文件,请查看升级地址是否正确！")},
      {server->url(QStringLiteral("cut/Updbexer.mdb")), 0, kCannotOpen},
      {server->url(QStringLiteral("Updbexer.mdb")), upgradeSize - 1, tooLarge},            // length declared
      {server->url(QStringLiteral("nolength/Updbexer.mdb")), upgradeSize - 1, tooLarge},   // found while reading
  };
  const qint64 deliveredLimit = UpgradeProduct::maxDownloadBytes;
  for (const auto& fault : faults) {
    UpgradeProduct::maxDownloadBytes = fault.limit ? fault.limit : deliveredLimit;
    address->setText(fault.url);
    EXPECT_EQ(start(window), QStringList{fault.message}) << fault.url.toStdString();
    EXPECT_EQ(TableCounts(dm->ADOCn1), before) << fault.url.toStdString();
    EXPECT_EQ(leftOver(), QStringList()) << fault.url.toStdString();
  }
  UpgradeProduct::maxDownloadBytes = deliveredLimit;

  address->setText(QStringLiteral(" ") + server->url(DownloadedUpgradeName()));
  EXPECT_EQ(start(window), QStringList{kDone});
  EXPECT_EQ(dm->ADOCn1.scalar(QStringLiteral("select count(*) from tab_sj where sjbs=?"),
                              {QStringLiteral("QV-AQSC-2027-01")}),
            QVariant(1));
  EXPECT_EQ(leftOver(), QStringList());
  EXPECT_EQ(ReadTestFile(victim), QByteArray("not yours"));
}

TEST_F(UpgradeWindowTest, ClosingDuringADownloadGivesItUp) {
  UpgradeProduct::methods = {QStringLiteral("本地升级"), UpgradeProduct::NetworkMethodName()};
  auto server = LoopbackServer::Http();
  ASSERT_TRUE(server->started());
  server->addFile(QStringLiteral("Updbexer.mdb"), 400000);
  const QMap<QString, int> before = TableCounts(dm->ADOCn1);
  ScriptedResponder responder([](const ModalResponder::Question&) { return QVariant(3); });
  QString folder;
  {
    UpgradeWindow window(*dm);
    window.show();
    window.setMethodIndex(1);
    child<QLineEdit>(window, "address")->setText(server->url(QStringLiteral("slow/Updbexer.mdb")));
    QSignalSpy done(window.webCopy(), &WebCopy::OnCopyDone);
    child<QPushButton>(window, "startButton")->click();
    ASSERT_TRUE(window.webCopy()->running());
    folder = window.downloadFolder();
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(folder).permissions() & others, QFile::Permissions());
    window.close();
    ASSERT_TRUE(done.wait(10000));
  }
  EXPECT_TRUE(Messages(responder.asked()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(TableCounts(dm->ADOCn1), before);
}
