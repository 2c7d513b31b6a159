/*
 * Sends a controller's message first to its emitter and then, given a navigator, to a snackbar,
 * and turns exceptions into the text such messages carry.
 */
#include "presentation/frame/controller_messages.h"

#include "core/errors.h"
#include "services/invoices/invoice_returns.h"

void ControllerMessages::show(const QString& title, const QString& message, Tone tone) const {
  if (m_emit) m_emit(title, message);
  if (!m_navigator) return;
  SnackbarRequest request;
  request.title = title;
  request.message = message;
  request.tone = tone;
  m_navigator->showSnackbar(request);
}

namespace ControllerFailures {

QString text(const std::exception& error) {
  // The cast looks at the exception's real type, so callers must pass the caught reference, not a
  // sliced copy.
  if (const auto* known = dynamic_cast<const AppError*>(&error)) return known->message();
  return QString::fromUtf8(error.what());
}

QString refusalOr(const QString& prefix, const std::exception& error) {
  if (dynamic_cast<const ReturnRefusedError*>(&error)) return text(error);
  return prefix + text(error);
}

}  // namespace ControllerFailures
