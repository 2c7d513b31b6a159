#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"

class AuthService;
class DeviceService;
class RealtimeService;
class SyncService;

// What this device does as a session starts and ends, connected once at start-up to the account service's hooks:
// - a store account is signed in (at start-up with a kept session, after each sign-in): the first pull of the
//   store's data (SyncService::initialPull), then realtime listening on the store's channel, not waited for. The
//   device's registry row follows the store on its own (DeviceService). A sign-in once start-up is done shows the
//   splash with the loading status (StartupState::isLoadingStore) until that first pull has ended; this object
//   follows the account before the root view does (start-up builds it first), so the main view is never built
//   for the moment between.
// - the profile watch: a remote change of the account's `profiles` row reloads the profile.
// - the registry watch: a remote change of the store's device registry reads this device's prefix again (the owner
//   may have given it one in device management).
// - before a session ends: a first pull or a sync cycle still running is waited for, since the local cache is
//   emptied next and must not take the old store's rows back afterwards; then realtime listening stops.
class APP_EXPORT SessionSteps : public QObject {
  Q_OBJECT

 public:
  SessionSteps(AuthService& auth, SyncService& sync, RealtimeService& realtime, DeviceService& devices,
               QObject* parent = nullptr);

  // Completes once the steps of every sign-in started so far have ended; at once when none runs. Start-up's account
  // step awaits it, so that its budget covers the first pull.
  QCoro::Task<void> signedInStepsFinished();

 signals:
  void signedInStepsEnded();

 private:
  QCoro::Task<void> runSignedInSteps();
  void followSignIn();
  QCoro::Task<void> endSession();
  // The sign-out step added to the account; once this object is gone it does nothing.
  static QCoro::Task<void> endSessionOf(QPointer<SessionSteps> steps);

  AuthService& m_auth;
  SyncService& m_sync;
  RealtimeService& m_realtime;
  int m_running = 0;
  // Bumped as a session ends, so that a first pull of the ended session starts no listening when it returns.
  quint64 m_session = 0;
};
