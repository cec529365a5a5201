#pragma once

#include "toolkit/screen_dialog.h"
#include <QStringList>
#include <QVector>

class QComboBox;
class QListWidget;
class QStackedWidget;
class Bank;

// An article checked in the picker.
struct PickedPoint {
  QString id;     // tab_rule.ftid
  QString title;  // tab_rule.sn
};

// 欢迎: picks the articles (knowledge points) of one regulation to link to a question,
// keeping the total at seven; its second page holds the authoring instructions.
class PointPicker : public ScreenDialog {
  Q_OBJECT

 public:
  enum Page { SelectionPage = 0, InstructionsPage = 1 };
  static constexpr int kMaxPickedTotal = 7;

  PointPicker(Bank& dm, QWidget* parent = nullptr);

  void setPage(Page page);
  // How many points the question already has; the picker keeps the total at seven.
  void setExistingPointCount(int count) { existingPointCount_ = count; }

  // Results of a confirmed selection, in list order.
  QVector<PickedPoint> checkedPoints() const;
  QString regulationName() const;

  QComboBox* regulationList() const { return regulations_; }
  QListWidget* articleList() const { return articles_; }

  // The usage notes of the authoring screens, line by line.
  static QString InstructionsText();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildSelectionPage();
  QWidget* buildInstructionsPage();
  void LoadPickerRegulations();
  void loadArticles();
  void confirm();

  Bank& dm_;
  int existingPointCount_ = 0;
  bool loaded_ = false;
  QStackedWidget* pages_;
  QComboBox* regulations_;
  QStringList regulationIds_;
  QListWidget* articles_;
  QStringList articleIds_;
};

// Shows the instructions page modally.
void ShowAuthoringInstructions(Bank& dm, QWidget* parent);
