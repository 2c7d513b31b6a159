#include "platform/system_library.h"

SystemLibrary::SystemLibrary(const char* name, int version, const QLoggingCategory& log)
    : m_library(QString::fromLatin1(name), version), m_log(log) {
  m_usable = m_library.load();
  if (!m_usable) qCWarning(m_log).noquote() << "A system library could not be loaded:" << m_library.errorString();
}

QFunctionPointer SystemLibrary::resolve(const char* symbol) {
  if (!m_usable) return nullptr;
  const QFunctionPointer found = m_library.resolve(symbol);
  if (!found) {
    m_usable = false;
    qCWarning(m_log).noquote() << "A system library lacks a function:" << m_library.errorString();
  }
  return found;
}
