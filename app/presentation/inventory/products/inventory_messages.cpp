/*
 * Wraps a title, a message and a tone into one snackbar request, and does nothing without a
 * navigator.
 */
#include "presentation/inventory/products/inventory_messages.h"

void showInventoryMessage(Navigator* navigator, const QString& title, const QString& message,
                          SnackbarRequest::Tone tone) {
  if (!navigator) return;
  SnackbarRequest request;
  request.title = title;
  request.message = message;
  request.tone = tone;
  navigator->showSnackbar(request);
}
