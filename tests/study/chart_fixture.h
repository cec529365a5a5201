#pragma once

#include "fixture_bank.h"

// Chapters 甲章 (3 questions), 乙章 (none) and 丙章 (3 questions) are drawn in the
// statistics chart (C7 = '0'); 丁章 (2 questions) is not.
inline void ChartChapters(BankWriter& writer) {
  writer.setPlan({});
  const struct {
    const char* code;
    const char* name;
    const char* chart;
    int questions;
  } chapters[] = {{"0101", "甲章", "0", 3}, {"0102", "乙章", "0", 0}, {"0103", "丙章", "0", 3}, {"0104", "丁章", "1", 2}};
  int serial = 0;
  for (const auto& c : chapters) {
    writer.addChapter({QString::fromLatin1(c.code), QString::fromUtf8(c.name), {}, QString::fromLatin1(c.chart), {}});
    for (int q = 0; q < c.questions; ++q) {
      QuestionRow row;
      row.id = QStringLiteral("%1110000%2").arg(QString::fromLatin1(c.code)).arg(++serial, 6, 10, QLatin1Char('0'));
      row.chapter = QString::fromLatin1(c.code);
      row.key = QStringLiteral("A");
      writer.addQuestion(row);
    }
  }
}
