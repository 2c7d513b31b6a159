#pragma once

#include <string>
#include <vector>

#include "host_entry.h"

// Calls the application's entry point with the arguments as a C array of UTF-8 strings.
int callApplication(ZelmoraHostMainFunction entry, const std::vector<std::string>& arguments, ZelmoraHost* host);
