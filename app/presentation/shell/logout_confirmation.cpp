/*
 * Turns a sign-out request into a count, a dialog and, on a yes, a restart: show() detaches run(),
 * which awaits confirm(), and pointers are tested again after a wait because their objects may be
 * destroyed meanwhile.
 */
#include "presentation/shell/logout_confirmation.h"

#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/navigator.h"
#include "presentation/frame/zelmora_app.h"
#include "services/localdb/local_db_service.h"

void LogoutConfirmation::show(QQuickItem* caller) {
  detach(run(m_localDb, m_navigator, m_app, caller), lcUi(), QStringLiteral("The logout confirmation"));
}

QCoro::Task<bool> LogoutConfirmation::confirm(QPointer<LocalDbService> localDb, QPointer<Navigator> navigator,
                                              QPointer<QQuickItem> caller, std::optional<Question> plain) {
  // Recorded before the first wait, because afterwards a destroyed caller and no caller at all are
  // both null; a call made without a caller still gets its dialog.
  const bool fromScreen = !caller.isNull();
  qint64 pending = 0;
  if (localDb) {
    try {
      pending = co_await localDb->getPendingCount();
    } catch (const std::exception& error) {
      qCWarning(lcUi).noquote() << "[LogoutConfirmation]"
                                << "Counting the unsent operations failed:" << error.what();
    }
  }
  if ((fromScreen && !caller) || !navigator) co_return false;
  Question question{
      kDialog,
      {{QStringLiteral("pendingCount"), int(pending)}, {QStringLiteral("pendingText"), QString::number(pending)}}};
  // With 3 pending the warning stays even if `plain` was given; with 0 and no `plain`, kDialog
  // opens with a count of 0.
  if (pending == 0 && plain) question = *plain;
  QCoro::Task<QVariant> answering = navigator->openDialog(question.dialog, question.properties);
  const QVariant answer = co_await answering;
  // An answer without a value converts to false, so it counts as a cancel.
  co_return answer.toBool();
}

QCoro::Task<void> LogoutConfirmation::run(QPointer<LocalDbService> localDb, QPointer<Navigator> navigator,
                                          QPointer<ZelmoraApp> app, QPointer<QQuickItem> caller) {
  QCoro::Task<bool> asking = confirm(localDb, navigator, caller);
  const bool confirmed = co_await asking;
  if (confirmed && app) co_await app->restart();
}
