#include "practice_fixture.h"

#include "bank_source.h"
#include "program_files.h"

PracticeFixture::PracticeFixture() : FixtureBank(Content) { InstallPictures(programDir()); }

QString PracticeFixture::SingleId(int n) { return QStringLiteral("0102031100%1").arg(n, 6, 10, QLatin1Char('0')); }

void PracticeFixture::Content(BankWriter& w) {
  w.addUpgradeId(QStringLiteral("FIX-BASE"), QStringLiteral("QV-FIX"));
  w.addType(1, {11, QStringLiteral("单项选择题"), 10, 1, 1.0});
  w.addType(1, {21, QStringLiteral("多项选择题"), 10, 2, 1.5});
  w.addType(1, {41, QStringLiteral("判断题"), 10, 1, 0.5});
  w.addType(1, {61, QStringLiteral("简答"), 2, 10, 8.0});
  w.setPlan({0, 30, 60, QDate(2027, 6, 20), 60, 9000});
  for (const auto& [code, name] : QList<QPair<QString, QString>>{{"01", "安全生产法律"},
                                                                  {"0102", "安全生产法"},
                                                                  {"010203", "从业人员的权利和义务"},
                                                                  {"010204", "法律责任"},
                                                                  {"xx", "xx"}})
    w.addChapter({code, name, QStringLiteral("提示：") + name, QStringLiteral("0"), {}});
  w.addRegulation(QStringLiteral("A"), QStringLiteral("法律"));
  w.addRegulation(QStringLiteral("A10001"), QStringLiteral("中华人民共和国安全生产法"));
  w.addArticle(QStringLiteral("A10001055"), QStringLiteral("第五十五条"), SourceRichText(QStringLiteral("紧急撤离。")));
  w.addArticle(QStringLiteral("A10001057"), QStringLiteral("第五十七条"), SourceRichText(QStringLiteral("遵章守纪。")));
  int order = 0;
  for (int n = 1; n <= 45; ++n) {
    QuestionRow q;
    q.id = SingleId(n);
    q.chapter = QStringLiteral("010203");
    q.type = 11;
    q.key = QStringLiteral("A");
    q.stem = SourceRichText(QStringLiteral("单选题%1\nA．甲\nB．乙\nC．丙\nD．丁").arg(n));
    q.analysis = n % 2 ? SourceRichText(QStringLiteral("<b>解析</b>%1").arg(n)) : QByteArray();
    q.points = n == 1 ? QStringList{QStringLiteral("A10001055"), QStringLiteral("A10001057")}
                      : QStringList{QStringLiteral("A10001055")};
    q.order = ++order;
    w.addQuestion(q);
  }
  QuestionRow tf;
  tf.id = QStringLiteral("0102034100000001");
  tf.chapter = QStringLiteral("010203");
  tf.type = 41;
  tf.key = QStringLiteral("B");
  tf.optionCount = 2;
  tf.stem = SourceRichText(QStringLiteral("判断题"));
  tf.order = ++order;
  w.addQuestion(tf);
  w.addSharedStem(QStringLiteral("010203410000T001"), SourceRichText(QStringLiteral("共用题干：某厂……")));
  for (int part = 1; part <= 2; ++part) {
    tf.id = QStringLiteral("010203410000T001-%1").arg(part);
    tf.stem = SourceRichText(QStringLiteral("小题%1").arg(part));
    tf.order = ++order;
    w.addQuestion(tf);
  }
  for (int n = 1; n <= 2; ++n) {
    QuestionRow m;
    m.id = QStringLiteral("0102042100000%1").arg(n, 3, 10, QLatin1Char('0'));
    m.chapter = QStringLiteral("010204");
    m.type = 21;
    m.key = QStringLiteral("AC");
    m.stem = SourceRichText(QStringLiteral("多选题%1").arg(n));
    m.order = ++order;
    w.addQuestion(m);
  }
}
