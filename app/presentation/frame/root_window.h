#pragma once

#include "app_export.h"

class QQmlApplicationEngine;
class QQmlEngine;

// Application-wide look: the Material style, right-to-left layout and the bundled fonts (Tajawal for screens,
// Cairo for documents; Noto Sans Arabic when they are absent). Call once, after the application object exists.
APP_EXPORT void prepareAppearance();

// Lets the engine find the application's QML module (its files import it by name across their folders).
APP_EXPORT void prepareEngine(QQmlEngine& engine);

// Loads the root window into the engine; false when it could not be created.
APP_EXPORT bool loadRootWindow(QQmlApplicationEngine& engine);
