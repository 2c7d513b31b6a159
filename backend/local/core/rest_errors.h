#pragma once

#include <QJsonValue>

#include "core/http_types.h"

class PgError;

// Errors in PostgREST's body shape: {"code","message","details","hint"}.
HttpError restError(int status, const QString& code, const QString& message,
                    const QJsonValue& details = QJsonValue::Null, const QJsonValue& hint = QJsonValue::Null);

// A database error with the HTTP status PostgREST gives its SQLSTATE. A refused anonymous caller gets 401.
HttpError restError(const PgError& error, bool anonymous);
