#include "toolkit/saved_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "toolkit/fonts.h"
#include "toolkit/modal_responder.h"
#include "toolkit/screen_style.h"

namespace {

QPushButton* AddButton(const QString& text, const char* name, QWidget* parent, QHBoxLayout* row) {
  QPushButton* button = MakeDialogButton(text, QLatin1String(name), parent);
  row->addWidget(button);
  return button;
}

}  // namespace

SavedFileDialog::SavedFileDialog(const QString& title, const QString& message, const QString& path, QWidget* parent)
    : ScreenDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), path_(path) {
  setObjectName(QStringLiteral("SavedFileDialog"));
  setWindowTitle(title);
  setAccessibleName(title);
  setFont(InterfaceFont(12));

  auto* heading = new QLabel(message, this);
  heading->setObjectName(QStringLiteral("message"));
  auto* where = new QLabel(QDir::toNativeSeparators(path), this);
  where->setObjectName(QStringLiteral("path"));
  where->setAccessibleName(message + QDir::toNativeSeparators(path));
  where->setWordWrap(true);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  where->setStyleSheet(QStringLiteral("font-weight: bold;"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  connect(AddButton(QStringLiteral("打开"), "openFile", this, buttons), &QPushButton::clicked, this,
          &SavedFileDialog::openFile);
  connect(AddButton(QStringLiteral("打开所在文件夹"), "openFolder", this, buttons), &QPushButton::clicked, this,
          &SavedFileDialog::openFolder);
  connect(AddButton(QStringLiteral("关闭"), "closeButton", this, buttons), &QPushButton::clicked, this,
          &QDialog::accept);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(8);
  column->addWidget(heading);
  column->addWidget(where);
  column->addWidget(status_);
  column->addStretch();
  column->addLayout(buttons);
  setMinimumWidth(420);
}

void SavedFileDialog::openFile() {
  status_->setText(ModalResponder::openUrl(QUrl::fromLocalFile(path_))
                       ? QStringLiteral("已请系统打开这个文件；如果没有出现，说明本机没有能打开它的程序，可以打开所在文件夹找到它。")
                       : QStringLiteral("本机没有可以打开这个文件的程序，可以打开所在文件夹找到它。"));
}

void SavedFileDialog::openFolder() {
  const QString folder = QFileInfo(path_).absolutePath();
  status_->setText(ModalResponder::openUrl(QUrl::fromLocalFile(folder))
                       ? QStringLiteral("已请系统打开所在文件夹；如果没有出现，请按上面的位置自己找到它。")
                       : QStringLiteral("无法打开文件夹，请按上面的位置自己找到它。"));
}

void SavedFileDialog::paintEvent(QPaintEvent*) { PaintScreenBackground(this); }

void ShowSavedFile(const QString& title, const QString& message, const QString& path, QWidget* parent) {
  SavedFileDialog dialog(title, message, path, parent);
  ModalResponder::exec(&dialog, {QStringLiteral("dialog"), title, message + QDir::toNativeSeparators(path),
                                 {QStringLiteral("打开"), QStringLiteral("打开所在文件夹"), QStringLiteral("关闭")}});
}
