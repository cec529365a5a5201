#pragma once

#include <QHash>
#include <QWidget>
#include <functional>

class MenuMovie;
class Bank;

// The main window: borderless, maximised, white, filled by the menu movie whose
// buttons send command words to runMenuCommand.
class StartWindow : public QWidget {
  Q_OBJECT

 public:
  // Runs the create event: the font-size test and the screen mode.
  explicit StartWindow(Bank& dm, QWidget* parent = nullptr);

  // The command words of the menu: exact, letter case included; others do nothing.
  void runMenuCommand(const QString& word, const QString& argument);
  bool handles(const QString& word) const { return commands_.contains(word); }

  MenuMovie* movie() const { return movie_; }
  // Draws mock paper n and shows it in the exam window.
  void mnks(int paperNo);
  // Brings the window forward (a second start asked for it).
  void comeForward();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void loadFromBank();
  bool StudiedADayToday();
  void backUpAndCloseBank();
  void registerCommands();
  void quitWithPlanCheck();

  // The menu's footer shows today's target, read again after every screen.
  void showTodaysTarget();

  Bank& dm_;
  MenuMovie* movie_;
  bool shown_ = false;
  QHash<QString, std::function<void()>> commands_;
};

// True when the screen shows 96 logical pixels per inch.
bool IsNormalFontSize(int logicalDpiX);
// What the message says did not happen when a menu command failed on the bank
// ("无法打开学习计划：" …).
QString CommandFailureLead(const QString& word);
// "800" for a screen 800 wide or 600 high, else "1024".
QString ScreenModeFor(const QSize& screen);
