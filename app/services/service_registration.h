#pragma once

#include "app_export.h"

// Registers the application's services with the ServiceLocator, after the backend client (SupabaseService::init). Each is built at its first lookup, by a factory
// that finds the services it needs there in turn and hands them to its constructor; the application object owns it.
// A type registered before keeps its registration (the first one wins), which is how a test or a start-up step puts
// an instance of its own.
APP_EXPORT void registerServices();
