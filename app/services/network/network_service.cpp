/*
 * Keeps a yes/no answer on whether the backend can be reached, and signals when it flips. The
 * heartbeat, a return to the foreground and direct callers all go through one coroutine, which
 * shares the last check's time and result between them. Lookups suspend that coroutine, so checks
 * can overlap.
 */
#include "services/network/network_service.h"

#include <QGuiApplication>
#include <QPointer>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"

NetworkService::NetworkService(std::unique_ptr<HostResolver> resolver, QString host, QString resolverAddress,
                               QObject* parent)
    : QObject(parent),
      m_resolver(std::move(resolver)),
      m_host(std::move(host)),
      m_resolverAddress(std::move(resolverAddress)) {
  m_heartbeat.setInterval(kHeartbeat);
  connect(&m_heartbeat, &QTimer::timeout, this,
          [this] { detach(checkRealConnection(), lcNetwork(), QStringLiteral("Checking the connection")); });
}

QCoro::Task<bool> NetworkService::checkRealConnection(bool force) {
  const QDateTime now = Clock::now();
  // With a check at 10 s, an unforced call at 13 s gets the stored result, while one at 14 s looks
  // up again.
  if (!force && m_lastCheckTime.secsTo(now) < kThrottle.count()) co_return m_lastCheckResult;
  // Stamped before the lookup, so unforced calls arriving while it runs get the previous result
  // rather than starting another.
  m_lastCheckTime = now;

  QPointer<NetworkService> self(this);
  bool result = false;
  for (const QString& target : {m_host, m_resolverAddress}) {
    try {
      result = co_await probe(target);
      // Any answer ends the loop, even an empty one; only a thrown lookup error leads to the
      // second target.
      break;
    } catch (const HostLookupError& error) {
      qCDebug(lcNetwork).noquote() << "[NetworkService]"
                                   << "lookup of" << target << "failed:" << error.message();
    }
    // The service may be destroyed during the await, so members are off limits until this check
    // passes.
    if (!self) co_return false;
  }
  if (!self) co_return result;
  m_lastCheckResult = result;
  if (result != m_isConnected) {
    m_isConnected = result;
    qCInfo(lcNetwork).noquote() << "[NetworkService]"
                                << (result ? "the backend can be reached" : "the backend cannot be reached");
    emit isConnectedChanged(result);
  }
  co_return result;
}

QCoro::Task<bool> NetworkService::probe(QString host) {
  const QList<QHostAddress> addresses = co_await m_resolver->lookup(host, kLookupTimeout);
  co_return !addresses.isEmpty() && !addresses.first().isNull();
}

void NetworkService::onInit() {
  // Without a GUI application there is no state to follow, and the heartbeat alone repeats the
  // check.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    m_lifecycle = connect(application, &QGuiApplication::applicationStateChanged, this,
                          &NetworkService::didChangeAppLifecycleState);
  detach(checkRealConnection(true), lcNetwork(), QStringLiteral("Checking the connection"));
  m_heartbeat.start();
}

void NetworkService::onClose() {
  m_heartbeat.stop();
  disconnect(m_lifecycle);
}

void NetworkService::didChangeAppLifecycleState(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive)
    detach(checkRealConnection(true), lcNetwork(), QStringLiteral("Checking the connection"));
}
