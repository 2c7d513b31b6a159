#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app_export.h"
#include "platform/host_resolver.h"

// Whether the backend can be reached now, decided by a real name lookup with a short time-out rather than by the
// state of the network adapter. The check repeats every kHeartbeat, again when the application comes back to the
// foreground, and on demand. `isConnected` starts true and changes only when a check gives the other answer, so a
// watcher sees one event per change.
//
// A check looks up `host` (by default the backend's host, so the local backend counts as reachable on a machine
// without internet); when that lookup fails or times out, it looks up `resolverAddress` instead; when that fails
// too, the answer is no. Unforced checks within kThrottle of the last one return its result without a lookup.
class APP_EXPORT NetworkService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)

 public:
  static constexpr std::chrono::seconds kThrottle{4};
  static constexpr std::chrono::seconds kLookupTimeout{3};
  static constexpr std::chrono::seconds kHeartbeat{12};

  NetworkService(std::unique_ptr<HostResolver> resolver, QString host, QString resolverAddress,
                 QObject* parent = nullptr);

  bool isConnected() const { return m_isConnected; }

  // The reachability answer; never fails (any failure is no). Time comes from Clock.
  QCoro::Task<bool> checkRealConnection(bool force = false);

  // Start-up: follows the application's state, runs a first forced check (not awaited) and starts the heartbeat.
  void onInit();
  void onClose();
  // Coming back to the foreground forces a check.
  void didChangeAppLifecycleState(Qt::ApplicationState state);

 signals:
  void isConnectedChanged(bool connected);

 private:
  // One lookup: an answer whose first address is set means yes, no address means no; a failure throws.
  QCoro::Task<bool> probe(QString host);

  std::unique_ptr<HostResolver> m_resolver;
  QString m_host;
  QString m_resolverAddress;
  bool m_isConnected = true;
  QDateTime m_lastCheckTime = QDateTime::fromMSecsSinceEpoch(0);
  bool m_lastCheckResult = true;
  QTimer m_heartbeat{this};
  QMetaObject::Connection m_lifecycle;
};
