#pragma once

#include <QHostInfo>
#include <functional>

#include "app_export.h"
#include "platform/host_resolver.h"

// Lookups through the operating system's resolver. An address literal is looked up in reverse, and only a name found
// for it counts as an answer: the literal alone proves nothing about the network.
//
// Each lookup blocks a thread of its own that nobody waits for. A name server out of reach holds a lookup for tens of
// seconds; Qt's own lookup pool would make the program's end wait for every such lookup, so closing the window would
// leave the process running long after. A lookup that has timed out is left behind and delivers nothing.
class APP_EXPORT SystemHostResolver : public HostResolver {
 public:
  // The blocking lookup on the lookup's thread; the system's by default.
  using BlockingLookup = std::function<QHostInfo(const QString& host)>;

  explicit SystemHostResolver(BlockingLookup blocking = &QHostInfo::fromName);

  QCoro::Task<QList<QHostAddress>> lookup(QString host, std::chrono::milliseconds timeout) override;

 private:
  BlockingLookup m_blocking;
};
