/*
 * Ties the account's sign-in and sign-out to sync and realtime. Each completed sign-in starts a
 * detached run that pulls the store's data and then starts listening, while sign-out waits for
 * those runs before it stops listening. Two counters coordinate them: m_running tells whether runs
 * are still open, and m_session whether a run still belongs to the current session.
 */
#include "startup/session_steps.h"

#include <QCoroSignal>
#include <QPointer>

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/startup_state.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_service.h"
#include "services/realtime/realtime_service.h"
#include "services/sync/sync_service.h"

SessionSteps::SessionSteps(AuthService& auth, SyncService& sync, RealtimeService& realtime, DeviceService& devices,
                           QObject* parent)
    : QObject(parent), m_auth(auth), m_sync(sync), m_realtime(realtime) {
  connect(&m_auth, &AuthService::storeSignedIn, this,
          [this] { detach(runSignedInSteps(), lcStartup(), QStringLiteral("The signed-in steps")); });
  connect(&m_auth, &AuthService::isLoggedInChanged, this, &SessionSteps::followSignIn);
  m_auth.addSignOutStep([self = QPointer(this)] { return endSessionOf(self); });
  m_realtime.subscribe(QStringLiteral("profiles"),
                       RealtimeListener(&m_auth, QStringLiteral("refreshProfile"), [auth = QPointer(&m_auth)] {
                         if (!auth) return;
                         qCInfo(lcAuth).noquote() << "[AuthService]"
                                                  << "Remote profile changed, reloading profile...";
                         detach(auth->refreshProfile(), lcAuth(), QStringLiteral("Reloading the profile"));
                       }));
  m_realtime.subscribe(
      QStringLiteral("user_devices"),
      RealtimeListener(&devices, QStringLiteral("onUserDevicesChanged"), [devices = QPointer(&devices)] {
        if (devices)
          detach(devices->onUserDevicesChanged(), lcDevices(), QStringLiteral("Reading the device registry"));
      }));
}

void SessionSteps::followSignIn() {
  StartupState& state = StartupState::instance();
  // A store is known once a sign-in is complete (its profile loaded), and its first pull follows at once.
  const AccountAccess access = m_auth.access();
  // While a password recovery is open, for an administrator, or before the profile is known, no
  // store is announced. If the account is signed in but the first branch does not apply, the
  // loading flag stays as it is.
  const bool storeComing =
      m_auth.isLoggedIn() && !m_auth.isPasswordRecovery() && !access.isAdmin() && access.profileKnown();
  if (storeComing && state.servicesReady()) {
    state.setLoadingStatus(SyncService::kLoadingStatus);
    state.setLoadingStore(true);
  } else if (!m_auth.isLoggedIn()) {
    state.setLoadingStore(false);
  }
}

QCoro::Task<void> SessionSteps::signedInStepsFinished() {
  QPointer<SessionSteps> self(this);
  while (self && m_running > 0) co_await qCoro(this, &SessionSteps::signedInStepsEnded);
}

QCoro::Task<void> SessionSteps::runSignedInSteps() {
  QPointer<SessionSteps> self(this);
  // The number is remembered before the pull. If it is 0 here and a sign-out raises m_session to 1
  // meanwhile, the comparison below fails and listening is not started.
  const quint64 session = m_session;
  ++m_running;
  co_await m_sync.initialPull();  // never throws
  if (!self) co_return;
  StartupState::instance().setLoadingStore(false);
  if (session == m_session) detach(m_realtime.startListening(), lcStartup(), QStringLiteral("Listening on the store"));
  // With two runs open, the first to end lowers the count to 1 silently; the second reaches 0 and
  // wakes the waiters.
  if (--m_running == 0) emit signedInStepsEnded();
}

QCoro::Task<void> SessionSteps::endSessionOf(QPointer<SessionSteps> steps) {
  if (steps) co_await steps->endSession();
}

QCoro::Task<void> SessionSteps::endSession() {
  QPointer<SessionSteps> self(this);
  // The count is raised before the wait, because the runs waited for compare against it as they
  // end.
  ++m_session;
  co_await signedInStepsFinished();
  if (!self) co_return;
  // The state is tested again after each change signal, and `self` too, as this object may be
  // destroyed during a wait.
  while (m_sync.isSyncing()) {
    co_await qCoro(&m_sync, &SyncService::isSyncingChanged);
    if (!self) co_return;
  }
  co_await m_realtime.stopListening();
}
