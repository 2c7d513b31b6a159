/*
 * Starts the exports and the restore as detached coroutines, so the screen's calls need not wait
 * for the backup service. The shared loading flag keeps a second run from starting while one is
 * going. The service answers with an optional text: no value means success, and a value is the
 * error showResult() displays. The screen may close during an await, so runExport() and
 * runRestore() check their alive guard before they touch members again.
 */
#include "presentation/settings/backup/backup_settings_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "services/auth/auth_service.h"
#include "services/backup/backup_service.h"

BackupSettingsState::BackupSettingsState(BackupService* backup, AuthService* auth, Navigator* navigator,
                                         QObject* parent)
    : ViewState(navigator, parent), m_backup(backup), m_auth(auth) {}

void BackupSettingsState::exportSpreadsheet() {
  detach(runExport(true), lcBackup(), QStringLiteral("[BackupSettingsView] The spreadsheet export"));
}

void BackupSettingsState::exportJson() {
  detach(runExport(false), lcBackup(), QStringLiteral("[BackupSettingsView] The JSON export"));
}

void BackupSettingsState::askRestore() {
  if (m_navigator) m_navigator->showDialog(kRestoreDialog, {{QStringLiteral("backup"), QVariant::fromValue(this)}});
}

void BackupSettingsState::restore() {
  detach(runRestore(), lcBackup(), QStringLiteral("[BackupSettingsView] The restore"));
}

QCoro::Task<void> BackupSettingsState::runExport(bool spreadsheet) {
  if (!m_backup || isLoading()) co_return;
  const AliveGuard self = alive();
  QPointer<Navigator> navigator = m_navigator;
  setLoading(true);
  if (navigator) navigator->showDialog(kProgressDialog);
  // The dialog just shown is the top route at this moment. Holding it lets the end of the export
  // close exactly this one, even if another route has opened above it.
  QPointer<QQuickItem> dialog = navigator ? navigator->topRoute() : nullptr;
  // GCC 12: the task named before its await.
  QCoro::Task<std::optional<QString>> work =
      spreadsheet ? m_backup->exportFullStoreDataToExcel() : m_backup->exportFullDatabaseJson();
  const std::optional<QString> result = co_await std::move(work);
  // Comes before the alive check, through the local navigator: the progress dialog must go even
  // when this state was destroyed during the export.
  if (navigator && dialog) navigator->closeRoute(dialog);
  if (!self) co_return;
  setLoading(false);
  showResult(result,
             spreadsheet ? QStringLiteral("تم تصدير أرشيف الإكسيل بنجاح") : QStringLiteral("تم تصدير نسخة JSON بنجاح"));
}

// The backup is older than what the store holds now for some records: the owner decides whether it replaces them.
// Without a screen to ask on, nothing newer is overwritten.
QCoro::Task<bool> BackupSettingsState::askOverwritingNewer(QPointer<Navigator> navigator, int newer) {
  if (!navigator) co_return false;
  QVariantMap properties;
  properties.insert(QStringLiteral("title"), QStringLiteral("بيانات أحدث من النسخة"));
  properties.insert(QStringLiteral("message"),
                    QStringLiteral("في المتجر الآن %1 سجل بنسخة أحدث من النسخة الاحتياطية، وستحل محلها البيانات "
                                   "الأقدم من الملف. هل تريد المتابعة؟")
                        .arg(newer));
  properties.insert(QStringLiteral("confirmText"), QStringLiteral("استعادة رغم ذلك"));
  properties.insert(QStringLiteral("destructive"), true);
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // An answer that carries no value converts to false, so closing the question without a choice
  // declines.
  co_return answer.toBool();
}

QCoro::Task<void> BackupSettingsState::runRestore() {
  if (!m_backup || isLoading()) co_return;
  // The restore replaces the store's data and queues it all for upload: the owner's decision.
  if (!m_auth || !(m_auth->isOwner() || m_auth->isAdmin())) {
    showResult(QStringLiteral("استعادة النسخ الاحتياطية متاحة لصاحب المتجر فقط"), {});
    co_return;
  }
  const AliveGuard self = alive();
  setLoading(true);
  // GCC 12: named first.
  BackupService::NewerRecordsQuestion askNewer = [navigator = m_navigator](int newer) {
    return askOverwritingNewer(navigator, newer);
  };
  QCoro::Task<std::optional<QString>> restoring = m_backup->restoreFromBackup(std::move(askNewer));
  const std::optional<QString> result = co_await std::move(restoring);
  if (!self) co_return;
  setLoading(false);
  // Cancelling arrives as a special error text, so it has to be caught before showResult() would
  // display it as a failure. A successful result holds no value and never equals it.
  if (result == BackupService::kCancelled) co_return;
  showResult(result, QStringLiteral("تم استعادة النسخة الاحتياطية بنجاح"));
}

void BackupSettingsState::showResult(const std::optional<QString>& error, const QString& success) {
  if (error) {
    showError(QStringLiteral("خطأ"), *error, true);
    return;
  }
  show(SnackbarRequest{QStringLiteral("نجاح"), success, SnackbarRequest::Tone::Success});
}
