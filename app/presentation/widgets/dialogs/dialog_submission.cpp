/*
 * Runs a dialog's write under a busy flag that a scope guard clears on success, refusal and
 * exception alike; `done` is emitted while busy is still set.
 */
#include "presentation/widgets/dialogs/dialog_submission.h"

#include <QPointer>
#include <QScopeGuard>

DialogSubmission::DialogSubmission(QObject* parent) : QObject(parent) {}

QCoro::Task<bool> DialogSubmission::notWritten() {
  co_return false;
}

QCoro::Task<bool> DialogSubmission::submitWrite(Write write) {
  if (m_busy || !write) co_return false;
  // The dialog may be destroyed during the await, so the code after it and the scope guard go
  // through this guarded pointer.
  QPointer<DialogSubmission> self(this);
  m_busy = true;
  emit busyChanged();
  const auto idle = qScopeGuard([self] {
    if (!self) return;
    self->m_busy = false;
    emit self->busyChanged();
  });
  // GCC 12: named first.
  QCoro::Task<bool> writing = write();
  const bool written = co_await std::move(writing);
  if (self && written) emit done();
  co_return written;
}
