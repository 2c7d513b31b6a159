// The application's side of the ZelmoraHost table, played without Qt. It writes what it sees of the program that
// loaded it into report.txt beside itself, one "key value" line each: its arguments (as hex UTF-8), the program's
// resources, the window and its changes, the title-bar values set through the desktop window manager, and what is
// left once the user has closed the window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host_entry.h"

namespace {

// Messages from WM_APP upwards are left to applications, so this number does not collide with a
// system message.
constexpr UINT kHandledMessage = WM_APP + 7;
// Default handling answers such a message with 0, so 42 shows that the reply came from
// offerMessage.
constexpr LRESULT kHandledResult = 42;
constexpr const wchar_t* kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Set in DllMain; it locates report.txt and owns the view's window class.
HMODULE g_self = nullptr;
// Collected in memory and written in one go by writeReport, so a run that ends before that call
// leaves no report.
std::string g_report;

// The reader cuts a line at its first space, so a key must not contain one, and a value must not
// contain a line break.
void report(const std::string& key, const std::string& value) {
  g_report += key + ' ' + value + '\n';
}

// Two lowercase digits per byte, high half first: 0xE9 gives 14 and 9, so "e9". No bytes give an
// empty string.
std::string hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const unsigned char byte = static_cast<const unsigned char*>(data)[i];
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// With a length of -1 the returned size counts the terminator, which the string leaves out: "é"
// gives 3 and a string of 2 bytes. A failed conversion gives 0 and an empty result.
std::string utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  // The full size is passed because the terminator is written too, onto the one the string already
  // keeps at its end.
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// Left, top, width and height, not the right and bottom edges that a RECT holds.
std::string rectText(const RECT& rect) {
  return std::to_string(rect.left) + ' ' + std::to_string(rect.top) + ' ' + std::to_string(rect.right - rect.left) +
         ' ' + std::to_string(rect.bottom - rect.top);
}

// Keeps the final backslash, so a file name can be appended directly: "C:\app\data\app.dll" gives
// "C:\app\data\".
std::wstring folderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

void writeReport() {
  const std::wstring path = folderOf(g_self) + L"report.txt";
  // Binary mode keeps '\n' as it is, so no carriage return ends up in the last part of a value.
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    fwrite(g_report.data(), 1, g_report.size(), file);
    fclose(file);
  }
}

// The user's app mode: "dark" (0), "light" (1), or anything else for no preference at all.
void setAppMode(const char* mode) {
  const std::string wanted = mode ? mode : "";
  if (wanted == "dark" || wanted == "light") {
    const DWORD value = wanted == "light" ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value);
  } else {
    // Removes the value and leaves the key; the result is ignored, as the value may not have been
    // there.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  }
}

// Stands in for DwmSetWindowAttribute, so its parameters and calling convention have to match. The
// call is recorded and reported as successful without reaching the system.
HRESULT WINAPI recordWindowAttribute(HWND, DWORD attribute, LPCVOID value, DWORD size) {
  // The value is read as a BOOL, so data of another size is left unreported.
  if (size == sizeof(BOOL))
    report("window-attribute", std::to_string(attribute) + ' ' + std::to_string(*static_cast<const BOOL*>(value)));
  return S_OK;
}

// Points the program's import of `function` from `library` at `replacement`, so its calls to the system are seen.
void redirectImport(HMODULE program, const char* library, const char* function, void* replacement) {
  // A module handle is the address the module is mapped at; the offsets in its headers count from
  // there.
  auto* base = reinterpret_cast<BYTE*>(program);
  const auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The table has no count and ends at an entry whose Name is zero.
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
    if (_stricmp(reinterpret_cast<char*>(base + entry->Name), library) != 0) continue;
    // Two parallel arrays: the first still holds the imported names, while the loader has filled
    // the second with addresses. A match in one gives the slot to change in the other.
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++slot) {
      // An import by number has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection = 0;
      // The import table may be read-only, so the page is opened for this one write and then given
      // back its former protection.
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      return;
    }
  }
}

