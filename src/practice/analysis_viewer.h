#pragma once

#include "toolkit/screen_dialog.h"

class Dataset;
class RichTextView;

// 解析: the analysis of the current question, read-only.
class TFrmJx : public ScreenDialog {
  Q_OBJECT

 public:
  explicit TFrmJx(QWidget* parent = nullptr);
  // Shows a field of the data set's current record; a field that cannot be read
  // leaves the view empty.
  void BindAnalysis(Dataset& dataset, const QString& field);
  RichTextView* view() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  RichTextView* view_;
};

void ShowAnalysis(Dataset& dataset, const QString& field, QWidget* parent);
