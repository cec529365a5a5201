#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "toolkit/screen_dialog.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;
class Bank;
class WebCopy;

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
class UpgradeWindow : public ScreenDialog {
  Q_OBJECT

 public:
  UpgradeWindow(Bank& dm, QWidget* parent = nullptr);

  int methodIndex() const;
  void setMethodIndex(int index);
  WebCopy* webCopy() const { return webCopy_; }
  // The private folder of the download under way (empty when none): it and the file
  // in it are removed once the file was merged or given up.
  QString downloadFolder() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closingStep() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildControls();
  void switchUpgradeMethod();
  void chooseUpgradeFile();
  void startUpgrade();
  void StartDownload(const QString& address);
  void WebCopyDone();

  void dropDownload();

  Bank& dm_;
  WebCopy* webCopy_;
  std::unique_ptr<QTemporaryDir> download_;
  bool closing_ = false;
  QButtonGroup* methods_;
  QLineEdit* path_;
  QToolButton* folder_;
  QLineEdit* address_;
  QPushButton* start_;
  QPushButton* close_;
};