// Null when there is no such resource, and then `size` is left alone. The bytes belong to the
// loaded module and are not to be freed.
const BYTE* resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return nullptr;
  *size = SizeofResource(module, resource);
  return static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
}

void reportResources() {
  // A null name means the executable that started the process, not this library.
  HMODULE program = GetModuleHandleW(nullptr);
  DWORD size = 0;
  // An icon group: a 6-byte header with the image count, then 14 bytes per image, its RT_ICON id last.
  if (const BYTE* group = resourceBytes(program, MAKEINTRESOURCEW(101), RT_GROUP_ICON, &size)) {
    WORD count = 0;
    std::memcpy(&count, group + 4, sizeof count);
    for (WORD i = 0; i < count; ++i) {
      // Entry 0 starts at byte 6, entry 1 at 6 + 14 = 20. memcpy reads the fields without relying
      // on their alignment.
      const BYTE* entry = group + 6 + i * 14;
      WORD bits = 0;
      WORD id = 0;
      std::memcpy(&bits, entry + 6, sizeof bits);
      std::memcpy(&id, entry + 12, sizeof id);
      DWORD imageSize = 0;
      const BYTE* image = resourceBytes(program, MAKEINTRESOURCEW(id), RT_ICON, &imageSize);
      // The size is tested first, so the eight signature bytes are not read past a shorter image.
      const bool png = image && imageSize > 8 && std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0;
      // Width and height are single bytes that cannot hold 256, so the format stores it as 0.
      report("icon", std::to_string(entry[0] ? entry[0] : 256) + 'x' + std::to_string(entry[1] ? entry[1] : 256) + ' ' +
                         std::to_string(bits) + "-bit" + (png ? " png" : ""));
    }
  }

  wchar_t path[MAX_PATH];
  GetModuleFileNameW(program, path, MAX_PATH);
  DWORD ignored = 0;
  // Without version information the size is 0, the vector stays empty and the block below is
  // skipped.
  std::vector<BYTE> version(GetFileVersionInfoSizeW(path, &ignored));
  if (!version.empty() && GetFileVersionInfoW(path, 0, static_cast<DWORD>(version.size()), version.data())) {
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4)
      report("version-translation", hex(value, 4));
    for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                               L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
      // The block is named after language 0409 and code page 04e4 in hex, the pair that
      // Translation holds as two words.
      const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
      // A string that is absent adds no line, so the list the test compares comes out shorter.
      if (VerQueryValueW(version.data(), query.c_str(), &value, &length))
        report("version", utf8(key) + '=' + utf8(static_cast<const wchar_t*>(value)));
    }
  }

  // 1 is the resource id under which Windows looks for the manifest of an executable.
  if (const BYTE* manifest = resourceBytes(program, MAKEINTRESOURCEW(1), RT_MANIFEST, &size))
    report("manifest", hex(manifest, size));
}

// The view's rectangle comes in screen coordinates and is mapped into the host's client area,
// which starts at (0, 0), before the two are compared.
bool fillsClientArea(HWND host, HWND view) {
  RECT client{};
  RECT child{};
  GetClientRect(host, &client);
  GetWindowRect(view, &child);
  MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&child), 2);
  return EqualRect(&client, &child);
}

// Returning 1 claims the message and supplies its result; 0 leaves both to the program.
int offerMessage(void*, uint32_t message, uintptr_t, intptr_t, intptr_t* result) {
  if (message != kHandledMessage) return 0;
  *result = kHandledResult;
  return 1;
}

void fontsChanged(void*) {
  report("fonts-changed", "1");
}

// Starts as a 1 x 1 child, so it can fill the client area later only if the program resizes it.
HWND createView(HWND host) {
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = DefWindowProcW;
  viewClass.hInstance = g_self;
  viewClass.lpszClassName = L"ZelmoraTestView";
  RegisterClassW(&viewClass);
  return CreateWindowExW(0, viewClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, host, nullptr, g_self,
                         nullptr);
}

// The order matters: the report line comes first so that attribute calls are listed after it, and
// the preference is stored before the message that makes the program look at it. SendMessageW
// returns once the window has handled the message.
void sendThemeChange(HWND host, const char* mode) {
  report("app-mode", mode ? mode : "none");
  setAppMode(mode);
  SendMessageW(host, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
}

}  // namespace

