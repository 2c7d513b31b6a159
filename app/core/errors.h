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

// The local database refused a statement or could not be opened.
class APP_EXPORT DatabaseError : public AppError {
 public:
  using AppError::AppError;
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

// The backend answered with an error; `code` is its REST or PostgreSQL code when it gave one.
class APP_EXPORT BackendError : public AppError {
 public:
  BackendError(const QString& message, const QString& code = {}, int status = 0)
      : AppError(message), m_code(code), m_status(status) {}
  const QString& code() const { return m_code; }
  int status() const { return m_status; }

 private:
  QString m_code;
  int m_status;
};
