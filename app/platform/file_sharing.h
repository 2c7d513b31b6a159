#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <optional>

#include "app_export.h"

// Sharing on the desktop, which has no share sheet: the user picks a folder, the files are copied into it under
// their own names and the folder is opened. The text a share sheet would carry titles the folder dialog.
class APP_EXPORT FileSharing : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // True when the files were copied; false when the user picked no folder. A file that cannot be written throws.
  QCoro::Task<bool> shareFiles(QStringList files, QString text = {});

 protected:
  virtual QCoro::Task<std::optional<QString>> pickFolder(QString title);
  virtual void openFolder(const QString& folder);
};