// Also called for threads, so the work is tied to the process attach.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The program loads this library before it creates its window, so the app mode and the redirected title-bar
  // call are in place for the window's first title bar.
  if (reason == DLL_PROCESS_ATTACH) {
    g_self = instance;
    redirectImport(GetModuleHandleW(nullptr), "dwmapi.dll", "DwmSetWindowAttribute",
                   reinterpret_cast<void*>(&recordWindowAttribute));
    setAppMode(std::getenv("ZELMORA_TEST_APP_MODE"));
  }
  return TRUE;
}

// Plays a whole session in a fixed order: report the arguments and resources, embed the view,
// announce the first frame, send messages, then run the loop until the window is closed. Returns 0
// after that, or 1 when told to fail.
extern "C" __declspec(dllexport) int zelmoraHostMain(int argc, const char* const* argv, ZelmoraHost* host) {
  for (int i = 0; i < argc; ++i) report("argument", hex(argv[i], std::strlen(argv[i])));
  // Written even without arguments, as proof that this function was entered.
  report("argument-end", std::to_string(argc));
  reportResources();
  if (const char* start = std::getenv("ZELMORA_TEST_START"); start && std::strcmp(start, "fail") == 0) {
    // The early exit writes its own report; the window is not touched on this path.
    writeReport();
    return 1;
  }

  HWND window = reinterpret_cast<HWND>(host->window);
  wchar_t text[256];
  GetClassNameW(window, text, 256);
  report("window-class", utf8(text));
  GetWindowTextW(window, text, 256);
  report("window-title", utf8(text));
  RECT frame{};
  GetWindowRect(window, &frame);
  report("window-rect", rectText(frame));

  HWND view = createView(window);
  // Both callbacks are in place before the view is handed over and before the messages below are
  // sent.
  host->windowMessage = offerMessage;
  host->fontsChanged = fontsChanged;
  host->windowCreated(host->hostContext, reinterpret_cast<uintptr_t>(view));
  // Read directly after windowCreated, so the program must have embedded, sized and focused the
  // view by the time that call returns.
  report("view-embedded", std::to_string(GetParent(view) == window && fillsClientArea(window, view)));
  report("view-focused", std::to_string(GetFocus() == view));
  report("visible-before-frame", std::to_string(IsWindowVisible(window) != 0));
  host->firstFrame(host->hostContext);
  report("visible-after-frame", std::to_string(IsWindowVisible(window) != 0));

  // SendMessageW returns the window procedure's result, so this is 42 if the program passes
  // offerMessage's answer on.
  report("handled-message-result", std::to_string(SendMessageW(window, kHandledMessage, 0, 0)));
  SendMessageW(window, WM_FONTCHANGE, 0, 0);

  // Edges, not sizes: 1300 - 100 and 880 - 80 give the 1200 x 800 that the test expects.
  RECT suggested{100, 80, 1300, 880};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  GetWindowRect(window, &frame);
  report("window-rect-after-dpi-change", rectText(frame));
  report("view-embedded-after-dpi-change", std::to_string(fillsClientArea(window, view)));

  const std::string startMode = std::getenv("ZELMORA_TEST_APP_MODE") ? std::getenv("ZELMORA_TEST_APP_MODE") : "";
  // The first change must differ from the starting mode: dark turns to light, while light or no
  // preference turns to dark.
  sendThemeChange(window, startMode == "dark" ? "light" : "dark");
  sendThemeChange(window, nullptr);

  // The user closes the window; the program's quit message ends this loop.
  PostMessageW(window, WM_CLOSE, 0, 0);
  MSG message;
  // GetMessageW gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  report("window-after-close", IsWindow(window) ? "alive" : "destroyed");
  report("view-after-close", IsWindow(view) ? "alive" : "destroyed");
  // The program left the view alone, so its creator destroys it, after its state has been
  // recorded.
  DestroyWindow(view);
  writeReport();
  return 0;
}
