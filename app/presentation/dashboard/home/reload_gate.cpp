/*
 * Two guards shape the flow: a ticket lets just the newest timer start a reload, and a running
 * flag turns requests made during a reload into one follow-up through schedule().
 */
#include "presentation/dashboard/home/reload_gate.h"

#include <QPointer>

#include "core/clock.h"
#include "core/detach.h"
#include "presentation/frame/alive_guard.h"

ReloadGate::ReloadGate(std::chrono::milliseconds delay, std::function<QCoro::Task<>()> reload,
                       const QLoggingCategory& category, QObject* parent)
    : QObject(parent), m_delay(delay), m_reload(std::move(reload)), m_category(category) {}

void ReloadGate::schedule() {
  const quint64 ticket = ++m_ticket;
  Clock::singleShot(m_delay, this, [this, ticket] {
    // Older timers still fire but find the ticket moved on; cancel() relies on the same test.
    if (ticket == m_ticket) detach(runNow(), m_category, QStringLiteral("ReloadGate reload"));
  });
}

QCoro::Task<> ReloadGate::runNow() {
  if (m_running) {
    m_pending = true;
    co_return;
  }
  m_running = true;
  ++m_runs;
  const AliveGuard self(this);
  // The reload reports its own failures; whatever it throws, the gate opens again.
  std::exception_ptr failure;
  try {
    QCoro::Task<> reload = m_reload();
    co_await std::move(reload);
  } catch (...) {
    failure = std::current_exception();
  }
  // The gate may be destroyed during the await, so no member is touched before this check.
  if (!self) co_return;
  m_running = false;
  if (m_pending) {
    m_pending = false;
    schedule();
  }
  emit finished();
  if (failure) std::rethrow_exception(failure);
}

void ReloadGate::cancel() {
  ++m_ticket;
  m_pending = false;
}
