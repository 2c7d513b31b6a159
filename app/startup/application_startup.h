#pragma once

#include <QList>

#include "app_export.h"
#include "startup/service_startup.h"

class QQuickWindow;

// The fast part of start-up, after the backend client exists: the navigator, the services' registrations, the local
// store opened and every long-lived service built in its order (each one's start-up hook runs as it is built: the
// store before the sync service and the repository, the network before the sync and realtime services, the
// database service before the settings), the document service and the nine screen controllers registered lazily,
// the session's steps connected to the account (SessionSteps), and the root view's object registered for the window
// with the account's logout as its sign-out.
APP_EXPORT void startServices();

// The slow part, in order: settings, device, the account (the kept session taken back, with the first pull of its
// store within the step's budget), the backup service, the printer.
APP_EXPORT QList<StartupStep> startupSteps();

// Runs `steps` (the slow part) once, after the window has drawn its first frame; nothing waits for it.
APP_EXPORT void initializeServicesAfterFirstFrame(QQuickWindow* window, QList<StartupStep> steps);
