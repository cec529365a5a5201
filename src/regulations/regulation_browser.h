#pragma once

#include "toolkit/screen_dialog.h"
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class Bank;

// 考试大纲/知识点: the regulation catalogue with its progress counters; a regulation
// opens into its articles (the knowledge points), with each article's text and
// counters, a narrowing to the key articles and practice on one article's questions.
class RegulationBrowser : public ScreenDialog {
  Q_OBJECT

 public:
  enum class View { Catalogue, Articles };

  explicit RegulationBrowser(Bank& dm, QWidget* parent = nullptr);
  ~RegulationBrowser() override;

  void SetupCatalogueGrid();
  void LoadCatalogue();
  // Data row (0-based) whose name contains the search box's text, or -1.
  int FindRegulationRow() const;
  void findRegulation();
  void openChosenRegulation();
  void SwitchView(View view);
  void openChosenListItem();
  bool ToggleKeyArticles(int flag);
  void showKeyArticles();
  void practiseArticleQuestions();
  void goBack();
  void leave();
  // 全文: the search window over the articles; a chosen article is shown here.
  void searchArticles();
  // Opens the article's regulation and selects the article.
  void ShowArticle(const QString& articleId);

  // For tests and the lead's wiring.
  const QStringList& catalogueIds() const { return catalogueIds_; }
  int keyThreshold() const { return keyThreshold_; }
  int keyFlag() const { return keyFlag_; }
  View view() const { return view_; }
  QTableWidget* grid() const { return grid_; }
  // The article list of the open regulation; null in the catalogue view.
  QListWidget* articleList() const;

 protected:
  void showEvent(QShowEvent* event) override;
  // Every way out (退出, Esc, the window's close) releases the borrowed handles.
  void closingStep() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class ArticlePanel;

  QPushButton* addButton(const QString& caption, const QString& name);
  void loadFromBank();
  void applyRowHeights();
  void computeKeyThreshold(int row, const QString& id);
  void BuildArticleList();
  void showArticlesFromFirst();
  void showCurrentArticleText();
  void ShowArticleNote();
  void showRegulationTip(int row);
  void refreshAfterPractice();

  Bank& dm_;
  bool compact_ = false;
  View view_ = View::Catalogue;
  QStringList catalogueIds_;
  int keyThreshold_ = 1;
  int keyFlag_ = 0;
  bool textBound_ = false;

  QLabel* title_;
  QTableWidget* grid_;
  ArticlePanel* panel_ = nullptr;
  QLineEdit* search_;
  QPushButton* find_;
  QPushButton* select_;
  QPushButton* fullText_;
  QPushButton* most_;
  QPushButton* question_;
  QPushButton* back_;
  QPushButton* exit_;
};
