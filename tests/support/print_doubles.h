#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "core/errors.h"
#include "platform/file_sharing.h"
#include "platform/printer_access.h"

// The system print dialog, which a test cannot click through: it records what it was given and answers as told.
// Printer lists and direct printing stay real.
class DialogDoublePrinterAccess : public PrinterAccess {
 public:
  struct Call {
    QByteArray pdf;
    QString jobName;
  };
  QList<Call> dialogCalls;
  bool dialogResult = false;
  bool dialogFails = false;

  QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName) override {
    dialogCalls.append({pdf, jobName});
    if (dialogFails) throw AppError(QStringLiteral("الطابعة غير متصلة"));
    co_return dialogResult;
  }
};

// The folder picker and the file manager: the user picks `picked` (or cancels when `cancel` is set).
class FolderPickerDoubleSharing : public FileSharing {
 public:
  QTemporaryDir picked;
  bool cancel = false;
  QStringList opened;
  QStringList titles;  // of the folder dialogs, in order
  bool system = false;  // the system's own folder dialog opens, for a test to drive (FileDialogDriver)

 protected:
  QCoro::Task<std::optional<QString>> pickFolder(QString title) override {
    titles << title;
    if (system) co_return co_await FileSharing::pickFolder(title);
    if (cancel) co_return std::nullopt;
    co_return picked.path();
  }
  void openFolder(const QString& folder) override { opened << folder; }
};
