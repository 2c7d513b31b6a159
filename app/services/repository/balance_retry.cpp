/*
 * Runs the recalculation and turns a failure into a logged warning and a timer that calls the same
 * method again.
 */
#include "services/repository/balance_retry.h"

#include <QPointer>
#include <QTimer>

#include "core/logging.h"
#include "services/repository/person_balances.h"

QCoro::Task<> BalanceRetry::recalculateDue() {
  QPointer<BalanceRetry> self(this);
  try {
    co_await m_balances.recalculateDue();
    co_return;
  } catch (const std::exception& error) {
    // The object may be destroyed during the await, and its members are out of reach then.
    if (!self) co_return;
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Balance recalculation after an invoice failed, retrying later:"
                                      << error.what();
  }
  if (m_retryPending) co_return;
  m_retryPending = true;
  QTimer::singleShot(kRetryDelay, this, [this]() {
    // Cleared before the call, so that another failure can set a new timer.
    m_retryPending = false;
    recalculateDue();
  });
}
