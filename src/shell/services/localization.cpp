/*
 * Makes Qt use simplified Chinese for its locale and its own translated texts. It also sets
 * LC_TIME to Chinese around the creation of the application object, then puts the learner's value
 * back.
 */
#include "shell/services/localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallChineseLocale(QCoreApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  QLocale::setDefault(chinese);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* module : {"qtbase", "qtdeclarative"}) {
    // Parented to the application so an installed translator stays alive; one whose files did not
    // load is deleted at once.
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QString::fromLatin1(module), QStringLiteral("_"), folder))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
  }
}

std::optional<QByteArray> PreferChineseDates() {
  std::optional<QByteArray> learners;
  // Unset and empty are told apart, so the give-back can unset the variable rather than leave it
  // empty.
  if (qEnvironmentVariableIsSet("LC_TIME")) learners = qgetenv("LC_TIME");
  qputenv("LC_TIME", "zh_CN.UTF-8");
  return learners;
}

void GiveBackLearnersDates(const std::optional<QByteArray>& learners) {
  (void)QLocale::system();  // read now, while the Chinese setting stands
  if (learners)
    qputenv("LC_TIME", *learners);
  else
    qunsetenv("LC_TIME");
}
