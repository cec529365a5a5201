#pragma once

#include "toolkit/screen_dialog.h"

class Dataset;
class ElidedLabel;
class RichTextView;

// 解析: the analysis of the current question, read-only, under a heading that repeats
// the window's title (解析, or 解析指导 with its chapter), for a window manager that
// shows no title bar and for a screen reader.
class AnalysisViewer : public ScreenDialog {
  Q_OBJECT

 public:
  explicit AnalysisViewer(QWidget* parent = nullptr);
  // Shows a field of the data set's current record; a field that cannot be read
  // leaves the view empty.
  void BindAnalysis(Dataset& dataset, const QString& field);
  RichTextView* view() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  ElidedLabel* heading_ = nullptr;
  RichTextView* view_;
};

void ShowAnalysis(Dataset& dataset, const QString& field, QWidget* parent);
