#pragma once

#include <QString>
#include <stdexcept>

#include "app_export.h"

// Failures travel as exceptions of this small hierarchy until the operation the user waits for turns them into
// the Arabic message it shows.
class APP_EXPORT AppError : public std::runtime_error {
 public:
  explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

// A write refused because the record it changes was deleted meanwhile (by another screen or device) or is not
// stored at all. The message is the Arabic text a screen shows.
class APP_EXPORT RecordGoneError : public AppError {
 public:
  using AppError::AppError;
};

// A sale refused inside its write: the selling warehouse does not hold what it takes, and the shop does not sell
// below stock. The message is the Arabic text a screen shows.
class APP_EXPORT StockShortageError : public AppError {
 public:
  using AppError::AppError;
};

// The local database refused a statement or could not be opened.
class APP_EXPORT DatabaseError : public AppError {
 public:
  using AppError::AppError;
};

// Another connection (another program, a backup tool) kept the file locked for longer than a connection waits for
// it. Nothing was done; the same statement may succeed later.
class APP_EXPORT DatabaseBusyError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A write to the local database was refused before reaching the file: `field` is missing or holds no acceptable value.
class APP_EXPORT InvalidRowError : public DatabaseError {
 public:
  InvalidRowError(const QString& message, const QString& field) : DatabaseError(message), m_field(field) {}
  const QString& field() const { return m_field; }

 private:
  QString m_field;
};

// A stored or received record does not have the shape its reader requires.
class APP_EXPORT DataFormatError : public AppError {
 public:
  using AppError::AppError;
};

// A change needs a record the backend does not have yet (a product's stock change before the product); it waits.
class APP_EXPORT NotOnBackendError : public AppError {
 public:
  using AppError::AppError;
};

// The backend refused a request or could not be reached. `status` is the HTTP status (0 when no answer came);
// `code`, `details` and `hint` are the answer's own fields when it gave them: a REST or PostgreSQL code such as
// "PGRST116" or "42501", or an authentication code such as "invalid_credentials".
class APP_EXPORT BackendError : public AppError {
 public:
  explicit BackendError(const QString& message, const QString& code = {}, int status = 0, const QString& details = {},
                        const QString& hint = {})
      : AppError(message), m_code(code), m_status(status), m_details(details), m_hint(hint) {}
  const QString& code() const { return m_code; }
  int status() const { return m_status; }
  const QString& details() const { return m_details; }
  const QString& hint() const { return m_hint; }

 private:
  QString m_code;
  int m_status;
  QString m_details;
  QString m_hint;
};

// The backend's address or key is missing: nothing was sent. The message is the Arabic text a screen shows.
class APP_EXPORT BackendConfigurationError : public BackendError {
 public:
  using BackendError::BackendError;
};

// The operating system's credential store did not answer (none installed, locked, or access refused).
class APP_EXPORT CredentialStoreError : public AppError {
 public:
  using AppError::AppError;
};

// A host name lookup failed or got no answer in time.
class APP_EXPORT HostLookupError : public AppError {
 public:
  using AppError::AppError;
};
