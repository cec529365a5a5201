#pragma once

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

struct sqlite3;

// A file named by an "in '<file>'" clause, to be attached before the statement runs.
struct AttachedFile {
  QString path;
  QString schema;
};

struct TranslatedSql {
  QString sql;
  QVector<AttachedFile> attachments;
};

// Rewrites a statement of the bank's dialect so the embedded engine runs it:
// Left/Right/len/CINT become registered functions, "delete * from" loses its star,
// double-quoted strings become single-quoted, "from t in '<file>'" reads an attached
// schema, and CREATE TABLE types map to ones that compare text without letter case.
// schemaForFile names the schema a file is (or will be) attached under; without it
// the files are numbered qv_in0, qv_in1, ...
TranslatedSql TranslateJetSql(const QString& statement,
                              const std::function<QString(const QString& path)>& schemaForFile = {});

// Registers the functions the translation refers to, and a "like" with the dialect's
// wildcards ("*", "?", "#", "[...]") compared without letter case.
void RegisterJetFunctions(sqlite3* db);

// The dialect's "like": exposed for the in-memory filters of data sets.
bool JetLikeMatch(const QString& pattern, const QString& text);

// A "like" pattern read once and matched against many texts.
class JetLikePattern {
 public:
  explicit JetLikePattern(const QString& pattern);
  ~JetLikePattern();
  JetLikePattern(JetLikePattern&&) noexcept;
  bool matches(const QString& text) const;

  struct Token;

 private:
  std::unique_ptr<QVector<Token>> tokens_;
};
