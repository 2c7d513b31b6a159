#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>
#include <utility>

#include "app_export.h"

// Lets started work run on without anyone awaiting it. Every task that is deliberately not awaited goes through
// here, so a forgotten co_await stands out as a call without it, and a failure of the work is logged under the
// caller's category ("[<what>] failed: <reason>") instead of vanishing with the task.
APP_EXPORT void detach(QCoro::Task<void> task, const QLoggingCategory& category, QString what);

namespace detach_detail {
template <typename Result>
QCoro::Task<void> withoutResult(QCoro::Task<Result> task) {
  co_await std::move(task);
}
}  // namespace detach_detail

// The same for work with a result, which nobody reads.
template <typename Result>
void detach(QCoro::Task<Result> task, const QLoggingCategory& category, QString what) {
  detach(detach_detail::withoutResult(std::move(task)), category, std::move(what));
}
