/*
 * Answers the current time and runs timers from one of two sources: the system clock, or a fixed
 * instant kept in a function-local static. While an instant is fixed, new timers queue with an
 * absolute deadline, and moving the instant forward releases those that are due. Sleeping is built
 * on the same timers, so a coroutine wakes by whichever route is active.
 */
#include "core/clock.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <vector>

namespace {
std::optional<QDateTime>& fixedInstant() {
  static std::optional<QDateTime> instant;
  return instant;
}

struct PendingTimer {
  QDateTime deadline;
  QPointer<QObject> context;
  std::function<void()> action;
};

// What a sleeping coroutine waits on.
class Alarm : public QObject {
  Q_OBJECT

 signals:
  void rang();
};

// The timers waiting for a fixed clock to reach them, in the order they were set.
std::vector<PendingTimer>& pendingTimers() {
  static std::vector<PendingTimer> timers;
  return timers;
}
}  // namespace

QDateTime Clock::now() {
  return fixedInstant() ? fixedInstant()->toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc() {
  return fixedInstant() ? fixedInstant()->toUTC() : QDateTime::currentDateTimeUtc();
}

void Clock::singleShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
  if (!fixedInstant()) {
    QTimer::singleShot(delay, context, std::move(action));
    return;
  }
  pendingTimers().push_back({fixedInstant()->addMSecs(delay.count()), context, std::move(action)});
}

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds delay) {
  // The alarm lives in the coroutine's frame and is also the timer's context, so if the frame is
  // destroyed first, the callback holding a reference to it is never called.
  Alarm alarm;
  singleShot(delay, &alarm, [&alarm] { emit alarm.rang(); });
  co_await qCoro(&alarm, &Alarm::rang);
}

void Clock::setFixed(const QDateTime& instant) {
  fixedInstant() = instant;
}

void Clock::advance(qint64 milliseconds) {
  if (!fixedInstant()) return;
  fixedInstant() = fixedInstant()->addMSecs(milliseconds);
  // Due timers fire from the event loop, earliest deadline first, never inside this call.
  std::vector<PendingTimer> due;
  auto& timers = pendingTimers();
  std::erase_if(timers, [&due](PendingTimer& timer) {
    // A deadline equal to the new time counts as due: a 500 ms timer fires after advance(500).
    if (timer.deadline > *fixedInstant()) return false;
    due.push_back(std::move(timer));
    return true;
  });
  // Stable, so timers with the same deadline keep the order they were set in.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.deadline < b.deadline; });
  for (PendingTimer& timer : due) {
    if (timer.context) QTimer::singleShot(0, timer.context.data(), std::move(timer.action));
  }
}

// Timers still waiting are dropped without running; they do not move over to the system clock.
void Clock::reset() {
  fixedInstant().reset();
  pendingTimers().clear();
}

#include "clock.moc"
