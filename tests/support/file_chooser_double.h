#pragma once

#include <QString>
#include <QStringList>

#include "core/errors.h"
#include "platform/file_chooser.h"

// The file-open dialog: the user chooses `file` (or cancels when it is empty), or the dialog itself fails. With
// `system`, the system's own dialog opens instead, for a test to drive (FileDialogDriver).
class FileChooserDouble : public FileChooser {
 public:
  QString file;
  bool fails = false;
  bool system = false;
  QStringList titles;
  QStringList filters;

  QCoro::Task<std::optional<QString>> chooseFile(QString title, QString nameFilter) override {
    titles << title;
    filters << nameFilter;
    if (system) co_return co_await FileChooser::chooseFile(title, nameFilter);
    if (fails) throw AppError(QStringLiteral("تعذر فتح نافذة اختيار الملفات"));
    if (file.isEmpty()) co_return std::nullopt;
    co_return QString(file);  // a copy: GCC 12 moves a member named in co_return
  }
};
