#include "shell/menu_movie.h"

#include <QEvent>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>

#include "toolkit/clock.h"

namespace {

constexpr int kPaperCount = 5;
// The menu stays open for days; its date is checked once a minute.
constexpr int kDayCheckMs = 60 * 1000;

// The menu binds to paperTitles[0..4]; missing titles would show as "undefined".
QStringList FivePaperTitles(QStringList titles) {
  static const QString numerals = QStringLiteral("一二三四五");
  titles = titles.mid(0, kPaperCount);
  for (int i = titles.size(); i < kPaperCount; ++i) titles << QStringLiteral("模拟试卷") + numerals.at(i);
  return titles;
}

}  // namespace

void MenuHost::fscommand(const QString& word, const QString& argument) { Q_EMIT command(word, argument); }

MenuMovie::MenuMovie(const QStringList& paperTitles, QWidget* parent)
    : QQuickWidget(parent), host_(new MenuHost(this)) {
  // No accessible name here: Qt 6.4 crashes when an accessibility client lists a
  // QQuickWidget whose accessibility was touched before it joined its window.
  setResizeMode(QQuickWidget::SizeRootObjectToView);
  rootContext()->setContextProperty(QStringLiteral("host"), host_);
  setPaperTitles(paperTitles);
  connect(host_, &MenuHost::command, this, &MenuMovie::command);
  showToday();
  setStatusLine(QStringLiteral("请选择一项，开始今天的学习"));
  auto* dayWatch = new QTimer(this);
  dayWatch->setObjectName(QStringLiteral("dayWatch"));
  dayWatch->setInterval(kDayCheckMs);
  connect(dayWatch, &QTimer::timeout, this, &MenuMovie::showToday);
  dayWatch->start();
}

void MenuMovie::showToday() {
  const QDate today = AppClock::today();
  if (today == shownDay_) return;
  shownDay_ = today;
  rootContext()->setContextProperty(QStringLiteral("menuDate"), MenuDateText(today));
}

void MenuMovie::setStatusLine(const QString& text) {
  rootContext()->setContextProperty(QStringLiteral("menuStatus"), text);
}

void MenuMovie::setPaperTitles(const QStringList& titles) {
  paperTitles_ = FivePaperTitles(titles);
  rootContext()->setContextProperty(QStringLiteral("paperTitles"), paperTitles_);
}

bool MenuMovie::load(const QString& qmlPath) {
  if (!QFileInfo(qmlPath).isFile()) {
    clear();
    return false;
  }
  setSource(QUrl::fromLocalFile(QFileInfo(qmlPath).absoluteFilePath()));
  if (status() == QQuickWidget::Ready && rootObject()) {
    showPaused();
    return true;
  }
  clear();
  return false;
}

void MenuMovie::clear() { setSource(QUrl()); }

// A modal window blocks the menu's window, which passes the news on to its children.
bool MenuMovie::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      shown_ = event->type() == QEvent::Show;
      break;
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
      blocked_ = event->type() == QEvent::WindowBlocked;
      break;
    default:
      return QQuickWidget::event(event);
  }
  const bool handled = QQuickWidget::event(event);
  showPaused();
  return handled;
}

void MenuMovie::showPaused() {
  if (QObject* root = rootObject()) root->setProperty("paused", blocked_ || !shown_);
}

QString MenuDateText(const QDate& day) {
  static const QString weekdays = QStringLiteral("一二三四五六日");
  return QStringLiteral("%1年%2月%3日  星期").arg(day.year()).arg(day.month()).arg(day.day()) +
         weekdays.at(day.dayOfWeek() - 1);
}

QString MenuPlayerPackages() {
  return QStringLiteral("qml6-module-qtquick qml6-module-qtqml-workerscript qml6-module-qtquick-shapes");
}

bool IsMenuPlayerInstalled() {
  QQmlEngine engine;
  QQmlComponent probe(&engine);
  probe.setData("import QtQuick\nItem {}", QUrl());
  return probe.status() == QQmlComponent::Ready;
}
