#pragma once

#include <QtGlobal>

#ifdef APP_LIBRARY
#define APP_EXPORT Q_DECL_EXPORT
#else
#define APP_EXPORT Q_DECL_IMPORT
#endif

// The application's entry point, called by the desktop program with its command line.
APP_EXPORT int zelmoraMain(int argc, char* argv[]);
