#pragma once

#include <QString>

#include "app_export.h"

// A new record id: a random UUID without braces, the form of every id the backend gives.
APP_EXPORT QString newRecordId();
