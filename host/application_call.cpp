/*
 * Builds a C argv over the caller's strings, ended by a null pointer that the count leaves out;
 * the pointer array lives only until the entry point returns.
 */
#include "application_call.h"

int callApplication(ZelmoraHostMainFunction entry, const std::vector<std::string>& arguments, ZelmoraHost* host) {
  std::vector<const char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  return entry(static_cast<int>(arguments.size()), argv.data(), host);
}
