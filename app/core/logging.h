#pragma once

#include <QLoggingCategory>

#include "app_export.h"

// One logging category per area, named "zelmora.<area>", so that QT_LOGGING_RULES switches an area on or off
// ("zelmora.sync.debug=true"). A line starts with its component in brackets and is written in English:
//   qCWarning(lcRepository).noquote() << "[LocalRepository]" << "Reading the warehouses failed:" << error.what();
APP_EXPORT const QLoggingCategory& lcDb();          // zelmora.db: the SQLite file, the record cache and the queue
APP_EXPORT const QLoggingCategory& lcRepository();  // zelmora.repository
APP_EXPORT const QLoggingCategory& lcSettings();    // zelmora.settings
APP_EXPORT const QLoggingCategory& lcBackend();     // zelmora.backend: the backend client
APP_EXPORT const QLoggingCategory& lcNetwork();     // zelmora.network: reachability
APP_EXPORT const QLoggingCategory& lcSync();        // zelmora.sync
APP_EXPORT const QLoggingCategory& lcRealtime();    // zelmora.realtime
APP_EXPORT const QLoggingCategory& lcAuth();        // zelmora.auth
APP_EXPORT const QLoggingCategory& lcDevices();     // zelmora.devices
APP_EXPORT const QLoggingCategory& lcDocuments();   // zelmora.documents
APP_EXPORT const QLoggingCategory& lcPrinting();    // zelmora.printing
APP_EXPORT const QLoggingCategory& lcStartup();     // zelmora.startup
APP_EXPORT const QLoggingCategory& lcUi();          // zelmora.ui: controllers and screens
APP_EXPORT const QLoggingCategory& lcBackup();      // zelmora.backup
APP_EXPORT const QLoggingCategory& lcUpdates();     // zelmora.updates
APP_EXPORT const QLoggingCategory& lcHost();        // zelmora.host: debug lines (the arguments) only when switched on

// Prints each line as its message alone (the component is in it); in a release build every line is dropped.
APP_EXPORT void installLogFormat();
