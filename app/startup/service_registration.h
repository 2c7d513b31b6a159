#pragma once

#include "app_export.h"
#include "services/realtime/store_account.h"
#include "services/sync/sync_hooks.h"

class AuthService;

// Registers the application's services with the ServiceLocator, after the backend client (SupabaseService::init). Each
// is built at its first lookup, by a factory that finds the services it needs there in turn and hands them to its
// constructor; the application object owns it. A type registered before keeps its registration (the first one wins),
// which is how a test or a start-up step puts an instance of its own.
APP_EXPORT void registerServices();
// The part of it that lays out documents and hands them to the screens: the document service and each feature's
// documents over it (purchases, customer accounts, people lists, the vault, the reports centre).
APP_EXPORT void registerDocumentServices();

// The signed-in account as the sync engine and the realtime feed see it, read from `auth` at each call.
APP_EXPORT StoreAccount storeAccountOf(AuthService& auth);
// What the sync engine asks of the services above it: the settings' unsent preferences and the update service's
// running version, each from the registered service at the time of the call (nothing while it is not registered).
APP_EXPORT SyncHooks syncHooksOfRegisteredServices();
