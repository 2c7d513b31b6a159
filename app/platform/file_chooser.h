#pragma once

#include <QCoroTask>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <optional>

#include "app_export.h"

// The system's file dialog, right to left in the program's language: the chosen file or folder (as `mode` asks);
// none when the user closed it without choosing. `nameFilter` limits the files offered (as "Excel (*.xlsx)").
APP_EXPORT QCoro::Task<std::optional<QString>> chooseWithFileDialog(QString title, QFileDialog::FileMode mode,
                                                                    QString nameFilter = {});

// The system's file-open dialog for one existing file.
class APP_EXPORT FileChooser : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The chosen file's path; none when the user closed the dialog without choosing. `nameFilter` limits the files
  // offered (as "Excel (*.xlsx)"); empty, any file.
  virtual QCoro::Task<std::optional<QString>> chooseFile(QString title, QString nameFilter = {});
};
