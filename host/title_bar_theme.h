#pragma once

#include <cstdint>
#include <optional>

// Whether the title bar is to be dark, from the user's "AppsUseLightTheme" preference: 0 asks for dark apps, any
// other value for light ones. Without the preference (nullopt) the title bar is left as the system draws it.
std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme);
