#pragma once

#include "authoring/authoring_widgets.h"

class QLabel;
class RichTextEditor;
class Bank;

// 试题录入: the learner adds questions of their own to one chapter. Each "保存" stores
// one complete question; the window stays open for the next.
class InputWindow : public AuthoringWindow {
  Q_OBJECT

 public:
  InputWindow(Bank& dm, QWidget* parent = nullptr);

  // The chapter the questions go to (tab_kmmc C1) and its name for the heading.
  void setChapter(const QString& chapterCode, const QString& chapterName);
  QString chapterCode() const { return chapterCode_; }
  // Questions saved since the window was made.
  int savedCount() const { return savedCount_; }

  RichTextEditor* stemEditor() const { return stem_; }
  RichTextEditor* analysisEditor() const { return analysis_; }
  QuestionAttributePanel* attributes() const { return attributes_; }

  void SaveNewQuestion();
  void Clear();

 protected:
  void closingStep() override;

 private:
  bool validate();
  NewQuestion collect() const;
  void openSettings();

  Bank& dm_;
  QString chapterCode_;
  int savedCount_ = 0;
  QLabel* heading_;
  RichTextEditor* stem_;
  RichTextEditor* analysis_;
  QuestionAttributePanel* attributes_;
};
