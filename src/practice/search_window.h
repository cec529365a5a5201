#pragma once

#include <QStringList>

#include "store/search_index.h"
#include "toolkit/screen_dialog.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class Bank;

// 搜索: finds text in the questions (stem, options, analysis, the learner's note) or
// in the articles, lists the hits with the found text marked, and opens the one
// double-clicked: a question in the practice screen on the set of hits; an article
// closes the window, and the browser that opened it shows the article.
class SearchWindow : public ScreenDialog {
  Q_OBJECT

 public:
  SearchWindow(Bank& dm, SearchKind kind, QWidget* parent = nullptr);

  // Runs a search as if typed and asked for.
  void search(const QString& text);
  QStringList hitIds() const { return hitIds_; }
  // The article chosen to be shown; empty when the window closed without one.
  QString chosenArticle() const { return chosenArticle_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void runSearch();
  void listHits(const SearchResult& result, const QStringList& terms);
  void openHit(int row);
  QString statusText(const SearchResult& result, const QString& query) const;

  Bank& dm_;
  SearchKind kind_;
  QString chosenArticle_;
  QStringList hitIds_;
  QLineEdit* text_;
  QPushButton* find_;
  QLabel* status_;
  QStandardItemModel* hits_;
  QListView* results_;
  QPushButton* open_;
};
