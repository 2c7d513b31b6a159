#pragma once

#include <QCoroTask>
#include <exception>

#include "../repository/repository_fixture.h"

// The failure of an awaited task, or none when it succeeded. (QCoro::waitFor alone never returns when the task
// throws.)
template <typename T>
std::exception_ptr failureOf(QCoro::Task<T>&& task) {
  std::exception_ptr error;
  QCoro::waitFor([](QCoro::Task<T> awaited, std::exception_ptr* caught) -> QCoro::Task<> {
    try {
      co_await awaited;
    } catch (...) {
      *caught = std::current_exception();
    }
  }(std::move(task), &error));
  return error;
}

// Queued operations of one table, in queue order.
inline QList<QueuedOperation> ofTable(const QList<QueuedOperation>& operations, const QString& table) {
  QList<QueuedOperation> result;
  for (const QueuedOperation& operation : operations)
    if (operation.table == table) result << operation;
  return result;
}
