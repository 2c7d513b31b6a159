#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end from a test's synchronous code, in a nested event loop, and passes its exception on: QCoro
// 0.8's waitFor never returns when the task throws.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
  [](QCoro::Task<T> task, QEventLoop& loop, bool& done, std::exception_ptr& error, auto& result) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await task;
      } else {
        result.emplace(co_await task);
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  }(std::move(task), loop, done, error, result);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The failure of a task, or none when it succeeded.
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}
