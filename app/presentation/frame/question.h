#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "app_export.h"

class Navigator;

// A yes-or-no question of the navigator's confirmation dialog (ConfirmDialog): its confirming and its other button
// say what each answer does.
struct Question {
  QString title;
  QString message;
  QString confirmText = QStringLiteral("تأكيد");
  QString cancelText = QStringLiteral("إلغاء");
  bool destructive = false;
};

// Asks through the confirmation dialog: true for its confirming button, false for the other, none when it was closed
// without an answer (a tap outside) or there is no navigator.
APP_EXPORT QCoro::Task<std::optional<bool>> ask(Navigator* navigator, Question question);
