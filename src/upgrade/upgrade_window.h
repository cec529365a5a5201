#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "toolkit/screen_dialog.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM1;
class TWebCopy;

// Product settings of the upgrade window.
namespace UpgradeProduct {
// The methods offered, by index: 0 the local file, 1 the download. As delivered the
// product offers the local file only; adding the second entry switches the download on.
extern QStringList methods;
QStringList DeliveredMethods();
QString NetworkMethodName();
// The maker's update site, pre-filled in the address field.
extern QString defaultAddress;
// A download larger than this is given up: no upgrade file comes near it.
extern qint64 maxDownloadBytes;
}  // namespace UpgradeProduct

// The name a downloaded upgrade file must have.
QString DownloadedUpgradeName();

// 题库升级: merges an upgrade file chosen on disk or, when the product offers it,
// downloaded first. Opened by the main menu's "sj".
class Tfrmstxz : public ScreenDialog {
  Q_OBJECT

 public:
  Tfrmstxz(TDM1& dm, QWidget* parent = nullptr);

  int methodIndex() const;
  void setMethodIndex(int index);
  TWebCopy* webCopy() const { return webCopy_; }
  // The private folder of the download under way (empty when none): it and the file
  // in it are removed once the file was merged or given up.
  QString downloadFolder() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closingStep() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  void RadioGroup1Click();
  void SpeedButton1Click();
  void BitBtn1Click();
  void StartDownload(const QString& address);
  void WebCopyDone();

  void dropDownload();

  TDM1& dm_;
  TWebCopy* webCopy_;
  std::unique_ptr<QTemporaryDir> download_;
  bool closing_ = false;
  QButtonGroup* methods_;
  QLineEdit* path_;
  QToolButton* folder_;
  QLineEdit* address_;
  QPushButton* start_;
  QPushButton* close_;
};
