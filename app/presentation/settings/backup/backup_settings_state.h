#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AuthService;
class BackupService;

// The backup screen's three actions over the backup service: the spreadsheet archive and the JSON backup (each under
// a progress dialog nobody can dismiss, closed before the result's message), and the restore after its
// confirmation (and a second one when the backup would replace records newer than its own), which only the store's
// owner (or an administrator) may run; a cancelled file choice shows nothing.
class APP_EXPORT BackupSettingsState : public ViewState {
  Q_OBJECT
  QML_ELEMENT

 public:
  static inline const QString kProgressDialog = QStringLiteral("ExportProgressDialog");
  static inline const QString kRestoreDialog = QStringLiteral("RestoreConfirmDialog");

  // With the registered services.
  explicit BackupSettingsState(QObject* parent = nullptr);
  BackupSettingsState(BackupService* backup, AuthService* auth, Navigator* navigator, QObject* parent = nullptr);

  Q_INVOKABLE void exportSpreadsheet();
  Q_INVOKABLE void exportJson();
  // Asks first; its "استعادة الآن" calls restore().
  Q_INVOKABLE void askRestore();
  Q_INVOKABLE void restore();

  QCoro::Task<void> runExport(bool spreadsheet);
  QCoro::Task<void> runRestore();

 private:
  static QCoro::Task<bool> askOverwritingNewer(QPointer<Navigator> navigator, int newer);
  // Green "نجاح" with `success`, or red "خطأ" with the error, at the top.
  void showResult(const std::optional<QString>& error, const QString& success);

  QPointer<BackupService> m_backup;
  QPointer<AuthService> m_auth;
};
