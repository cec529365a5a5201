/*
 * Shows the question-bank upgrade dialog, in which the user either picks an upgrade file on disk
 * to merge into the Bank or, when the product's method list has a second entry, downloads one with
 * WebCopy into a private temporary folder and merges it once the copy ends. The checked radio id
 * decides which input is visible (the path field with its folder button, or the address field),
 * and startUpgrade sends the request to ImportUpgradeFile or StartDownload. download_ holds the
 * download folder from StartDownload until WebCopyDone or closingStep drops it. closing_ makes a
 * WebCopyDone that arrives while the window closes skip the import.
 */
#include "upgrade/upgrade_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

#include "shell/services/message_dialog.h"
#include "store/bank.h"
#include "toolkit/screen_style.h"
#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "upgrade/upgrade_import.h"
#include "upgrade/web_copy.h"

namespace UpgradeProduct {

// One entry as delivered, so buildControls creates only radio 0 and button(kNetworkMethod) is
// null.
QStringList DeliveredMethods() { return {QStringLiteral("本地升级")}; }
QString NetworkMethodName() { return QStringLiteral("网络升级"); }
QStringList methods = DeliveredMethods();
QString defaultAddress = QStringLiteral("http://update.quorvane.cn/tk/Updbexer.mdb");
// 512 << 20 = 536,870,912 bytes, passed as MaxSize of the single download item.
qint64 maxDownloadBytes = qint64(512) << 20;

}  // namespace UpgradeProduct

// WebCopy names its target after the last segment of the URL, so an address ending in any other
// name leaves this path absent and WebCopyDone reports "not found".
QString DownloadedUpgradeName() { return QStringLiteral("Updbexer.mdb"); }

namespace {

constexpr int kLocalMethod = 0;
constexpr int kNetworkMethod = 1;

// Sets both names and returns the widget, so creating and naming fit one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName) {
  widget->setObjectName(QLatin1String(name));
  widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace

UpgradeWindow::UpgradeWindow(Bank& dm, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm) {
  setObjectName(QStringLiteral("UpgradeWindow"));
  setWindowTitle(QStringLiteral("题库升级"));
  setAccessibleName(windowTitle());
  setFont(InterfaceFont(12));
  setFixedSize(305, 158);
  buildControls();

  // Parented to this window, so WebCopy's progress dialog is owned by it; OnCopyDone arrives on
  // the user-interface thread once the worker has ended.
  webCopy_ = new WebCopy(this);
  webCopy_->DlgCaption = QStringLiteral("正在下载......");
  webCopy_->DlgFileLabel = QStringLiteral("文件：");
  webCopy_->DlgProgressLabel = QStringLiteral("进度：");
  webCopy_->DlgRateLabel = QStringLiteral("传输率：");
  webCopy_->DlgCancelCaption = QStringLiteral("取消");
  connect(webCopy_, &WebCopy::OnCopyDone, this, &UpgradeWindow::WebCopyDone);
}

void UpgradeWindow::buildControls() {
  auto* advice = Named(new QLabel(QStringLiteral("建议先下载升级题库，然后选择本地升级！"), this), "advice",
                       QStringLiteral("建议先下载升级题库，然后选择本地升级！"));
  advice->setGeometry(10, 6, 285, 18);
  advice->setStyleSheet(QStringLiteral("color: #13294b;"));

  auto* group =
      Named(new QGroupBox(QStringLiteral("选择升级方式"), this), "methodGroup", QStringLiteral("选择升级方式"));
  group->setGeometry(8, 28, 289, 86);
  methods_ = new QButtonGroup(this);
  // Each radio's button id equals its list index, matching kLocalMethod and kNetworkMethod; index
  // 0 sits at x 12 and index 1 at x 122.
  for (int i = 0; i < UpgradeProduct::methods.size(); ++i) {
    auto* radio = new QRadioButton(UpgradeProduct::methods.at(i), group);
    radio->setObjectName(QStringLiteral("method%1").arg(i));
    radio->setAccessibleName(UpgradeProduct::methods.at(i));
    radio->setGeometry(12 + i * 110, 22, 100, 20);
    methods_->addButton(radio, i);
  }
  connect(methods_, &QButtonGroup::idClicked, this, [this] { switchUpgradeMethod(); });

  path_ = Named(new QLineEdit(group), "path", QStringLiteral("升级文件"));
  path_->setGeometry(12, 52, 236, 22);
  folder_ = Named(new QToolButton(group), "folder", QStringLiteral("选择升级文件"));
  folder_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  folder_->setToolTip(QStringLiteral("选择升级文件"));
  folder_->setGeometry(252, 51, 26, 24);
  connect(folder_, &QToolButton::clicked, this, [this] { chooseUpgradeFile(); });
  // Shares the path field's row (y 52); switchUpgradeMethod keeps only one of the two visible.
  address_ = Named(new QLineEdit(UpgradeProduct::defaultAddress, group), "address", QStringLiteral("网络地址"));
  address_->setGeometry(12, 52, 266, 22);

  start_ = Named(new QPushButton(QStringLiteral("开始升级"), this), "startButton", QStringLiteral("开始升级"));
  start_->setGeometry(128, 124, 80, 26);
  connect(start_, &QPushButton::clicked, this, [this] { startUpgrade(); });
  close_ = Named(new QPushButton(QStringLiteral("关闭"), this), "closeButton", QStringLiteral("关闭"));
  close_->setGeometry(216, 124, 80, 26);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);
  // Without this, no radio is checked and the path and address fields overlap.
  setMethodIndex(kLocalMethod);
}

