#pragma once

#include "core/caller_identity.h"
#include "core/pg_connection.h"
#include "core/request_transaction.h"

// Runs a read of the realtime service as the token's role and claims, so row-level security decides what it sees.
template <typename Read>
auto readAs(PgConnection& db, const CallerIdentity& caller, Read read) {
  HttpRequest request;
  request.method = QStringLiteral("GET");
  request.path = QStringLiteral("/realtime/v1/websocket");
  decltype(read(db)) result{};
  runAsCaller(db, caller, request, true, [&](PgConnection& connection) { result = read(connection); });
  return result;
}
