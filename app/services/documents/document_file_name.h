#pragma once

#include <QString>

#include "app_export.h"

// The file a document is saved or shared as, made from its title: path separators and the characters Windows
// forbids in names become "_", controls and blanks at the ends go, and the name is capped so that the folder's path
// still fits. The print job keeps the title as it is.
APP_EXPORT QString documentFileName(const QString& title, const QString& extension = QStringLiteral(".pdf"));