// checkedId is -1 while no radio is checked; every caller treats anything but kNetworkMethod as
// local.
int UpgradeWindow::methodIndex() const { return methods_->checkedId(); }

void UpgradeWindow::setMethodIndex(int index) {
  // An index with no button, such as 1 when only one method is delivered, leaves the check
  // unchanged and only refreshes which fields are visible.
  if (QAbstractButton* radio = methods_->button(index)) radio->setChecked(true);
  switchUpgradeMethod();
}

void UpgradeWindow::showEvent(QShowEvent* event) {
  ScreenDialog::showEvent(event);
  // Each time the window is shown it starts again on the local method.
  setMethodIndex(kLocalMethod);
}

void UpgradeWindow::closingStep() {
  // A download still going is given up: its file is not imported.
  closing_ = true;
  // closing_ is set first, so the WebCopyDone that follows the cancel returns without importing;
  // its scope guard still removes the folder.
  if (webCopy_->running()) webCopy_->CancelCopy();
  else dropDownload();
  // The query is closed before the connection it runs on.
  dm_.Cn2Query1.close();
  dm_.ADOCn2.close();
}

void UpgradeWindow::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void UpgradeWindow::switchUpgradeMethod() {
  const bool local = methodIndex() != kNetworkMethod;
  path_->setVisible(local);
  folder_->setVisible(local);
  address_->setVisible(!local);
}

void UpgradeWindow::chooseUpgradeFile() {
  const QString chosen = ModalResponder::openFileName(this, QStringLiteral("选择升级文件"), QString(),
                                                      QStringLiteral("升级文件(*.mdb);;所有文件(*.*)"));
  if (!chosen.isEmpty()) path_->setText(QDir::toNativeSeparators(chosen));
}

void UpgradeWindow::startUpgrade() {
  // The path is not checked here; ImportUpgradeFile receives the trimmed text as typed.
  if (methodIndex() != kNetworkMethod) {
    const QString path = path_->text().trimmed();
    if (path.isEmpty()) {
      ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请点击文件夹按钮选择升级文件！"), 1, 1);
      return;
    }
    ImportUpgradeFile(dm_, path);
    return;
  }
  const QString address = address_->text().trimmed();
  if (address.isEmpty()) {
    ShowMessageDialog(QStringLiteral("提示"), QStringLiteral("请选择升级文件所在网络地址！"), 1, 1);
    // An emptied address is put back to the default and focused for another try.
    address_->setText(UpgradeProduct::defaultAddress);
    address_->setFocus();
    return;
  }
  StartDownload(address);
}

QString UpgradeWindow::downloadFolder() const { return download_ ? download_->path() : QString(); }

void UpgradeWindow::dropDownload() { download_.reset(); }

void UpgradeWindow::StartDownload(const QString& address) {
  // Returning before download_ is replaced keeps the folder of the run under way from being
  // deleted.
  if (webCopy_->running()) return;
  // A folder of its own (mode 0700, a name nobody can guess): nothing planted in the
  // shared temporary folder is written through or passes for the download.
  download_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorvane-upgrade-XXXXXX"));
  if (!download_->isValid()) {
    dropDownload();
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("无法创建临时目录！"), 1, 2);
    return;
  }
  // The run always has exactly one item, which is index 0 in WebCopyDone.
  webCopy_->Items.clear();
  TWebCopyItem& item = webCopy_->Items.add();
  item.URL = address;
  // WebCopy joins TargetDir and the file name directly, so the separator must be here.
  item.TargetDir = download_->path() + QLatin1Char('/');
  item.Protocol = wpHttp;
  item.MaxSize = UpgradeProduct::maxDownloadBytes;
  webCopy_->StartCopy();
}

void UpgradeWindow::WebCopyDone() {
  // Read before the guard; with no folder the path is empty, fails the exists test and is reported
  // as not found.
  const QString path = download_ ? download_->filePath(DownloadedUpgradeName()) : QString();
  const bool whole = webCopy_->itemComplete(0);
  // Merged or not, the downloaded file goes with its folder.
  const auto dropLater = qScopeGuard([this] { dropDownload(); });
  if (closing_ || webCopy_->cancelled()) return;
  // Checked before existence because a download stopped at the limit leaves its partial file in
  // place.
  if (webCopy_->itemTooLarge(0)) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("升级文件过大，已停止下载！"), 1, 2);
    return;
  }
  if (!QFileInfo::exists(path)) {
    ShowMessageDialog(QStringLiteral("错误"), QStringLiteral("未找到升级文件,请查看升级地址是否正确！"), 1, 2);
    return;
  }
  if (!whole) {
    // A body cut short is no upgrade file; it is not merged.
    const UpgradeMessage message = UpgradeMessageOf(UpgradeOutcome::CannotOpen);
    ShowMessageDialog(message.caption, message.text, 1, message.iconPage);
    return;
  }
  // Only a file that exists and arrived whole reaches the merge.
  ImportUpgradeFile(dm_, path);
}
