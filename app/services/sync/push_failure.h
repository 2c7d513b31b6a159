#pragma once

#include <QString>
#include <exception>

#include "app_export.h"

// What the push does with a row the backend did not take, judged from the error alone.
struct APP_EXPORT PushFailure {
  enum class Kind {
    // The backend's row security refused the row (42501): kept in the queue as failed, so the user sees it.
    Refused,
    // No answer came: not an attempt (the backend never judged the row); the rest of the queue waits for the next
    // push.
    NoAnswer,
    // Anything else: one failed attempt.
    Attempt,
  };

  Kind kind = Kind::Attempt;
  // For the log: the error's code and message.
  QString description;
  // For the user, kept with the queue row: what went wrong in Arabic, with the backend's code when it gave one.
  QString reason;

  static PushFailure of(std::exception_ptr error);
};
