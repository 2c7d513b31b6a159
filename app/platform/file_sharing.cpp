#include "platform/file_sharing.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "core/errors.h"
#include "core/worker_task.h"
#include "platform/file_chooser.h"

namespace {

// A backup runs to hundreds of MiB: the copy runs on a worker, so that the window keeps turning.
// GCC 12: a plain function, not a coroutine.
QCoro::Task<bool> copyOnWorker(QString file, QString copy) {
  return runOnWorker([file = std::move(file), copy = std::move(copy)] {
    if (QFile::exists(copy)) QFile::remove(copy);
    return QFile::copy(file, copy);
  });
}

}  // namespace

QCoro::Task<bool> FileSharing::shareFiles(QStringList files, QString text) {
  QPointer<FileSharing> self(this);
  // GCC 12: named first.
  const QString title = text.isEmpty() ? QStringLiteral("اختر مجلد الحفظ") : text;
  const std::optional<QString> folder = co_await pickFolder(title);
  if (!self || !folder) co_return false;
  const QDir target(*folder);
  for (const QString& file : files) {
    const bool copied = co_await copyOnWorker(file, target.filePath(QFileInfo(file).fileName()));
    if (!self) co_return false;
    if (!copied) throw AppError(QStringLiteral("تعذر حفظ الملف في %1").arg(target.path()));
  }
  openFolder(target.path());
  co_return true;
}

QCoro::Task<std::optional<QString>> FileSharing::pickFolder(QString title) {
  return chooseWithFileDialog(std::move(title), QFileDialog::Directory);
}

void FileSharing::openFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
