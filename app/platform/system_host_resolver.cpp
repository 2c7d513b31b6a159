#include "platform/system_host_resolver.h"

#include <QCoroSignal>
#include <QHostInfo>
#include <QObject>
#include <memory>

#include "core/errors.h"

namespace {

// Carries the answer of one lookup as a signal that a coroutine can await with a time-out.
class PendingLookup : public QObject {
  Q_OBJECT

 signals:
  void answered(const QHostInfo& info);
};

}  // namespace

QCoro::Task<QList<QHostAddress>> SystemHostResolver::lookup(QString host, std::chrono::milliseconds timeout) {
  auto pending = std::make_unique<PendingLookup>();
  PendingLookup* receiver = pending.get();
  const int id =
      QHostInfo::lookupHost(host, receiver, [receiver](const QHostInfo& info) { emit receiver->answered(info); });
  const std::optional<QHostInfo> info = co_await qCoro(receiver, &PendingLookup::answered, timeout);
  if (!info) {
    QHostInfo::abortHostLookup(id);
    throw HostLookupError(QStringLiteral("no answer for %1 within %2 ms").arg(host).arg(timeout.count()));
  }
  if (info->error() != QHostInfo::NoError) throw HostLookupError(info->errorString());
  if (!QHostAddress(host).isNull() && info->hostName() == host)
    throw HostLookupError(QStringLiteral("no name found for %1").arg(host));
  co_return info->addresses();
}

#include "system_host_resolver.moc"
