#pragma once

#include "bank_source.h"
#include "fixture_bank.h"
#include "program_files.h"

// A catalogue of headings and regulations, with questions in chapter 010203:
//   A 法律, A1 综合性法律 (headings)
//   A10001 安全生产法: 第一条 (5 questions), 第二条(适用范围) (4: one through k7, one
//     voided, one naming the article in lower case), 第三条 (1), 第四条 (none)
//   A10002 消防法: no articles
//   A10003 安全生产许可证条例: two articles without questions
//   B 行政法规; B10001 危险化学品安全管理条例 (four articles)
class RegulationBank : public FixtureBank {
 public:
  RegulationBank() : FixtureBank(Content) { InstallPictures(programDir()); }

  static QString QuestionId(int n) { return QStringLiteral("0102031100%1").arg(n, 6, 10, QLatin1Char('0')); }
  // The questions linked to 第二条(适用范围).
  static QStringList SecondArticleQuestions() { return {QuestionId(6), QuestionId(7), QuestionId(8), QuestionId(10)}; }

  static void Content(BankWriter& w) {
    w.addUpgradeId(QStringLiteral("FIX-BASE"), QStringLiteral("QV-FIX"));
    w.addType(1, {11, QStringLiteral("单项选择题"), 10, 1, 1.0});
    w.setPlan({0, 30, 60, QDate(2027, 6, 20), 60, 9000});
    for (const auto& [code, name] : QList<QPair<QString, QString>>{
             {"01", "安全生产法律"}, {"0102", "安全生产法"}, {"010203", "从业人员的权利和义务"}, {"xx", "xx"}})
      w.addChapter({code, name, QStringLiteral("提示：") + name, QStringLiteral("0"), {}});
    w.addRegulation(QStringLiteral("A"), QStringLiteral("法律"));
    w.addRegulation(QStringLiteral("A1"), QStringLiteral("综合性法律"));
    w.addRegulation(QStringLiteral("A10001"), QStringLiteral("中华人民共和国安全生产法"));
    w.addRegulation(QStringLiteral("A10002"), QStringLiteral("中华人民共和国消防法"));
    w.addRegulation(QStringLiteral("A10003"), QStringLiteral("安全生产许可证条例"));
    w.addRegulation(QStringLiteral("B"), QStringLiteral("行政法规"));
    w.addRegulation(QStringLiteral("B10001"), QStringLiteral("危险化学品安全管理条例"));
    const QList<QPair<QString, QString>> articles = {
        {"A10001001", "第一条"},     {"A10001002", "第二条(适用范围)"}, {"A10001003", "第三条   "},
        {"A10001004", "第四条"},     {"A10003001", "许可第一条"},       {"A10003002", "许可第二条"},
        {"B10001001", "化学品第一条"}, {"B10001002", "化学品第二条"},   {"B10001003", "化学品第三条"},
        {"B10001004", "化学品第四条"}};
    for (const auto& [ftid, title] : articles)
      w.addArticle(ftid, title, SourceRichText(QStringLiteral("条文") + ftid));
    const QStringList second = {"A10001002"};
    const QList<QStringList> points = {
        {"A10001001"}, {"A10001001"}, {"A10001001"}, {"A10001001"}, {"A10001001"},
        second,
        {"B10001001", "B10001002", "B10001003", "B10001004", "A10001002"},  // k7
        second,
        {"A10001003"},
        {"a10001002"},
    };
    for (int n = 1; n <= points.size(); ++n) {
      QuestionRow q;
      q.id = QuestionId(n);
      q.chapter = QStringLiteral("010203");
      q.key = QStringLiteral("A");
      q.stem = SourceRichText(QStringLiteral("单选题%1\nA．甲\nB．乙\nC．丙\nD．丁").arg(n));
      q.points = points[n - 1];
      q.order = n;
      w.addQuestion(q);
    }
    w.database().exec(QStringLiteral("update tab_answ set F1=1 where A1=?"), {QuestionId(8)});
  }
};
