#pragma once

#include "toolkit/screen_dialog.h"

class Dataset;
class QPlainTextEdit;

// 笔记: the learner's note on the current question, kept in a field of a data set.
class NoteEditor : public ScreenDialog {
  Q_OBJECT

 public:
  explicit NoteEditor(QWidget* parent = nullptr);
  // An editor that goes without its note saved leaves the record as it was.
  ~NoteEditor() override;
  // Puts the data set's current record in edit state and edits the field.
  void BindNote(Dataset& dataset, const QString& field);

 protected:
  // The note is stored before the editor may go; a bank that refuses it keeps the
  // editor open with the note on it (closing again tries again).
  bool mayClose() override;

 private:
  void saveNote();

  QPlainTextEdit* text_;
  Dataset* dataset_ = nullptr;
  QString field_;
  QString stored_;  // the note as the bank holds it
  bool saved_ = false;
};

// Opens the notes editor on a field and reports whether the note is filled (noteFilled).
bool EditNote(Dataset& dataset, const QString& field, QWidget* parent);
