/*
 * Runs the start-up steps one after another and reports their progress through StartupState. A
 * step with a fallback becomes a race between its work and a timer, settled by whichever comes
 * first; a step without one is simply awaited. Either way the sequence ends by setting the
 * services ready.
 */
#include "startup/service_startup.h"

#include <QCoroSignal>
#include <QPointer>
#include <exception>
#include <memory>

#include "core/clock.h"
#include "core/detach.h"
#include "core/logging.h"
#include "presentation/frame/startup_state.h"

namespace {

// The first of a step's ends: its work finished, failed, or ran out of its budget.
class StepRace : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { Pending, Done, Failed, TimedOut };

  // The first call wins and later ones are ignored. With the 10-second budget, work that ends
  // after 12 seconds finds TimedOut already set, and its Done changes nothing. The outcome is
  // stored before the signal, so whoever it wakes reads the final value.
  void settle(Outcome outcome, QString error = {}) {
    if (m_outcome != Outcome::Pending) return;
    m_outcome = outcome;
    m_error = std::move(error);
    emit settled();
  }
  Outcome outcome() const { return m_outcome; }
  const QString& error() const { return m_error; }

 signals:
  void settled();

 private:
  Outcome m_outcome = Outcome::Pending;
  QString m_error;
};

QString describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return QString::fromUtf8(known.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

// Owns the work for as long as it runs, which may be long after start-up went on without it.
QCoro::Task<void> runStepWork(std::function<QCoro::Task<void>()> work, std::shared_ptr<StepRace> race) {
  // `work` and `race` are taken by value, so the coroutine frame keeps both alive after
  // runTimedStep has returned on a timeout.
  try {
    co_await work();
    race->settle(StepRace::Outcome::Done);
  } catch (...) {
    race->settle(StepRace::Outcome::Failed, describe(std::current_exception()));
  }
}

QCoro::Task<void> runTimedStep(StartupStep step) {
  auto race = std::make_shared<StepRace>();
  Clock::singleShot(kStepBudget, race.get(), [race = race.get()] { race->settle(StepRace::Outcome::TimedOut); });
  detach(runStepWork(step.work, race), lcStartup(), step.status);
  // Work that finishes without suspending has settled the race by now. Waiting for the signal then
  // would never end, since settled() is emitted once.
  if (race->outcome() == StepRace::Outcome::Pending) co_await qCoro(race.get(), &StepRace::settled);
  if (race->outcome() == StepRace::Outcome::Done) co_return;
  if (race->outcome() == StepRace::Outcome::TimedOut)
    qCWarning(lcStartup).noquote() << "[ServiceStartup]"
                                   << "TIMEOUT:" << step.status << "- Bypassing with fallback.";
  else
    qCWarning(lcStartup).noquote() << "[ServiceStartup]"
                                   << "ERROR in" << step.status + ":" << race->error();
  step.fallback();
}

}  // namespace

QCoro::Task<void> initializeServices(QList<StartupStep> steps, QDateTime since) {
  StartupState& state = StartupState::instance();
  try {
    qCInfo(lcStartup).noquote() << "[ServiceStartup]"
                                << "Initializing background services...";
    for (StartupStep& step : steps) {
      state.setLoadingStatus(step.status);
      // A failing timed step is handled inside runTimedStep and the loop goes on, whereas an
      // exception from an untimed step leaves the loop and skips the remaining steps.
      if (step.fallback)
        co_await runTimedStep(step);
      else
        co_await step.work();
    }
    state.setStepsDone(true);
    const qint64 elapsed = since.msecsTo(Clock::now());
    const qint64 minimum = std::chrono::milliseconds(kMinimumSplash).count();
    // If the steps end 1400 ms after `since`, the minimum of 2000 ms leaves 600 ms to sleep; after
    // 2000 ms or more there is no wait.
    if (elapsed < minimum) co_await Clock::sleep(std::chrono::milliseconds(minimum - elapsed));
    qCInfo(lcStartup).noquote() << "[ServiceStartup]"
                                << "Background services initialized successfully.";
  } catch (...) {
    qCCritical(lcStartup).noquote() << "[ServiceStartup]"
                                    << "CRITICAL INITIALIZATION ERROR:" << describe(std::current_exception());
  }
  state.setServicesReady(true);
  state.setLoggingOut(false);
}

#include "service_startup.moc"
