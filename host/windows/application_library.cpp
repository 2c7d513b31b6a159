/*
 * Finds the program's folder, loads the application library from it by full path and looks up the
 * entry point. Each failing step ends in a null result.
 */
#include "application_library.h"

#include <windows.h>

#include <string>

#include "library_function.h"

namespace {

constexpr const wchar_t* kApplicationLibrary = L"data\\app.dll";

// The folder of the running program, with its trailing backslash; empty when it cannot be read.
std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that does not fit is cut off and reported with the full buffer size, so only a
    // smaller length is complete; otherwise the buffer doubles, from 260 to 520 and so on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

}  // namespace

ZelmoraHostMainFunction loadApplicationEntry() {
  const std::wstring folder = programFolder();
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + kApplicationLibrary;
  // Searching the library's own folder for its dependencies requires a full path here.
  HMODULE library =
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return nullptr;
  auto entry = libraryFunction<ZelmoraHostMainFunction>(library, ZELMORA_HOST_MAIN_NAME);
  // On success the library stays loaded, since the returned pointer leads into its code.
  if (!entry) FreeLibrary(library);
  return entry;
}
