#pragma once

#include <QObject>

#include "app_export.h"

class AuthService;
class DeviceService;
class RealtimeService;

// What this device does as a session starts and ends, connected once at start-up to the account service's hooks:
// - a store account is signed in (at start-up with a kept session, after each sign-in): realtime listening on the
//   store's channel starts, without being waited for. The device's registry row follows the store on its own
//   (DeviceService).
// - the profile watch: a remote change of the account's `profiles` row reloads the profile.
// - the registry watch: a remote change of the store's device registry reads this device's prefix again (the owner
//   may have given it one in device management).
// - before a session ends: realtime listening stops, so nothing of the old store reaches this device afterwards.
class APP_EXPORT SessionSteps : public QObject {
  Q_OBJECT

 public:
  SessionSteps(AuthService& auth, RealtimeService& realtime, DeviceService& devices, QObject* parent = nullptr);

 private:
  void storeSignedIn();

  AuthService& m_auth;
  RealtimeService& m_realtime;
};
