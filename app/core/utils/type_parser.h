#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <optional>

#include "app_export.h"

// Lenient number reading for record maps and backend rows. A number comes back unchanged; a text is read when
// it is, after trimming, a whole decimal or "0x" hexadecimal integer or a decimal with a fraction or exponent.
// Anything else reads as 0, and so does a text that spells a non-finite number (NaN, Infinity, an overflowing
// exponent): money and stock must stay finite.
APP_EXPORT double parseNum(const QJsonValue& value);

// The reading of a text as above, without the fallback: none when the text is not a finite number.
APP_EXPORT std::optional<double> tryParseNumber(QStringView text);

// The text form of a value: a text as it is, a number in its shortest form (12, 12.5), "true" or "false", a list or
// map as compact JSON, and the empty text for null.
APP_EXPORT QString textForm(const QJsonValue& value);
