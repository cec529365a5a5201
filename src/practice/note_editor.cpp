/*
 * Edits one text field of a data set's current record in a small dialog. BindNote puts the record
 * in edit state and remembers the stored text. Closing goes through mayClose, which calls saveNote
 * to post or cancel the edit, and the destructor cancels any edit that was never saved. The shared
 * AppState::noteFilled flag carries whether a note is present back to EditNote's caller.
 */
#include "practice/note_editor.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/services/app_state.h"
#include "shell/services/bank_failure.h"
#include "store/dataset.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

NoteEditor::NoteEditor(QWidget* parent) : ScreenDialog(parent) {
  setObjectName(QStringLiteral("NoteEditor"));
  setWindowTitle(QStringLiteral("笔记"));
  setFont(InterfaceFont(14));
  setFixedSize(392, 353);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName(QStringLiteral("note"));
  text_->setAccessibleName(QStringLiteral("笔记"));
  text_->setGeometry(8, 8, 377, 305);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* close = new QPushButton(QStringLiteral("关  闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setGeometry(309, 323, 75, 25);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void NoteEditor::BindNote(Dataset& dataset, const QString& field) {
  dataset_ = &dataset;
  field_ = field;
  dataset.edit();
  stored_ = dataset.text(field);
  text_->setPlainText(stored_);
  // The flag is set here as well, so a caller sees the stored note's state even when the editor
  // goes without saving.
  AppState::noteFilled = stored_.trimmed().isEmpty() ? 0 : 1;
}

NoteEditor::~NoteEditor() {
  if (dataset_ && !saved_ && dataset_->state() == Dataset::State::Edit) dataset_->cancel();
}

// A note emptied by the learner is deleted; one left empty or as it was writes nothing.
void NoteEditor::saveNote() {
  if (!dataset_) return;
  const QString note = text_->toPlainText();
  const bool empty = note.trimmed().isEmpty();
  // Blank over blank counts as unchanged, as does identical text, so cancel leaves edit state
  // without a write; e.g. "  " over an empty note writes nothing.
  if ((empty && stored_.trimmed().isEmpty()) || note == stored_) {
    dataset_->cancel();
  } else {
    // An emptied note is written as a null QString() rather than as the learner's whitespace.
    dataset_->setField(field_, empty ? QString() : note);
    dataset_->post();
  }
  AppState::noteFilled = empty ? 0 : 1;
  saved_ = true;
}

bool NoteEditor::mayClose() {
  if (saved_) return true;
  // saved_ stays false when the step fails, so the next close attempt calls saveNote again.
  return GuardBankStep(BankLead::kNoteNotSaved, [this] { saveNote(); });
}

bool EditNote(Dataset& dataset, const QString& field, QWidget* parent) {
  NoteEditor editor(parent);
  editor.BindNote(dataset, field);
  ModalResponder::exec(&editor, {QStringLiteral("screen"), editor.windowTitle(), {}, {}});
  return AppState::noteFilled == 1;
}
