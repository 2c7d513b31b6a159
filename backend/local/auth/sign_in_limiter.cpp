/*
 * Keeps the times of failed sign-ins per address and trims them when an address is looked up, with
 * no timer. Asking allowed() counts nothing; only recordFailure() adds to the tally.
 */
#include "auth/sign_in_limiter.h"

SignInLimiter::SignInLimiter(int maxFailures, qint64 windowMs) : m_maxFailures(maxFailures), m_windowMs(windowMs) {
  m_clock.start();
}

bool SignInLimiter::allowed(const QString& address) {
  const std::lock_guard lock(m_mutex);
  const auto found = m_failures.find(address);
  if (found == m_failures.end()) return true;
  forgetOld(*found);
  // Addresses with nothing left in the window are dropped from the map.
  if (found->empty()) {
    m_failures.erase(found);
    return true;
  }
  return qsizetype(found->size()) < m_maxFailures;
}

void SignInLimiter::recordFailure(const QString& address) {
  const std::lock_guard lock(m_mutex);
  std::deque<qint64>& failures = m_failures[address];
  forgetOld(failures);
  failures.push_back(m_clock.elapsed());
}

// Callers hold m_mutex. With a window of 60000 and the clock at 100000, times up to and including
// 40000 go.
void SignInLimiter::forgetOld(std::deque<qint64>& failures) const {
  const qint64 oldest = m_clock.elapsed() - m_windowMs;
  while (!failures.empty() && failures.front() <= oldest) failures.pop_front();
}
