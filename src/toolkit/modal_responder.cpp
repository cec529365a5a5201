#include "toolkit/modal_responder.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>

namespace {

ModalResponder::Script currentScript;
QList<ModalResponder::Question> record;

QVariant Answer(const ModalResponder::Question& question) {
  record.append(question);
  return currentScript(question);
}

// The captions the box shows on its buttons, in the language installed.
QStringList ButtonNames(const QMessageBox& box, QMessageBox::StandardButtons buttons) {
  QStringList names;
  for (QMessageBox::StandardButton button : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
    if (buttons.testFlag(button)) names.append(box.button(button)->text().remove(QLatin1Char('&')));
  return names;
}

}  // namespace

namespace ModalResponder {

int exec(QDialog* dialog, const Question& question) {
  if (!currentScript) return dialog->exec();
  // The window still goes through show and close, so its events run as in the program.
  dialog->show();
  Question asked = question;
  asked.window = dialog;
  // A script that worked the window itself answers with an invalid value.
  const QVariant answer = Answer(asked);
  const int result = answer.isValid() ? answer.toInt() : dialog->result();
  if (dialog->isVisible()) dialog->done(result);
  return result;
}

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                       QMessageBox::StandardButtons buttons, QWidget* parent) {
  QMessageBox box(icon, caption, text, buttons, parent);
  if (currentScript) {
    const QVariant answer = Answer({QStringLiteral("messagebox"), caption, text, ButtonNames(box, buttons)});
    return answer.isValid() ? QMessageBox::StandardButton(answer.toInt()) : QMessageBox::Ok;
  }
  return QMessageBox::StandardButton(box.exec());
}

QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  if (currentScript) return Answer({QStringLiteral("open-file"), caption, filter, {}}).toString();
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
  if (currentScript) return Answer({QStringLiteral("save-file"), caption, filter, {}}).toString();
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString saveFileNameWithoutOverwriteCheck(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter, QString* selectedFilter) {
  if (currentScript) {
    const QVariant answer = Answer({QStringLiteral("save-file"), caption, filter, {}});
    const QStringList parts = answer.typeId() == QMetaType::QStringList ? answer.toStringList()
                                                                       : QStringList{answer.toString()};
    if (selectedFilter) *selectedFilter = parts.value(1, filter.section(QStringLiteral(";;"), 0, 0));
    return parts.value(0);
  }
  return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, QFileDialog::DontConfirmOverwrite);
}

bool openUrl(const QUrl& url) {
  if (currentScript) return Answer({QStringLiteral("open-url"), {}, url.toString(), {}}).toBool();
  return QDesktopServices::openUrl(url);
}

void setScript(const Script& script) { currentScript = script; }
void clearScript() { currentScript = nullptr; }
bool scripted() { return bool(currentScript); }
QList<Question> asked() { return record; }
void clearAsked() { record.clear(); }

}  // namespace ModalResponder

ScriptedResponder::ScriptedResponder(const ModalResponder::Script& script) {
  ModalResponder::clearAsked();
  ModalResponder::setScript(script);
}

ScriptedResponder::~ScriptedResponder() {
  ModalResponder::clearScript();
  ModalResponder::clearAsked();
}
