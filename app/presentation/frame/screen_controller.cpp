/*
 * Runs a screen's operations, one at a time for each kind of work, and reloads its data when
 * tables of the store change. note marks the followers of a changed table due, schedule queues a
 * single runDue, and runDue starts the due reloads that are not already running. Each runReload
 * schedules again when it ends, for changes that came meanwhile. m_settled is the promise
 * reloadsSettled waits on; it is finished once nothing is scheduled, due or running.
 */
#include "presentation/frame/screen_controller.h"

#include <QCoroFuture>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "core/detach.h"
#include "core/logging.h"
#include "services/localdb/store_changes.h"

ScreenController::ScreenController(StoreChanges* changes, QObject* parent)
    : ScreenController(changes, nullptr, parent) {}

ScreenController::ScreenController(StoreChanges* changes, Navigator* navigator, QObject* parent)
    : QObject(parent), m_changes(changes), m_navigator(navigator) {
  if (m_changes) connect(m_changes, &StoreChanges::tablesChanged, this, &ScreenController::note);
}

void ScreenController::setBusy(Work work, bool busy) {
  bool& flag = work == Work::Reading ? m_reading : m_writing;
  if (flag == busy) return;
  flag = busy;
  emit busyChanged();
}

ControllerMessages ScreenController::messages() const {
  // Emitting needs a non-const object. The callback holds a plain pointer, so the messages must
  // not outlive the controller.
  auto* self = const_cast<ScreenController*>(this);
  return ControllerMessages(
      [self](const QString& title, const QString& message) { emit self->messageShown(title, message); }, m_navigator);
}

QString ScreenController::FailureText::of(const std::exception& error) const {
  switch (reason) {
    case Reason::Omitted:
      return text;
    case Reason::RefusalAlone:
      return ControllerFailures::refusalOr(text, error);
    case Reason::Appended:
      break;
  }
  return text + ControllerFailures::text(error);
}

void ScreenController::showFailure(const FailureText& failure, const std::exception& error) const {
  qCWarning(lcUi).noquote() << '[' + QLatin1String(metaObject()->className()) + ']' << failure.text
                            << ControllerFailures::text(error);
  show(QStringLiteral("خطأ"), failure.of(error), Tone::Error);
}

// False means either refused, because such work is already under way, or failed; only a failure
// shows a message.
QCoro::Task<bool> ScreenController::run(std::function<QCoro::Task<void>()> operation, FailureText failure, Work work) {
  if (isBusyWith(work)) co_return false;
  const auto busy = busyWhile(work);
  const AliveGuard self = alive();
  try {
    // GCC 12: named first.
    QCoro::Task<void> running = operation();
    co_await std::move(running);
    co_return true;
  } catch (const std::exception& error) {
    // The controller may be destroyed while the operation is suspended; its failure is then
    // dropped.
    if (self) showFailure(failure, error);
  }
  co_return false;
}

QCoro::Task<void> ScreenController::finished() {
  co_return;
}

void ScreenController::follow(QStringList tables, Task reload) {
  m_followers.push_back(Follower{std::move(tables), std::move(reload)});
}

void ScreenController::note(const QStringList& changed) {
  for (Follower& follower : m_followers) {
    if (std::any_of(changed.begin(), changed.end(),
                    [&](const QString& table) { return follower.tables.contains(table); }))
      follower.due = true;
  }
  schedule();
}

void ScreenController::schedule() {
  // A follower that is due but still running does not count; runReload calls back here when it
  // ends.
  const bool due = std::any_of(m_followers.begin(), m_followers.end(),
                               [](const Follower& follower) { return follower.due && !follower.running; });
  if (!due || m_scheduled) return;
  m_scheduled = true;
  if (!m_settled) {
    m_settled = std::make_shared<QPromise<void>>();
    m_settled->start();
  }
  // A zero timer gathers the changes of one turn of the event loop: three notes in a row lead to
  // one reload.
  QTimer::singleShot(0, this, &ScreenController::runDue);
}

void ScreenController::runDue() {
  m_scheduled = false;
  // The store closed meanwhile: there is nothing left to read.
  if (!m_changes)
    for (Follower& follower : m_followers) follower.due = false;
  bool reloaded = false;
  for (std::size_t index = 0; index < m_followers.size(); ++index) {
    Follower& follower = m_followers[index];
    if (!follower.due || follower.running) continue;
    // Cleared before the reload starts, so a change arriving while it reads marks the follower due
    // again instead of being lost.
    follower.due = false;
    follower.running = true;
    reloaded = true;
    detach(runReload(index), lcUi(), QString::fromLatin1(metaObject()->className()) + QStringLiteral(" reload"));
  }
  if (reloaded) ++m_reloadCount;
  // Needed when nothing was started, as after the store closed: no runReload may be left to finish
  // the promise.
  settleIfDone();
}

// Takes an index rather than a reference, which stays right when follow appends while the reload
// is suspended.
QCoro::Task<void> ScreenController::runReload(std::size_t follower) {
  const AliveGuard self = alive();
  std::exception_ptr failure;
  try {
    co_await m_followers[follower].reload();
  } catch (...) {
    // Held back until the bookkeeping is done; otherwise running would stay true, the follower
    // would never reload again and reloadsSettled would keep waiting.
    failure = std::current_exception();
  }
  if (!self) co_return;
  m_followers[follower].running = false;
  schedule();
  settleIfDone();
  if (failure) std::rethrow_exception(failure);
}

bool ScreenController::isReloading() const {
  return m_scheduled || std::any_of(m_followers.begin(), m_followers.end(),
                                    [](const Follower& follower) { return follower.running || follower.due; });
}

void ScreenController::settleIfDone() {
  if (isReloading() || !m_settled) return;
  m_settled->finish();
  m_settled.reset();
}

// The promise ends when the reloads do, or (cancelled) with the controller: a waiter never waits for ever.
QCoro::Task<void> ScreenController::reloadsSettled() {
  const AliveGuard self = alive();
  // Checked again after each wait, since a new change may have started another round with a new
  // promise before the waiter resumed.
  while (self && isReloading() && m_settled) {
    QFuture<void> settled = m_settled->future();
    co_await settled;
  }
}
