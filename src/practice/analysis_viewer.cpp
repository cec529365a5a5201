#include "toolkit/screen_cursor.h"
#include "practice/analysis_viewer.h"

#include <QApplication>
#include <QPushButton>

#include "store/dataset.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

TFrmJx::TFrmJx(QWidget* parent) : ScreenDialog(parent) {
  setObjectName(QStringLiteral("TFrmJx"));
  setWindowTitle(QStringLiteral("解析"));
  setFont(InterfaceFont(14));
  setFixedSize(596, 359);
  view_ = new RichTextView(this);
  view_->setObjectName(QStringLiteral("analysis"));
  view_->setAccessibleName(QStringLiteral("解析"));
  view_->setGeometry(4, 4, 588, 317);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setGeometry(513, 329, 75, 25);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmJx::BindAnalysis(Dataset& dataset, const QString& field) {
  try {
    view_->setStoredText(dataset.field(field).toByteArray());
  } catch (const std::exception&) {
    view_->clear();
  }
}

void TFrmJx::showEvent(QShowEvent* event) {
  SetBusyCursor(false);
  ScreenDialog::showEvent(event);
}

void ShowAnalysis(Dataset& dataset, const QString& field, QWidget* parent) {
  SetBusyCursor(true);
  TFrmJx viewer(parent);
  viewer.BindAnalysis(dataset, field);
  ModalResponder::exec(&viewer, {QStringLiteral("screen"), viewer.windowTitle(), {}, {}});
}
