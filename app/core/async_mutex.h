#pragma once

#include <QCoroTask>
#include <QPromise>
#include <deque>
#include <memory>
#include <utility>

#include "app_export.h"

// A lock for coroutines on one thread: an operation that must not interleave with another of its kind awaits
// lock() across its own awaits, and the lock passes to the waiters one at a time, in the order they asked.
// Not re-entrant: an operation holding it must not ask for it again.
class APP_EXPORT AsyncMutex {
 public:
  // Holds the lock until destroyed (or moved from), so every way out of an operation gives it back.
  class Guard {
   public:
    explicit Guard(AsyncMutex* mutex) : m_mutex(mutex) {}
    Guard(Guard&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

   private:
    void release();
    AsyncMutex* m_mutex;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  QCoro::Task<Guard> lock();
  bool isLocked() const { return m_locked; }

 private:
  void unlock();

  bool m_locked = false;
  // A waiter's turn comes when its promise finishes; the lock stays taken while it passes to the waiter, so
  // nobody can slip in between.
  std::deque<std::shared_ptr<QPromise<void>>> m_waiters;
};
