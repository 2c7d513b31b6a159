#include "linux_platform.h"

#include "application_call.h"

// Linux hands the arguments over as the bytes typed, which are UTF-8 under the systems' UTF-8 locales.
std::vector<std::string> LinuxPlatform::arguments() {
  return m_argc > 1 ? std::vector<std::string>(m_argv + 1, m_argv + m_argc) : std::vector<std::string>();
}

int LinuxPlatform::runApplication(const std::vector<std::string>& arguments) {
  return callApplication(&zelmoraHostMain, arguments, nullptr);
}
