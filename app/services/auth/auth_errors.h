#pragma once

#include <QString>

#include "app_export.h"

class AppError;
class BackendError;

// How the account service reads the backend's refusals: the Arabic text a sign-in, sign-up or password screen shows
// for the authentication service's own messages, and whether a refusal means the session is over.
class APP_EXPORT AuthErrors {
 public:
  // The Arabic text for the messages a user can act on; any other message unchanged.
  static QString translate(const QString& message);
  // True only for a definitive answer: the account or its session no longer exists on the server. A request that
  // got no answer, or a server error (5xx), never ends a session, so an offline till stays signed in.
  static bool endsSession(const BackendError& error);
  // What an account operation shows for its failure: a backend refusal translated, anything else as unexpected.
  static QString messageFor(const AppError& error);
  // The backend refused a phone number another account already holds.
  static bool phoneTaken(const AppError& error);
};
