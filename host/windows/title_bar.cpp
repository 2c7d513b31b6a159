/*
 * Reads the user's app theme from the registry, lets darkTitleBar decide what it means and passes
 * the decision to the desktop window manager.
 */
#include "title_bar.h"

#include <dwmapi.h>

#include "title_bar_theme.h"

namespace {
constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
}  // namespace

void applyTitleBarTheme(HWND window) {
  DWORD value = 0;
  DWORD size = sizeof value;
  std::optional<std::uint32_t> preference;
  // Only a DWORD is accepted; a missing value or one of another type leaves the preference empty.
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                   &size) == ERROR_SUCCESS)
    preference = value;
  const std::optional<bool> dark = darkTitleBar(preference);
  if (!dark) return;
  // The attribute is read as a four-byte BOOL, so a C++ bool would have the wrong size.
  const BOOL useDarkMode = *dark ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &useDarkMode, sizeof useDarkMode);
}
