/*
 * Decides whether the what's-new card is dismissed for the running build and which texts it shows.
 * The dismissal is a stored build version compared at construction, while the texts are worked out
 * on each read from the update service, whose signals are passed on as contentChanged.
 */
#include "presentation/updates/app_update_card_state.h"

#include "platform/key_value_store.h"
#include "platform/package_information.h"
#include "services/updates/app_update_service.h"
#include "services/updates/release_version.h"

namespace {

// Taken from a default-constructed model, so notesTitle() can tell a release's own title from the
// one filled in by default.
const QString kDefaultReleaseTitle = AppReleaseModel().title;
}  // namespace

AppUpdateCardState::AppUpdateCardState(KeyValueStore* store, AppUpdateService* updates, QObject* parent)
    : QObject(parent), m_store(store), m_updates(updates) {
  // Without a store the card counts as not dismissed, and a dismissal then lasts only as long as
  // this object.
  m_dismissed = m_store && m_store->value(kDismissedVersionKey).toString() == buildVersion();
  if (m_updates) {
    connect(m_updates, &AppUpdateService::versionChanged, this, &AppUpdateCardState::contentChanged);
    connect(m_updates, &AppUpdateService::latestReleaseChanged, this, &AppUpdateCardState::contentChanged);
  }
}

QString AppUpdateCardState::versionLabel() const {
  return m_updates ? m_updates->versionLabel()
                   : QStringLiteral("الإصدار v") + ReleaseVersion::withoutBuildNumber(buildVersion());
}

bool AppUpdateCardState::showsReleaseNotes() const {
  if (!m_updates || !m_updates->latestRelease()) return false;
  const AppReleaseModel& release = *m_updates->latestRelease();
  // Notes made only of whitespace count as none.
  return ReleaseVersion::describesBuild(release.version, buildVersion()) && !release.releaseNotes.trimmed().isEmpty();
}

QString AppUpdateCardState::notesTitle() const {
  // This also guards the next line, which dereferences the latest release without a check of its
  // own.
  if (!showsReleaseNotes()) return {};
  const QString title = m_updates->latestRelease()->title.trimmed();
  return title == kDefaultReleaseTitle ? QString() : title;
}

QString AppUpdateCardState::releaseNotes() const {
  return showsReleaseNotes() ? m_updates->latestRelease()->releaseNotes.trimmed() : QString();
}

void AppUpdateCardState::dismissForThisBuild(KeyValueStore* store) {
  if (!store) return;
  store->setValue(kDismissedVersionKey, buildVersion());
  store->sync();
}

void AppUpdateCardState::dismiss() {
  dismissForThisBuild(m_store);
  // The version is stored again on a repeated call, but the signal is sent only for the first
  // change.
  if (m_dismissed) return;
  m_dismissed = true;
  emit dismissedChanged();
}
