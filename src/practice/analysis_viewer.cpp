/*
 * Shows one stored rich-text field of a data set's current record in a fixed-size dialog, with a
 * heading label that follows the window title. ShowAnalysis turns the busy cursor on, builds and
 * fills the dialog, and runs it modally. showEvent turns the cursor off once the dialog appears,
 * so the busy cursor covers the loading in between.
 */
#include "toolkit/screen_cursor.h"
#include "practice/analysis_viewer.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

#include "store/dataset.h"
#include "toolkit/elided_label.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/rich_text_view.h"

AnalysisViewer::AnalysisViewer(QWidget* parent) : ScreenDialog(parent) {
  setObjectName(QStringLiteral("AnalysisViewer"));
  setWindowTitle(QStringLiteral("解析"));
  setFont(InterfaceFont(14));
  setFixedSize(596, 359);
  heading_ = new ElidedLabel(this);
  heading_->setObjectName(QStringLiteral("heading"));
  heading_->setFont(InterfaceFont(15, true));
  heading_->setGeometry(8, 4, 580, 26);
  // The title was set before the heading existed, so it is copied here once; later title changes
  // reach the heading through changeEvent.
  heading_->setWholeText(windowTitle());
  view_ = new RichTextView(this);
  view_->setObjectName(QStringLiteral("analysis"));
  view_->setAccessibleName(QStringLiteral("解析"));
  view_->setGeometry(4, 32, 588, 289);
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("closeButton"));
  close->setGeometry(513, 329, 75, 25);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void AnalysisViewer::BindAnalysis(Dataset& dataset, const QString& field) {
  try {
    view_->setStoredText(dataset.field(field).toByteArray());
  } catch (const std::exception&) {
    view_->clear();
  }
}

void AnalysisViewer::changeEvent(QEvent* event) {
  // setWindowTitle in the constructor fires this event while heading_ is still null, which this
  // check tolerates.
  if (event->type() == QEvent::WindowTitleChange && heading_) heading_->setWholeText(windowTitle());
  ScreenDialog::changeEvent(event);
}

void AnalysisViewer::showEvent(QShowEvent* event) {
  SetBusyCursor(false);
  ScreenDialog::showEvent(event);
}

void ShowAnalysis(Dataset& dataset, const QString& field, QWidget* parent) {
  SetBusyCursor(true);
  AnalysisViewer viewer(parent);
  viewer.BindAnalysis(dataset, field);
  ModalResponder::exec(&viewer, {QStringLiteral("screen"), viewer.windowTitle(), {}, {}});
}
