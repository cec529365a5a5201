#include "practice/note_editor.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/services/app_state.h"
#include "store/dataset.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"

TFrmBj::TFrmBj(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TFrmBj"));
  setWindowTitle(QStringLiteral("笔记"));
  setFont(SongFont(14));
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

void TFrmBj::BindNote(Dataset& dataset, const QString& field) {
  dataset_ = &dataset;
  field_ = field;
  dataset.edit();
  text_->setPlainText(dataset.text(field));
}

void TFrmBj::saveNote() {
  if (saved_ || !dataset_) return;
  saved_ = true;
  const QString note = text_->toPlainText();
  if (note.trimmed().isEmpty()) {
    dataset_->cancel();
    AppState::noteFilled = 0;
    return;
  }
  dataset_->setField(field_, note);
  dataset_->post();
  AppState::noteFilled = 1;
}

void TFrmBj::closeEvent(QCloseEvent* event) {
  saveNote();
  QDialog::closeEvent(event);
}

void TFrmBj::done(int result) {
  saveNote();
  QDialog::done(result);
}

bool EditNote(Dataset& dataset, const QString& field, QWidget* parent) {
  TFrmBj editor(parent);
  editor.BindNote(dataset, field);
  ModalResponder::exec(&editor, {QStringLiteral("screen"), editor.windowTitle(), {}, {}});
  return AppState::noteFilled == 1;
}
