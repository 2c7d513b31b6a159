#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "app_export.h"

// A `.env` file: KEY=VALUE lines; blank lines, `#` comments and a leading `export ` are ignored, and a value may
// be wrapped in single or double quotes.
namespace EnvironmentFile {

// The file's variables; none when the file is missing or cannot be read.
APP_EXPORT std::optional<QHash<QString, QString>> read(const QString& path);

APP_EXPORT QHash<QString, QString> parse(const QByteArray& content);

}  // namespace EnvironmentFile
