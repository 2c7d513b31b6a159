/*
 * Turns the confirmation dialog into an awaitable answer: the question becomes the dialog's
 * initial properties, and the result its route closes with becomes true, false or none.
 */
#include "presentation/frame/question.h"

#include <QPointer>
#include <QVariantMap>

#include "presentation/frame/navigator.h"

QCoro::Task<std::optional<bool>> ask(Navigator* navigator, Question question) {
  if (!navigator) co_return std::nullopt;
  const QVariantMap properties{{QStringLiteral("title"), question.title},
                               {QStringLiteral("message"), question.message},
                               {QStringLiteral("confirmText"), question.confirmText},
                               {QStringLiteral("cancelText"), question.cancelText},
                               {QStringLiteral("destructive"), question.destructive}};
  // GCC 12: named first.
  QCoro::Task<QVariant> asked = navigator->openDialog(QStringLiteral("ConfirmDialog"), properties);
  const QVariant answer = co_await std::move(asked);
  // A dialog that could not be shown also gives an invalid value and so reads as unanswered.
  if (!answer.isValid()) co_return std::nullopt;
  co_return answer.toBool();
}
