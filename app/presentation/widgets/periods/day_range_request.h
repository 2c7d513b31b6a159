#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"

class Navigator;

// Asks the shared range picker (DateRangePickerDialog) for whole days between `minimum` and `maximum`; the days it
// answers as a period of the calendar, or none when it closes without a range. Used where a report is printed for a
// chosen period.
APP_EXPORT QCoro::Task<std::optional<Period>> askDayRange(Navigator* navigator, QDate minimum, QDate maximum,
                                                          QString accent);
