#pragma once

#include <QJsonValue>
#include <QString>

#include "app_export.h"

// The one place where values become parts of a REST address. The server percent-decodes every parameter before
// it reads the filter grammar, so percent-encoding protects the address and double quotes protect the grammar.
namespace RestEncoding {

// Percent-encodes everything except A-Z a-z 0-9 - . _ ~ (a literal + would otherwise read as a space).
APP_EXPORT QString percent(const QString& text);
// A value inside an `in.(...)` list or an `or=(...)` tree: always in double quotes, with \ and " escaped, so a
// comma, parenthesis, dot, quote or space in the value stays part of it.
APP_EXPORT QString listItem(const QString& text);
// A filter value as text: true/false, the shortest exact number, null, or the text itself.
APP_EXPORT QString valueText(const QJsonValue& value);

}  // namespace RestEncoding
