#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "app_export.h"
#include "presentation/frame/navigator.h"

// How a screen controller tells the user what its operations did: each message goes to the controller's own signal
// (tests and screens without a navigator hear it there) and, with a navigator, to a snackbar of the message's tone.
class APP_EXPORT ControllerMessages {
 public:
  using Tone = SnackbarRequest::Tone;
  using Emitter = std::function<void(const QString& title, const QString& message)>;

  ControllerMessages(Emitter emitter, Navigator* navigator) : m_emit(std::move(emitter)), m_navigator(navigator) {}

  void show(const QString& title, const QString& message, Tone tone) const;

 private:
  Emitter m_emit;
  Navigator* m_navigator;
};

namespace ControllerFailures {

// What the user reads when a report could not be laid out or saved, under the title "خطأ".
inline const QString kReportFailed = QStringLiteral("حدث خطأ أثناء إنشاء التقرير");

// The text of a failure: an application error's Arabic message, else what the exception says.
APP_EXPORT QString text(const std::exception& error);

// A refused return or cancellation says why by itself; any other failure follows `prefix`.
APP_EXPORT QString refusalOr(const QString& prefix, const std::exception& error);

}  // namespace ControllerFailures
