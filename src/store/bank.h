#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "store/dataset.h"
#include "store/sql_database.h"

// The key of the bank file: the QUORVANE_BANK_KEY environment setting, or the
// product's default. Never logged or shown.
QByteArray BankKey();
// Relative path of the bank under the program folder.
QString BankRelativePath();
// Tables every bank has; a database lacking one (an upgrade file, say) is no bank.
const QStringList& BankTableNames();

// The three id lists of a question's knowledge points: the points themselves,
// their regulations (first 6 characters) and their groups (first character).
struct PointIdLists {
  QStringList points;
  QStringList regulations;
  QStringList groups;
  static PointIdLists FromPoints(const QStringList& pointIds);
};

// The one object through which the program reaches the bank: the connection, the
// shared handles the screens borrow, and the progress counters every judged answer
// and every closed session updates.
class Bank : public QObject {
  Q_OBJECT

 public:
  // Creation: sets programDir (the executable's folder unless one is given), connects
  // to the bank with the bank key and leaves the connected flag. The bank is the one
  // in the program folder's data/ unless a path is given. Never throws. Long steps of
  // the opening (a format conversion, a search index made anew) say how far they are
  // through progress: what is being done, and the percent done (-1: not known).
  using OpeningProgress = std::function<void(const QString& stage, int percent)>;
  explicit Bank(const QString& programDirectory = {}, QObject* parent = nullptr, const QString& bankPath = {},
                const OpeningProgress& progress = {});
  ~Bank() override;

  // The data module of this run (the last one created), or null.
  static Bank* instance();

  bool connected() const { return connected_; }
  // Why the bank did not open, when it did not.
  enum class OpenFailure { None, Missing, Unusable, UnreadableFormat };
  OpenFailure openFailure() const { return openFailure_; }
  // Where the bank file was kept as it was when opening converted it from SQLCipher 4's
  // default format (empty when it did not).
  QString convertedFrom() const { return convertedFrom_; }
  // Opens the bank again at the same place (after the file was replaced); the handles
  // that were open read it again.
  bool ReopenBank();
  QString connectionError() const { return connectionError_; }
  // Why the bank cannot be used, for the learner (Chinese, one sentence).
  QString connectionProblem() const { return connectionProblem_; }
  // The bank file this module opens (also when it could not).
  QString bankPath() const { return bankPath_; }

  // Points Cn1Table_tx at "tab_tx" + paperNo: close, set the table name, open.
  void OpenTypeTable(int paperNo);
  // Closes every handle and the connection (main window close query).
  void CloseBank();

  void RecordDayAnswer(int dayFlag, int result, int previousResult);
  void RecordChapterAnswer(const QString& chapterCode, int firstFlag, int result);
  void RecordPointAnswer(const PointIdLists& ids, int firstFlag, int result);
  void RecordStudyTime(const QString& elapsed);
  // The current chapter row holds guidance text (tab_kmmc jx).
  bool chapterHasGuidance() const;

  Database ADOCn1;
  Database ADOCn2;

  Dataset Cn1Table_kmmc;
  Dataset Cn1Table_tx;
  Dataset Cn1Table_rz;
  Dataset Cn1Table_cj;
  Dataset Cn1Table_fgmc;
  Dataset Cn1Table_plan;
  Dataset Cn1Query1;
  Dataset Cn1Query2;
  Dataset Cn1Query3;
  Dataset Cn1Query_tm;
  Dataset cn1query_nr;
  Dataset Cn1Query_exam;
  Dataset ADOQuery3;
  Dataset ADOQ_kmmc;
  Dataset ADOQ_kl;
  Dataset m_query;
  Dataset m_queryDetail;
  Dataset Cn2Query1;

 Q_SIGNALS:
  // The current chapter has guidance text (the chapter browser enables "解析指导").
  void chapterGuidanceAvailable(bool available);

 private Q_SLOTS:
  void noteChapterHint();

 private:
  void DataModuleCreate(const QString& programDirectory, const QString& bankPath, const OpeningProgress& progress);
  bool openBank(const QString& bank, const OpeningProgress& progress);
  bool convertToPortableFormat(const QString& bank, const OpeningProgress& progress);
  bool LocateToday();
  bool LocateDay(const QDate& day);
  void AddToChapterRow(int firstFlag, int result);
  void RunPointUpdate(const QString& table, const QString& keyColumn, const QString& counter,
                      const QStringList& ids);
  void RefreshChapterScores();

  bool connected_ = false;
  OpenFailure openFailure_ = OpenFailure::None;
  QString convertedFrom_;
  QString connectionError_;
  QString connectionProblem_;
  QString bankPath_;
};
