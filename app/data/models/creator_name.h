#pragma once

#include <QJsonObject>
#include <QString>

#include "app_export.h"
#include "data/models/stored_fields.h"

// The name shown as the author of a sale, purchase, expense or vault row. The creator row that a pull embeds under
// "creator" wins (its full name, else the part of its e-mail before "@"); the stored "created_by_name" is taken
// only when there is no such creator row; "المدير" when neither gives a name.
APP_EXPORT QString extractCreatorName(const QJsonObject& map);
APP_EXPORT QString extractCreatorName(const StoredFields& map);
