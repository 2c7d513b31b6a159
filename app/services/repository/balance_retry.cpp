#include "services/repository/balance_retry.h"

#include <QPointer>
#include <QTimer>

#include "core/logging.h"
#include "services/repository/person_balances.h"

QCoro::Task<> BalanceRetry::recalculateAfterCommit(QStringList personIds) {
  for (const QString& id : std::as_const(m_waiting))
    if (!personIds.contains(id)) personIds << id;
  m_waiting.clear();
  QPointer<BalanceRetry> self(this);
  for (const QString& id : personIds) {
    try {
      co_await m_balances.recalculate(id);
    } catch (const std::exception& error) {
      if (!self) co_return;
      qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                        << "Balance recalculation after an invoice failed, retrying later:"
                                        << error.what();
      m_waiting.insert(id);
    }
    if (!self) co_return;
  }
  if (!m_waiting.isEmpty() && !m_retryPending) {
    m_retryPending = true;
    QTimer::singleShot(kRetryDelay, this, [this]() {
      m_retryPending = false;
      recalculateAfterCommit({});
    });
  }
}
