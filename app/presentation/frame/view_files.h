#pragma once

#include <QString>
#include <QUrl>

#include "app_export.h"

// The address of one of the module's QML files by its name ("MainView"), in whichever feature's folder it lies, so
// that no caller needs to know the folders. Empty when there is no such file, which is how a screen that is not
// built yet is told apart.
APP_EXPORT QUrl moduleViewUrl(const QString& name);

// The screen's file, or the placeholder that stands in for it while it is not built.
APP_EXPORT QUrl screenOrPlaceholderUrl(const QString& name);
