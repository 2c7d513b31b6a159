#pragma once

#include <QCoroTask>
#include <QObject>
#include <chrono>

class PersonBalances;

// The balance recalculations that follow a committed invoice. The invoice is stored and queued by then, so a failed
// recalculation must not report the invoice as failed (the cashier would sell it again). The invoice marks its
// persons as due in its own transaction, so a recalculation that fails, or never runs because the program stopped,
// stays due: it is retried kRetryDelay later, with every later invoice, and at the next start.
class BalanceRetry : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRetryDelay{30'000};

  explicit BalanceRetry(PersonBalances& balances, QObject* parent = nullptr) : QObject(parent), m_balances(balances) {}

  // Recalculates every person whose balance is due. Never fails.
  QCoro::Task<> recalculateDue();

 private:
  PersonBalances& m_balances;
  bool m_retryPending = false;
};
