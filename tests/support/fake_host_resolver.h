#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/host_resolver.h"

// Name resolution answered by the test: each host gets the outcomes queued for it, in order (the last one repeats).
// A time-out is reported the way the real resolver reports it, as HostLookupError, without waiting.
class FakeHostResolver : public HostResolver {
 public:
  struct Outcome {
    enum class Kind { Addresses, Failure, TimeOut } kind = Kind::Addresses;
    QList<QHostAddress> addresses;
  };
  static Outcome answers(QList<QHostAddress> addresses) { return {Outcome::Kind::Addresses, std::move(addresses)}; }
  static Outcome fails() { return {Outcome::Kind::Failure, {}}; }
  static Outcome timesOut() { return {Outcome::Kind::TimeOut, {}}; }

  QCoro::Task<QList<QHostAddress>> lookup(QString host, std::chrono::milliseconds timeout) override;

  QHash<QString, QList<Outcome>> outcomes;
  // Every lookup asked for, as "host timeout-ms".
  QStringList lookups;
};
