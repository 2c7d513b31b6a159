/*
 * Holds the start-up values in one process-wide object whose setters signal only on a real change.
 */
#include "presentation/frame/startup_state.h"

#include <QJSEngine>

StartupState& StartupState::instance() {
  static StartupState state;
  return state;
}

StartupState* StartupState::create(QQmlEngine*, QJSEngine*) {
  // The object is a function-local static, so the QML engine must not take ownership and delete
  // it.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void StartupState::setServicesReady(bool ready) {
  // Comes before the equality test, so stepsDone is cleared even when servicesReady was already
  // false.
  if (!ready) setStepsDone(false);
  if (m_servicesReady == ready) return;
  m_servicesReady = ready;
  emit servicesReadyChanged();
}

void StartupState::setStepsDone(bool done) {
  if (m_stepsDone == done) return;
  m_stepsDone = done;
  emit stepsDoneChanged();
}

void StartupState::setLoggingOut(bool loggingOut) {
  if (m_isLoggingOut == loggingOut) return;
  m_isLoggingOut = loggingOut;
  emit isLoggingOutChanged();
}

void StartupState::setLoadingStore(bool loading) {
  if (m_isLoadingStore == loading) return;
  m_isLoadingStore = loading;
  emit isLoadingStoreChanged();
}

void StartupState::setLoadingStatus(const QString& status) {
  if (m_loadingStatus == status) return;
  m_loadingStatus = status;
  emit loadingStatusChanged();
}
