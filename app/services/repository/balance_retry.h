#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>

class PersonBalances;

// The balance recalculations that follow a committed invoice. The invoice is stored and queued by then, so a failed
// recalculation must not report the invoice as failed (the cashier would sell it again): it is logged and retried
// kRetryDelay later, and with every later invoice.
class BalanceRetry : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRetryDelay{30'000};

  explicit BalanceRetry(PersonBalances& balances, QObject* parent = nullptr) : QObject(parent), m_balances(balances) {}

  // Recalculates these people's balances and those still waiting for a retry. Never fails.
  QCoro::Task<> recalculateAfterCommit(QStringList personIds);

 private:
  PersonBalances& m_balances;
  QSet<QString> m_waiting;
  bool m_retryPending = false;
};
