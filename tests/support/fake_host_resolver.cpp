/*
 * Answers lookups from each host's queue, recording them first so that those that throw are listed
 * too.
 */
#include "fake_host_resolver.h"

#include "core/errors.h"

QCoro::Task<QList<QHostAddress>> FakeHostResolver::lookup(QString host, std::chrono::milliseconds timeout) {
  lookups << QStringLiteral("%1 %2").arg(host).arg(timeout.count());
  QList<Outcome>& queue = outcomes[host];
  // The last outcome stays queued to repeat; a host with none queued fails.
  const Outcome outcome = queue.size() > 1 ? queue.takeFirst() : queue.value(0, fails());
  if (outcome.kind == Outcome::Kind::TimeOut) throw HostLookupError(QStringLiteral("timed out: ") + host);
  if (outcome.kind == Outcome::Kind::Failure) throw HostLookupError(QStringLiteral("not found: ") + host);
  co_return outcome.addresses;
}
