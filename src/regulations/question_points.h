#pragma once

#include "toolkit/screen_dialog.h"
#include <QStringList>

#include "store/dataset.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class RichTextView;
class Bank;

// 相关考点: the regulation articles a question is linked to, with the text of the
// selected article and the name of its regulation. Reads the bank only.
class QuestionPoints : public ScreenDialog {
  Q_OBJECT

 public:
  explicit QuestionPoints(Bank& dm, QWidget* parent = nullptr);

  // Reads the question's knowledge-point slots; false for a question without points
  // or an unknown question.
  bool LoadQuestionPoints(const QString& questionId);
  const QStringList& pointIds() const { return pointIds_; }
  QListWidget* articleList() const { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadFromBank();
  void layOut();
  void showArticle(int line);
  void showRegulationName(const QString& regulationId);
  void showCurrentArticleText();

  Bank& dm_;
  Dataset articles_;
  QStringList pointIds_;
  QLabel* heading_;
  QSplitter* splitter_;
  QListWidget* list_;
  RichTextView* text_;
  QWidget* bottomBar_;
  QPushButton* close_;
};

// The knowledge points of a question, as the practice and exam screens open them:
// shown modally only when the question has points. Answers whether it was shown.
bool ShowQuestionPoints(Bank& dm, const QString& questionId, QWidget* parent);
