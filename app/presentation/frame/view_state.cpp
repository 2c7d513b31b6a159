/*
 * Sends the account screens' messages to the navigator and to a signal, and keeps their loading
 * flag.
 */
#include "presentation/frame/view_state.h"

ViewState::ViewState(Navigator* navigator, QObject* parent) : QObject(parent), m_navigator(navigator) {}

void ViewState::setLoading(bool loading) {
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  emit isLoadingChanged();
}

void ViewState::show(const SnackbarRequest& request) {
  // The navigator may be null or already destroyed; the signal still goes out.
  if (m_navigator) m_navigator->showSnackbar(request);
  emit messageShown(request.title, request.message);
}

void ViewState::showError(const QString& title, const QString& message, bool solid) {
  SnackbarRequest request{title, message, SnackbarRequest::Tone::Error};
  request.tinted = !solid;
  show(request);
}
