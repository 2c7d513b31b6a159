#include "core/async_mutex.h"

#include <QCoroFuture>

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    m_state = std::exchange(other.m_state, {});
  }
  return *this;
}

void AsyncMutex::Guard::release() {
  if (const std::shared_ptr<State> state = std::exchange(m_state, {}).lock()) unlock(*state);
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock() {
  const std::weak_ptr<State> state = m_state;
  if (!m_state->locked) {
    m_state->locked = true;
    co_return Guard(state);
  }
  auto turn = std::make_shared<QPromise<void>>();
  turn->start();
  const QFuture<void> ready = turn->future();
  m_state->waiters.push_back(std::move(turn));
  // A lock deleted meanwhile ends the wait too (its waiters' promises go with it); `this` is not touched after it.
  co_await ready;
  co_return Guard(state);
}

void AsyncMutex::unlock(State& state) {
  if (state.waiters.empty()) {
    state.locked = false;
    return;
  }
  const std::shared_ptr<QPromise<void>> next = std::move(state.waiters.front());
  state.waiters.pop_front();
  next->finish();
}
