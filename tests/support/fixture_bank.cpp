#include "fixture_bank.h"

#include "bank_source.h"
#include "shell/services/app_state.h"
#include "toolkit/clock.h"

FixtureBank::FixtureBank(const Fill& fill) {
  BankWriter writer(bankPath(), BankKey());
  fill(writer);
  writer.finish();
}

std::unique_ptr<Bank> FixtureBank::open() const { return std::make_unique<Bank>(programDir()); }

std::unique_ptr<Bank> FixtureBank::openForScreens() const {
  AppClock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
  AppState::screenMode = QStringLiteral("1024");
  AppState::answerSteps = {{11, 600}};
  auto dm = open();
  dm->OpenTypeTable(1);
  return dm;
}

void FixtureBank::DefaultContent(BankWriter& writer) {
  writer.addUpgradeId(QStringLiteral("FIX-BASE"), QStringLiteral("QV-FIX"));
  writer.addType(1, {11, QStringLiteral("单选题"), 2, 1, 1.0});
  writer.addType(1, {21, QStringLiteral("多选题"), 1, 2, 1.5});
  writer.setPlan({0, 30, 60, QDate(2027, 6, 20), 60, 9000});
  writer.addChapter({QStringLiteral("01"), QStringLiteral("安全生产法律"), {}, QStringLiteral("1"), {}});
  writer.addChapter({QStringLiteral("0102"), QStringLiteral("安全生产法"), {}, QStringLiteral("1"), {}});
  writer.addChapter({QStringLiteral("010203"), QStringLiteral("从业人员的权利和义务"), QStringLiteral("注意权利与义务的区分"),
                     QStringLiteral("0"), SourceRichText(QStringLiteral("<b>先读条文</b>"))});
  writer.addChapter({QStringLiteral("xx"), QStringLiteral("xx"), {}, QStringLiteral("1"), {}});
  writer.addRegulation(QStringLiteral("A"), QStringLiteral("法律"));
  writer.addRegulation(QStringLiteral("A00001"), QStringLiteral("中华人民共和国安全生产法"));
  writer.addArticle(QStringLiteral("A00001001"), QStringLiteral("第一条"), SourceRichText(QStringLiteral("为了加强安全生产工作……")));
  writer.addArticle(QStringLiteral("A00001002"), QStringLiteral("第二条"), SourceRichText(QStringLiteral("在中华人民共和国领域内……")));
  for (int i = 1; i <= 3; ++i) {
    QuestionRow q;
    q.id = QStringLiteral("0102031100000%1").arg(i, 3, 10, QLatin1Char('0'));
    q.chapter = QStringLiteral("010203");
    q.key = QStringLiteral("B");
    q.stem = SourceRichText(QStringLiteral("题干%1").arg(i));
    q.points = i == 1 ? QStringList{QStringLiteral("A00001001"), QStringLiteral("A00001002")}
                      : QStringList{QStringLiteral("A00001001")};
    q.order = i;
    writer.addQuestion(q);
  }
}
