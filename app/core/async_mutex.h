#pragma once

#include <QCoroTask>
#include <QPromise>
#include <deque>
#include <memory>
#include <utility>

#include "app_export.h"

// A lock for coroutines on one thread: an operation that must not interleave with another of its kind awaits
// lock() across its own awaits, and the lock passes to the waiters one at a time, in the order they asked.
// Not re-entrant: an operation holding it must not ask for it again. The lock may die before its holder and its
// waiters (its owner deleted while they wait): the waiters then resume without a lock to hold, and giving back a
// lock that is gone does nothing, so they only need to check that their own object still lives.
class APP_EXPORT AsyncMutex {
  struct State;

 public:
  // Holds the lock until destroyed (or moved from), so every way out of an operation gives it back.
  class Guard {
   public:
    explicit Guard(std::weak_ptr<State> state) : m_state(std::move(state)) {}
    Guard(Guard&& other) noexcept : m_state(std::exchange(other.m_state, {})) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

   private:
    void release();
    std::weak_ptr<State> m_state;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  QCoro::Task<Guard> lock();
  bool isLocked() const { return m_state->locked; }

 private:
  struct State {
    bool locked = false;
    // A waiter's turn comes when its promise finishes; the lock stays taken while it passes to the waiter, so
    // nobody can slip in between.
    std::deque<std::shared_ptr<QPromise<void>>> waiters;
  };
  static void unlock(State& state);

  std::shared_ptr<State> m_state = std::make_shared<State>();
};
