#pragma once

#include <functional>

#include "core/caller_identity.h"
#include "core/pg_connection.h"

// Runs one request in one transaction as the caller's database role with the caller's claims, the way a hosted
// project's REST layer does, so row-level security and grants decide what the request may see and change.
// A token whose session has ended is refused (sessionEndedError); a database error rolls back and becomes the
// PostgREST error response (HttpError).
void runAsCaller(PgConnection& db, const CallerIdentity& caller, const HttpRequest& request, bool readOnly,
                 const std::function<void(PgConnection&)>& work);
