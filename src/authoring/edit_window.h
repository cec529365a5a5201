#pragma once

#include "authoring/authoring_widgets.h"

class QLabel;
class RichTextEditor;
class Bank;

// 试题修改: corrects the question the practice screen shows, in place: the current
// records of dm.Cn1Query_tm (the question) and dm.cn1query_nr (its texts), and for a
// part of a composite question its shared stem. Closes Accepted after "保存" and
// Rejected after "取消".
class EditWindow : public AuthoringWindow {
  Q_OBJECT

 public:
  EditWindow(Bank& dm, QWidget* parent = nullptr);

  RichTextEditor* stemEditor() const { return stem_; }
  RichTextEditor* analysisEditor() const { return analysis_; }
  // Shown only for a part of a composite question.
  RichTextEditor* sharedStemEditor() const { return sharedStem_; }
  QuestionAttributePanel* attributes() const { return attributes_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadFromBank();
  void loadTexts();
  void loadSharedStem(const QString& questionId);
  void loadType(int typeCode);
  void loadPoints();
  void arrangeEditors();
  void save();
  void writeBack();
  void writeTexts();
  void writeQuestion();

  Bank& dm_;
  bool loaded_ = false;
  bool hasSharedStem_ = false;
  QStringList loadedPointIds_;
  QLabel* sharedCaption_;
  RichTextEditor* sharedStem_;
  QLabel* stemCaption_;
  RichTextEditor* stem_;
  QLabel* analysisCaption_;
  RichTextEditor* analysis_;
  QuestionAttributePanel* attributes_;
};
