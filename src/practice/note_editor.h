#pragma once

#include "toolkit/screen_dialog.h"

class Dataset;
class QPlainTextEdit;

// 笔记: the learner's note on the current question, kept in a field of a data set.
class TFrmBj : public ScreenDialog {
  Q_OBJECT

 public:
  explicit TFrmBj(QWidget* parent = nullptr);
  // Puts the data set's current record in edit state and edits the field.
  void BindNote(Dataset& dataset, const QString& field);

 protected:
  void closingStep() override;

 private:
  void saveNote();

  QPlainTextEdit* text_;
  Dataset* dataset_ = nullptr;
  QString field_;
};

// Opens the notes editor on a field and reports whether the note is filled (noteFilled).
bool EditNote(Dataset& dataset, const QString& field, QWidget* parent);
