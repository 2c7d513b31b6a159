#include "platform/system_host_resolver.h"

#include <QCoroSignal>
#include <QObject>
#include <memory>
#include <mutex>
#include <thread>

#include "core/errors.h"

namespace {

// Carries the answer of one lookup as a signal that a coroutine can await with a time-out.
class PendingLookup : public QObject {
  Q_OBJECT

 signals:
  void answered(const QHostInfo& info);
};

// What the lookup's thread and the waiting coroutine share: the thread posts its answer only while someone waits.
struct Handoff {
  std::mutex mutex;
  PendingLookup* receiver = nullptr;

  void deliver(const QHostInfo& info) {
    const std::lock_guard lock(mutex);
    if (receiver)
      QMetaObject::invokeMethod(
          receiver, [target = receiver, info] { emit target->answered(info); }, Qt::QueuedConnection);
  }
};

// Stops the delivery when the wait ends, whichever way it ends.
class WaitGuard {
 public:
  explicit WaitGuard(std::shared_ptr<Handoff> handoff) : m_handoff(std::move(handoff)) {}
  WaitGuard(const WaitGuard&) = delete;
  WaitGuard& operator=(const WaitGuard&) = delete;
  ~WaitGuard() {
    const std::lock_guard lock(m_handoff->mutex);
    m_handoff->receiver = nullptr;
  }

 private:
  std::shared_ptr<Handoff> m_handoff;
};

}  // namespace

SystemHostResolver::SystemHostResolver(BlockingLookup blocking) : m_blocking(std::move(blocking)) {}

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookup(QString host, std::chrono::milliseconds timeout) {
  const auto pending = std::make_unique<PendingLookup>();
  auto handoff = std::make_shared<Handoff>();
  handoff->receiver = pending.get();
  const WaitGuard guard(handoff);
  std::thread([handoff, host, blocking = m_blocking] { handoff->deliver(blocking(host)); }).detach();

  const std::optional<QHostInfo> info = co_await qCoro(pending.get(), &PendingLookup::answered, timeout);
  if (!info) throw HostLookupError(QStringLiteral("no answer for %1 within %2 ms").arg(host).arg(timeout.count()));
  if (info->error() != QHostInfo::NoError) throw HostLookupError(info->errorString());
  if (!QHostAddress(host).isNull() && info->hostName() == host)
    throw HostLookupError(QStringLiteral("no name found for %1").arg(host));
  co_return info->addresses();
}

#include "system_host_resolver.moc"
