#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace worker_task_detail {

template <typename Result>
struct Outcome {
  std::optional<Result> value;
  std::exception_ptr failure;
};

template <typename Result>
QCoro::Task<Result> finish(QFuture<Outcome<Result>> running) {
  Outcome<Result> outcome = co_await running;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return std::move(*outcome.value);
}

}  // namespace worker_task_detail

// Runs `work` on Qt's thread pool at once, so that long work leaves the UI thread free; the task completes with its
// result on the awaiting thread. An exception it throws reaches the awaiting coroutine unchanged (QtConcurrent alone
// would wrap it in QUnhandledException and lose its message). A plain function, not a coroutine.
// GCC 12: closure by value.
template <typename Work, typename Result = std::invoke_result_t<Work&>>
QCoro::Task<Result> runOnWorker(Work work) {
  using Outcome = worker_task_detail::Outcome<Result>;
  return worker_task_detail::finish<Result>(QtConcurrent::run([work = std::move(work)]() mutable {
    Outcome outcome;
    try {
      outcome.value.emplace(work());
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    return outcome;
  }));
}
