#pragma once

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <chrono>
#include <functional>

#include "app_export.h"

// How a figures screen reloads: a burst of change notices coalesces into one reload `delay` after the last of them;
// a reload asked for while one runs is not started beside it but once more, `delay` after it ends, however many were
// asked for meanwhile. Reloads therefore never overlap, and the one that ends last is always the newest. Timers come
// from the injectable Clock, so tests move time instead of sleeping.
class APP_EXPORT ReloadGate : public QObject {
  Q_OBJECT

 public:
  ReloadGate(std::chrono::milliseconds delay, std::function<QCoro::Task<>()> reload, const QLoggingCategory& category,
             QObject* parent = nullptr);

  // (Re)starts the delay; the reload runs when it has passed without another notice.
  void schedule();
  // Runs the reload now, or marks one more to follow the running one. Completes when this call's part is done.
  QCoro::Task<> runNow();
  // Drops the pending delay and the follow-up: nothing runs after this unless asked again.
  void cancel();

  bool isRunning() const { return m_running; }
  // How many reloads have started (diagnostics and tests).
  int runs() const { return m_runs; }

 signals:
  void finished();

 private:
  std::chrono::milliseconds m_delay;
  std::function<QCoro::Task<>()> m_reload;
  const QLoggingCategory& m_category;
  quint64 m_ticket = 0;
  bool m_running = false;
  bool m_pending = false;
  int m_runs = 0;
};
