#include "startup/session_steps.h"

#include <QPointer>

#include "core/logging.h"
#include "services/auth/auth_service.h"
#include "services/devices/device_service.h"
#include "services/realtime/realtime_service.h"

namespace {
QCoro::Task<void> stopListening(QPointer<RealtimeService> realtime) {
  if (realtime) co_await realtime->stopListening();
}
}  // namespace

SessionSteps::SessionSteps(AuthService& auth, RealtimeService& realtime, DeviceService& devices, QObject* parent)
    : QObject(parent), m_auth(auth), m_realtime(realtime) {
  connect(&m_auth, &AuthService::storeSignedIn, this, &SessionSteps::storeSignedIn);
  m_auth.addSignOutStep([realtime = QPointer(&m_realtime)] { return stopListening(realtime); });
  m_realtime.subscribe(QStringLiteral("profiles"),
                       RealtimeListener(&m_auth, QStringLiteral("refreshProfile"), [auth = QPointer(&m_auth)] {
                         if (!auth) return;
                         qCInfo(lcAuth).noquote() << "[AuthService]"
                                                  << "Remote profile changed, reloading profile...";
                         auth->refreshProfile();
                       }));
  m_realtime.subscribe(
      QStringLiteral("user_devices"),
      RealtimeListener(&devices, QStringLiteral("onUserDevicesChanged"), [devices = QPointer(&devices)] {
        if (devices) devices->onUserDevicesChanged();
      }));
}

void SessionSteps::storeSignedIn() {
  m_realtime.startListening();
}
