/*
 * Connects the update service's requests to the navigator. A requested prompt becomes a dialog
 * that is given this object, so its buttons can call download() and remindLater(); showPrompt()
 * waits for the dialog and then tells the service that the prompt has closed. Service and
 * navigator are not owned, and either may go first.
 */
#include "presentation/updates/update_prompter.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/navigator.h"
#include "services/updates/app_update_service.h"
#include "services/updates/release_version.h"

UpdatePrompter::UpdatePrompter(AppUpdateService& updates, Navigator& navigator, QObject* parent)
    : QObject(parent), m_updates(&updates), m_navigator(&navigator) {
  // The signal's handler cannot wait for the dialog, so the coroutine is detached; having this
  // object as the connection's context drops the connection when it is destroyed.
  connect(&updates, &AppUpdateService::promptRequested, this, [this](const QVariantMap& release, bool mandatory) {
    detach(showPrompt(release, mandatory), lcUpdates(), QStringLiteral("Showing the update prompt"));
  });
  connect(&updates, &AppUpdateService::notice, this, &UpdatePrompter::showNotice);
}

QVariantMap UpdatePrompter::promptProperties(const QVariantMap& release, bool mandatory,
                                             const QString& currentVersion) {
  QString title = release.value(QStringLiteral("title")).toString().trimmed();
  // A title that is missing or only whitespace falls back to one of two texts, depending on
  // whether the update is mandatory.
  if (title.isEmpty()) title = mandatory ? QStringLiteral("تحديث إجباري متوفر") : QStringLiteral("تحديث جديد متوفر");
  const QString version = release.value(QStringLiteral("version")).toString();
  // In the version chip only the running version goes through withoutBuildNumber(); the release's
  // version is shown as the backend gave it.
  return {{QStringLiteral("mandatory"), mandatory},
          {QStringLiteral("title"), title},
          {QStringLiteral("versionChip"), QStringLiteral("الإصدار v") + version + QStringLiteral(" (حالي: v") +
                                              ReleaseVersion::withoutBuildNumber(currentVersion) + u')'},
          {QStringLiteral("releaseNotes"), release.value(QStringLiteral("release_notes")).toString().trimmed()},
          {QStringLiteral("downloadUrl"), release.value(QStringLiteral("download_url")).toString()}};
}

void UpdatePrompter::download(const QString& address) {
  if (m_updates) m_updates->openDownloadUrl(address);
}

void UpdatePrompter::remindLater() {
  // Postponing comes first, so the service knows of it before closing the route can let
  // showPrompt() go on to promptClosed().
  if (m_updates) m_updates->postponeUpdate();
  if (m_navigator) m_navigator->closeTopRoute();
}

// The release is taken by value: a coroutine that suspends must not rely on references to a
// signal's arguments.
QCoro::Task<void> UpdatePrompter::showPrompt(QVariantMap release, bool mandatory) {
  const AliveGuard self(this);
  QVariantMap properties = promptProperties(release, mandatory, m_updates->currentVersion());
  properties.insert(QStringLiteral("prompter"), QVariant::fromValue(this));
  // Without the root frame nothing opens, and the prompt counts as closed at once.
  if (m_navigator) {
    QCoro::Task<QVariant> closing = m_navigator->openDialog(kDialog, properties);
    co_await closing;
  }
  // The dialog may stay open for long, so both this object and the service are checked again
  // before the report.
  if (self && m_updates) m_updates->promptClosed();
}

void UpdatePrompter::showNotice(const QString& title, const QString& text) {
  // Without a navigator the notice is dropped, not kept for later.
  if (m_navigator) m_navigator->showSnackbar(SnackbarRequest{title, text, SnackbarRequest::Tone::Info});
}
