#include "platform/file_chooser.h"

#include <QCoroSignal>
#include <QStandardPaths>
#include <memory>

QCoro::Task<std::optional<QString>> chooseWithFileDialog(QString title, QFileDialog::FileMode mode,
                                                         QString nameFilter) {
  // The dialog is the coroutine's own and is deleted after its answer is read: a dialog that deletes itself on
  // closing drops the queued answer the wait resumes on, and the wait would never end.
  const std::unique_ptr<QFileDialog> dialog = std::make_unique<QFileDialog>(
      nullptr, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog->setFileMode(mode);
  if (mode == QFileDialog::Directory) dialog->setOption(QFileDialog::ShowDirsOnly);
  if (!nameFilter.isEmpty()) dialog->setNameFilter(nameFilter);
  dialog->open();
  const int result = co_await qCoro(dialog.get(), &QDialog::finished);
  if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return dialog->selectedFiles().first();
}

QCoro::Task<std::optional<QString>> FileChooser::chooseFile(QString title, QString nameFilter) {
  return chooseWithFileDialog(std::move(title), QFileDialog::ExistingFile, std::move(nameFilter));
}
