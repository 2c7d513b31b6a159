#include "platform/file_chooser.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

QCoro::Task<std::optional<QString>> FileChooser::chooseFile(QString title, QString nameFilter) {
  QPointer<QFileDialog> dialog =
      new QFileDialog(nullptr, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!nameFilter.isEmpty()) dialog->setNameFilter(nameFilter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty()) co_return std::nullopt;
  co_return dialog->selectedFiles().first();
}
