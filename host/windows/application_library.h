#pragma once

#include "host_entry.h"

// The application's entry point from "data\app.dll" in the program's own folder, whatever the working folder;
// the library's own dependencies are looked for only beside it and in System32. Null when the library or its entry
// point is missing.
ZelmoraHostMainFunction loadApplicationEntry();
