#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <deque>
#include <mutex>

// Failed password sign-ins per client address over a sliding window: past the limit an address is refused until
// its oldest failures age out, so guessing passwords from one address is slow and cannot keep the hashing busy.
// Safe to use from several threads.
class SignInLimiter {
 public:
  SignInLimiter(int maxFailures, qint64 windowMs);
  bool allowed(const QString& address);
  void recordFailure(const QString& address);

 private:
  void forgetOld(std::deque<qint64>& failures) const;

  const int m_maxFailures;
  const qint64 m_windowMs;
  QElapsedTimer m_clock;
  std::mutex m_mutex;
  QHash<QString, std::deque<qint64>> m_failures;  // times on m_clock, oldest first
};
