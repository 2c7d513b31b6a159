#pragma once

#include "app_export.h"
#include "platform/host_resolver.h"

// Lookups through the operating system's resolver (QHostInfo). An address literal is looked up in reverse, and
// only a name found for it counts as an answer: the literal alone proves nothing about the network.
class APP_EXPORT SystemHostResolver : public HostResolver {
 public:
  QCoro::Task<QList<QHostAddress>> lookup(QString host, std::chrono::milliseconds timeout) override;
};
