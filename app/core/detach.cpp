#include "core/detach.h"

#include <exception>

#include "core/errors.h"

namespace {

QCoro::Task<void> logFailure(QCoro::Task<void> task, const QLoggingCategory& category, QString what) {
  QString reason;
  try {
    co_await std::move(task);
    co_return;
  } catch (const AppError& error) {
    reason = error.message();
  } catch (const std::exception& error) {
    reason = QString::fromUtf8(error.what());
  }
  qCWarning(category).noquote() << QStringLiteral("[%1] failed: %2").arg(what, reason);
}

}  // namespace

void detach(QCoro::Task<void> task, const QLoggingCategory& category, QString what) {
  // The watcher is eager and frees itself when the work ends; its own task is the one thing dropped here.
  logFailure(std::move(task), category, std::move(what));
}
