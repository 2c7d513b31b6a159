#include "platform/file_sharing.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include "core/errors.h"

QCoro::Task<bool> FileSharing::shareFiles(QStringList files, QString text) {
  QPointer<FileSharing> self(this);
  // Named, not a temporary of the await expression, which GCC 12 may destroy twice.
  const QString title = text.isEmpty() ? QStringLiteral("اختر مجلد الحفظ") : text;
  const std::optional<QString> folder = co_await pickFolder(title);
  if (!self || !folder) co_return false;
  const QDir target(*folder);
  for (const QString& file : files) {
    const QString copy = target.filePath(QFileInfo(file).fileName());
    if (QFile::exists(copy)) QFile::remove(copy);
    if (!QFile::copy(file, copy)) throw AppError(QStringLiteral("تعذر حفظ الملف في %1").arg(target.path()));
  }
  openFolder(target.path());
  co_return true;
}

QCoro::Task<std::optional<QString>> FileSharing::pickFolder(QString title) {
  QPointer<QFileDialog> dialog =
      new QFileDialog(nullptr, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return dialog->selectedFiles().first();
}

void FileSharing::openFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
