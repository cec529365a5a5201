#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <functional>

class QDialog;
class QWidget;

// Every modal question of the program goes through here: in the program the window
// is shown; under a test script the script answers and the question is recorded.
namespace ModalResponder {

struct Question {
  QString kind;     // "dialog", "messagebox", "open-file", "save-file", "open-url", "print"
  QString caption;  // window title
  QString text;     // message, or the dialog's own summary
  QStringList buttons;
  QDialog* window = nullptr;  // the dialog on screen, for scripts that work it
};

// Answers a question: the result a dialog's exec() would give, a chosen button,
// a file name, or true/false.
using Script = std::function<QVariant(const Question&)>;

// A window that shows itself modally; summary says what it asks, for the record.
int exec(QDialog* dialog, const Question& question);

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                       QMessageBox::StandardButtons buttons, QWidget* parent = nullptr);
QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
// A save dialog that leaves the overwrite question to the caller, who asks it through
// messageBox once the final name (with a default suffix) is known. selectedFilter,
// when given, receives the filter chosen (a script answers a path, or a path and a
// filter as a string list).
QString saveFileNameWithoutOverwriteCheck(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter, QString* selectedFilter = nullptr);
// The desktop's open action (help file, product pages, exported documents).
bool openUrl(const QUrl& url);

// Test hooks.
void setScript(const Script& script);
void clearScript();
bool scripted();
QList<Question> asked();
void clearAsked();

}  // namespace ModalResponder

// Installs a script for the lifetime of a test and records what was asked.
class ScriptedResponder {
 public:
  explicit ScriptedResponder(const ModalResponder::Script& script);
  ~ScriptedResponder();
  QList<ModalResponder::Question> asked() const { return ModalResponder::asked(); }
};
