#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QMutex>

#include "fixture_bank.h"
#include "toolkit/logging.h"

namespace {

QStringList captured;
QMutex capturedGuard;

void Capture(QtMsgType, const QMessageLogContext&, const QString& message) {
  const QMutexLocker lock(&capturedGuard);
  captured << message;
}

// Every category of the program speaking at its most detailed, into a list.
class EveryLogLine {
 public:
  EveryLogLine() {
    captured.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("quorvane.*=true"));
    previous_ = qInstallMessageHandler(Capture);
  }
  ~EveryLogLine() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }

 private:
  QtMessageHandler previous_;
};

}  // namespace

TEST(LoggingTest, CategoriesAreQuietUnlessTurnedOn) {
  for (const QLoggingCategory& category : {std::cref(lcShell()), std::cref(lcStore()), std::cref(lcUpgrade())}) {
    EXPECT_FALSE(category.isDebugEnabled()) << category.categoryName();
    EXPECT_FALSE(category.isInfoEnabled()) << category.categoryName();
    EXPECT_TRUE(category.isWarningEnabled()) << category.categoryName();
  }
}

TEST(LoggingTest, NeitherTheBankKeyNorAPasswordIsEverLogged) {
  const EveryLogLine lines;
  const QByteArray rightKey = BankKey();
  FixtureBank bank;
  EXPECT_TRUE(bank.open()->connected());
  // A wrong key is logged as a failure, without the key that was tried or the right one.
  qputenv("QUORVANE_BANK_KEY", "a-wrong-key-1234");
  EXPECT_FALSE(bank.open()->connected());
  qputenv("QUORVANE_BANK_KEY", rightKey);
  ASSERT_EQ(BankKey(), rightKey);
  qCInfo(lcUpgrade) << LoggableUrl(QUrl(QStringLiteral("ftp://learner:s3cret-pass@example.org/up/tq.mdb")));

  ASSERT_FALSE(captured.isEmpty());
  const QString all = captured.join(QLatin1Char('\n'));
  EXPECT_TRUE(all.contains(QStringLiteral("opened the bank"))) << qPrintable(all);
  EXPECT_TRUE(all.contains(QStringLiteral("ftp://example.org/up/tq.mdb"))) << qPrintable(all);
  for (const QString& secret : {QString::fromLatin1(rightKey), QStringLiteral("a-wrong-key-1234"),
                                QStringLiteral("s3cret-pass"), QStringLiteral("learner")})
    EXPECT_FALSE(all.contains(secret)) << qPrintable(secret);
}
