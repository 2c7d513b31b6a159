#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <optional>

#include "app_export.h"

// Sharing on the desktop, which has no share sheet: the user picks a folder, the files are copied into it under
// their own names and the folder is opened.
class APP_EXPORT FileSharing : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // True when the files were copied; false when the user picked no folder. A file that cannot be written throws.
  QCoro::Task<bool> shareFiles(QStringList files);

 protected:
  virtual QCoro::Task<std::optional<QString>> pickFolder();
  virtual void openFolder(const QString& folder);
};
