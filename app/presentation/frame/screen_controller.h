#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "app_export.h"
#include "presentation/frame/alive_guard.h"

class StoreChanges;

// The base of every screen controller: it follows the local store's change announcements (StoreChanges) and reloads
// what its screen shows when a committed job wrote one of the tables it shows, whoever wrote it: the controller's own
// operation, another screen, a pull, a realtime flush, a restore or a reset. Nothing calls a controller by its name:
// a controller that exists hears the announcements, one that does not is never built by them, and its connections
// end with it.
class APP_EXPORT ScreenController : public QObject {
  Q_OBJECT

 public:
  // Without `changes` (a controller built for a test of its own reads) nothing reloads by itself.
  explicit ScreenController(StoreChanges* changes, QObject* parent = nullptr);

  // How many times the announcements reloaded the controller, whatever parts of it each time (diagnostics and tests:
  // once per change of the tables it shows).
  int reloadCount() const { return m_reloadCount; }
  // Whether a reload is due or running.
  bool isReloading() const;
  // Resolves once no reload is due or running.
  QCoro::Task<void> reloadsSettled();

 protected:
  // The guard a coroutine of the controller asks after each await before it touches a member.
  AliveGuard alive() const { return AliveGuard(this); }

  // Runs `reload` after each announcement that names any of `tables`. The announcements that arrive before the event
  // loop next turns share one run of each reload; a reload still running when a new announcement comes runs once
  // more after it ends, so the last run to end is one that started after the last change. A reload is a task (a
  // read, awaited by reloadsSettled) or a plain function (one that schedules its own work).
  template <typename Reload>
  void reloadOn(QStringList tables, Reload reload) {
    if constexpr (std::is_void_v<std::invoke_result_t<Reload&>>)
      follow(std::move(tables), [reload = std::move(reload)]() mutable {
        reload();
        return finished();
      });
    else
      follow(std::move(tables), std::move(reload));
  }

 private:
  using Task = std::function<QCoro::Task<void>()>;

  struct Follower {
    QStringList tables;
    Task reload;
    bool due = false;
    bool running = false;
  };

  static QCoro::Task<void> finished();
  void follow(QStringList tables, Task reload);
  void note(const QStringList& changed);
  void schedule();
  void runDue();
  // Ends the wait of reloadsSettled once nothing is due or running.
  void settleIfDone();
  QCoro::Task<void> run(std::size_t follower);

  QPointer<StoreChanges> m_changes;
  std::vector<Follower> m_followers;
  bool m_scheduled = false;
  std::shared_ptr<QPromise<void>> m_settled;
  int m_reloadCount = 0;
};
