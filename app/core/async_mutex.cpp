#include "core/async_mutex.h"

#include <QCoroFuture>

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    release();
    m_mutex = std::exchange(other.m_mutex, nullptr);
  }
  return *this;
}

void AsyncMutex::Guard::release() {
  if (m_mutex) std::exchange(m_mutex, nullptr)->unlock();
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock() {
  if (!m_locked) {
    m_locked = true;
    co_return Guard(this);
  }
  auto turn = std::make_shared<QPromise<void>>();
  turn->start();
  const QFuture<void> ready = turn->future();
  m_waiters.push_back(std::move(turn));
  co_await ready;
  co_return Guard(this);
}

void AsyncMutex::unlock() {
  if (m_waiters.empty()) {
    m_locked = false;
    return;
  }
  const std::shared_ptr<QPromise<void>> next = std::move(m_waiters.front());
  m_waiters.pop_front();
  next->finish();
}
