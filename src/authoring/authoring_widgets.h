#pragma once

#include "toolkit/screen_dialog.h"
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QValidator>
#include <QVector>
#include <functional>
#include <optional>

#include "authoring/question_authoring.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;
class Bank;

// Keeps whatever is typed in upper case (answer keys are option letters).
class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// A rich-text editor with a small bar for bold, italic, underline, size and colour:
// the formatting the stored RTF keeps.
class RichTextEditor : public QWidget {
  Q_OBJECT

 public:
  // name is the object name of the text box; its bar's controls carry it as a prefix.
  RichTextEditor(const QString& name, const QString& accessibleName, QWidget* parent = nullptr);
  QTextEdit* edit() const { return edit_; }

  // Shows stored rich text; the editor counts as unchanged afterwards.
  void load(const QByteArray& stored);
  // The text as RTF.
  QByteArray rtf() const;
  QString plainText() const;
  // True when the text or its formatting differs from what was loaded.
  bool changed() const;
  void clear();

 private:
  QToolButton* addStyleButton(const QString& caption, const QString& name, const QString& accessibleName);
  void mergeFormat(const std::function<void(QTextCharFormat&)>& change);
  void showFormatAtCursor();
  void spaceLines();

  QToolButton* bold_;
  QToolButton* italic_;
  QToolButton* underline_;
  QComboBox* size_;
  QComboBox* colour_;
  QTextEdit* edit_;
  QByteArray loaded_;  // the loaded text as this editor writes it
};

// The captions that differ between the entry and the editing window.
struct AttributeCaptions {
  QString optionCount;
  QString answer;
  QString type;
  QString addPoints;
  QString pointLimitMessage;  // shown when ten points are already linked
};

// Option count, answer, type and the linked knowledge points of a question, with the
// rules the two authoring windows share: the subjective-type rule and the picker.
class QuestionAttributePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLinkedPoints = 10;

  QuestionAttributePanel(Bank& dm, const AttributeCaptions& captions, QWidget* parent = nullptr);

  QSpinBox* optionCount() const { return optionCount_; }
  QLineEdit* answer() const { return answer_; }
  QComboBox* typeList() const { return typeList_; }
  QListWidget* pointList() const { return pointLabels_; }

  void setTypes(const QVector<QuestionType>& types);
  std::optional<QuestionType> selectedType() const;
  // Selects the type with that code; nothing is selected when no type has it.
  void selectTypeCode(int code);
  void selectFirstType();

  void enableAnswerFields();
  // Subjective types take one option and the key "1", both locked; others unlock both.
  void applyTypeRule();

  void setPointRowVisible(bool visible);
  void addPoint(const QString& id, const QString& label);
  void clearPoints();
  const QStringList& pointIds() const { return pointIds_; }
  QStringList pointLabels() const;
  // Opens the picker and appends the confirmed articles.
  void AddKnowledgePoints();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void removeSelectedPoint();

  Bank& dm_;
  AttributeCaptions captions_;
  QVector<QuestionType> types_;
  QStringList pointIds_;
  QSpinBox* optionCount_;
  QLineEdit* answer_;
  QComboBox* typeList_;
  QLabel* pointCaption_;
  QPushButton* addPoints_;
  QListWidget* pointLabels_;
};

// Windows of the authoring screens: drawn background, fixed designed size, and the
// compact arrangement (the designed one scaled) on 800-pixel screens.
class AuthoringWindow : public ScreenDialog {
  Q_OBJECT

 public:
  AuthoringWindow(const QSize& designedSize, const QSize& compactSize, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Places a widget at its designed rectangle (again, when it was placed before).
  void place(QWidget* widget, const QRect& designed);
  void layOut();
  QPushButton* addButton(const QString& caption, const QString& name, const QRect& designed);
  QLabel* addCaption(const QString& caption, const QRect& designed);

 private:
  QSize designedSize_;
  QVector<QPair<QPointer<QWidget>, QRect>> placements_;
};
