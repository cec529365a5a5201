#pragma once

#include <QByteArray>
#include <QString>

// Source of a bank kept in the repository: a folder with bank.json (product or
// upgrade identity, settings row, question types, chapter tree, regulations),
// articles/*.json and questions/*.json. Rich-text fields are HTML fragments or
// plain text; they are stored as RTF. See data/bank/README.md for the format.
//
// Builds the bank file (or, when the source names an "upgrade", an upgrade file with
// the five merged tables and one tab_sj row). Throws BankBuildError naming the file
// and item at fault; a file that exists is never touched.
void BuildBankFromSource(const QString& sourceDir, const QString& outPath, const QByteArray& key);

// Rich text of a source field: HTML when it holds a tag, else plain text.
QByteArray SourceRichText(const QString& text);

struct SyntheticBankSize {
  int questions = 1000;
  int chapters = 100;
  int articles = 500;
  // An upgrade file for a synthetic bank instead: its own subject (09), regulations
  // and ids, so every row is new to the bank.
  bool upgrade = false;
};

// A bank of any size with plausible shapes (three-level chapters, regulations of
// fifty articles, questions of four types linking one to three articles), for tests
// and benchmarks. Deterministic for a given size.
void BuildSyntheticBank(const QString& outPath, const QByteArray& key, const SyntheticBankSize& size);
