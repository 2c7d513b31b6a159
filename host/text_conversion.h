#pragma once

#include <string>
#include <vector>

// Strict UTF-16 to UTF-8: a text that is not valid UTF-16 (an unpaired surrogate) converts to the empty string
// rather than to replacement characters, so a damaged argument never reaches the application as another word.
// A null text is empty; the text ends at its first zero.
std::string wideToUtf8(const char16_t* text);

// The application's arguments from a split command line: every element after the program path, converted one by
// one. No split (null) gives no arguments.
std::vector<std::string> entryPointArguments(int count, const char16_t* const* elements);
