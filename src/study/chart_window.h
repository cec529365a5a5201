#pragma once

#include "toolkit/screen_dialog.h"
#include <array>

#include "study/chart_data.h"

class ChartView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class Bank;

// 成绩统计图: questions per chapter, times done and done wrongly, progress, the estimated
// score of each paper and the archived mock scores, as charts the learner can switch,
// print and save.
class ChartWindow : public ScreenDialog {
  Q_OBJECT

 public:
  ChartWindow(Bank& dm, QWidget* parent = nullptr);

  ChartView* chartView() const { return view_; }
  ChartKind shownKind() const { return kind_; }
  // Prints the shown chart on one landscape page; false when the printer fails.
  bool printChart(QPrinter& printer) const;
  // Writes the shown chart at its on-screen size as a BMP file.
  bool saveChartPicture(const QString& path, const char* format) const;
  void closingStep() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  QPushButton* addButton(const QString& caption, const QString& name);
  QCheckBox* addSwitch(const QString& caption, const QString& name);
  void applyLayout();
  void loadFromBank();
  void LoadChartData();
  void chartKindChange(int index);
  void legendPositionChange(int index);
  void view3DClick(bool on);
  void legendClick(bool on);
  void marksClick(bool on);
  void settingsClick();
  void saveAsClick();
  void printClick();
  void releaseHandles();
  Chart& shown() { return charts_[size_t(kind_)]; }
  void refresh();
  int totalLineTop() const;

  Bank& dm_;
  bool compact_ = false;
  std::array<Chart, kChartKinds> charts_;
  ChartKind kind_ = ChartKind::Frequency;
  ChartView* view_;
  QLabel* kindLabel_;
  QComboBox* kinds_;
  QLabel* legendLabel_;
  QComboBox* legendPositions_;
  QGroupBox* style_;
  QCheckBox* view3D_;
  QCheckBox* legend_;
  QCheckBox* marks_;
  QList<QPushButton*> buttons_;
};
