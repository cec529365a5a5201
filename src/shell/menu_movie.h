#pragma once

#include <QDate>
#include <QObject>
#include <QQuickWidget>
#include <QString>
#include <QStringList>

// The object the menu's buttons talk to: each click arrives as a short command
// word (and an argument, empty for every button of today's menu).
class MenuHost : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  Q_INVOKABLE void fscommand(const QString& word, const QString& argument);

 Q_SIGNALS:
  void command(const QString& word, const QString& argument);
};

// The animated main menu filling the main window. The picture itself lives in a
// QML file beside the executable so the art can change without a rebuild.
class MenuMovie : public QQuickWidget {
  Q_OBJECT

 public:
  // Titles of the five mock papers, shown on the mock-exam buttons.
  explicit MenuMovie(const QStringList& paperTitles = {}, QWidget* parent = nullptr);

  void setPaperTitles(const QStringList& titles);
  QStringList paperTitles() const { return paperTitles_; }

  // Shows the movie; false (and an empty widget) when the file is missing or broken.
  bool load(const QString& qmlPath);

  MenuHost* host() const { return host_; }

  // The footer's line while no button is pointed at (today's target, say).
  void setStatusLine(const QString& text);

 Q_SIGNALS:
  void command(const QString& word, const QString& argument);

 protected:
  bool event(QEvent* event) override;

 private:
  void clear();
  // The date line follows the program's clock, past midnight too.
  void showToday();
  // The movie's animations wait while nobody can see it: hidden, minimised, or under
  // a modal screen.
  void showPaused();

  MenuHost* host_;
  QStringList paperTitles_;
  QDate shownDay_;
  bool shown_ = false;
  bool blocked_ = false;
};

// The menu's date line: "2026年12月12日  星期六".
QString MenuDateText(const QDate& day);

// True when QtQuick can be loaded, i.e. the menu movie can play at all.
bool IsMenuPlayerInstalled();
// The Debian packages of the Qt Quick modules the menu imports.
QString MenuPlayerPackages();
