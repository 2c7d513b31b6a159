/*
 * Loads a library through QLibrary at construction and hands out its functions by name. Both
 * constructors end in load(), which sets the usable flag; resolve() clears it at the first missing
 * function, and from then on gives null without asking the library again. A program module's path
 * is built from the folder of the library this code runs in.
 */
#include "platform/system_library.h"

#include <QDir>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>

#include <string>
#else
#include <dlfcn.h>
#endif

namespace {

// The folder of the program's library, the one this file is built into; empty when the system cannot tell.
QString programLibraryFolder() {
  // The function's own address lies inside the wanted library, so the system can name the library
  // from it.
  const auto* inside = reinterpret_cast<const void*>(&programLibraryFolder);
#ifdef _WIN32
  HMODULE library = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(inside), &library))
    return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  // A full buffer means the path was cut off, so the buffer is doubled (260, 520 and so on) until
  // the path fits; a failure gives 0 and ends the loop.
  while ((length = GetModuleFileNameW(library, path.data(), DWORD(path.size()))) == path.size())
    path.resize(path.size() * 2);
  return length == 0 ? QString() : QFileInfo(QString::fromWCharArray(path.data(), int(length))).absolutePath();
#else
  Dl_info found{};
  if (dladdr(inside, &found) == 0 || !found.dli_fname) return {};
  return QFileInfo(QFile::decodeName(found.dli_fname)).absolutePath();
#endif
}

}  // namespace

SystemLibrary::SystemLibrary(const char* name, int version, const QLoggingCategory& log)
    : m_library(QString::fromLatin1(name), version), m_log(log) {
  load();
}

SystemLibrary::SystemLibrary(ProgramModule module, const QLoggingCategory& log)
    : m_library(QDir(programLibraryFolder()).filePath(QString::fromLatin1(module.name))), m_log(log) {
  load();
}

void SystemLibrary::load() {
  m_usable = m_library.load();
  if (!m_usable) qCWarning(m_log).noquote() << "A library could not be loaded:" << m_library.errorString();
}

QFunctionPointer SystemLibrary::resolve(const char* symbol) {
  if (!m_usable) return nullptr;
  const QFunctionPointer found = m_library.resolve(symbol);
  if (!found) {
    m_usable = false;
    qCWarning(m_log).noquote() << "A library lacks a function:" << m_library.errorString();
  }
  return found;
}
