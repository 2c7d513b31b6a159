#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/caller_identity.h"
#include "realtime/postgres_change_binding.h"

// What a channel's token allows: the database role and claims its reads run with, and the store whose broadcasts
// and deletions it may receive (empty for a token of no store, which receives neither).
struct RealtimeAccess {
  CallerIdentity caller;
  qint64 expiresAt = 0;  // Unix seconds, 0 when the token does not expire
  QString store;
  // The role and claims as one text: channels with equal keys read a changed row alike, so it is read once for all.
  QString readerKey;

  bool expired(qint64 nowSeconds) const { return expiresAt > 0 && nowSeconds > expiresAt; }
};

// One joined topic of a socket.
struct JoinedChannel {
  QString topic;
  QString joinRef;
  bool broadcastSelf = false;
  bool broadcastAck = false;
  RealtimeAccess access;
  QList<PostgresChangeBinding> bindings;
};
