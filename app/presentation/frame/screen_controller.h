#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "app_export.h"
#include "presentation/frame/alive_guard.h"
#include "presentation/frame/controller_messages.h"

class StoreChanges;

// The base of every screen controller: it follows the local store's change announcements (StoreChanges) and reloads
// what its screen shows when a committed job wrote one of the tables it shows, whoever wrote it: the controller's own
// operation, another screen, a pull, a realtime flush, a restore or a reset. Nothing calls a controller by its name:
// a controller that exists hears the announcements, one that does not is never built by them, and its connections
// end with it.
//
// It also holds what every controller's operations share: the busy state the screens follow (`busy`, and per kind
// of work for the screens' own names: a read of what the screen shows, a write the user started), `run` (one guarded
// operation whose failure reaches the user in Arabic) and the messages (`messageShown`, and a snackbar through the
// navigator).
class APP_EXPORT ScreenController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  // What a controller is busy with: reading what its screen shows, or an operation the user started (a sale, a
  // save, a return). Each is refused a second start by `run` while it runs.
  enum class Work { Reading, Writing };

  // Without `changes` (a controller built for a test of its own reads) nothing reloads by itself; without a
  // navigator its messages go to `messageShown` alone.
  explicit ScreenController(StoreChanges* changes, QObject* parent = nullptr);
  ScreenController(StoreChanges* changes, Navigator* navigator, QObject* parent = nullptr);

  bool busy() const { return m_reading || m_writing; }
  bool isBusyWith(Work work) const { return work == Work::Reading ? m_reading : m_writing; }

  // How many times the announcements reloaded the controller, whatever parts of it each time (diagnostics and tests:
  // once per change of the tables it shows).
  int reloadCount() const { return m_reloadCount; }
  // Whether a reload is due or running.
  bool isReloading() const;
  // Resolves once no reload is due or running.
  QCoro::Task<void> reloadsSettled();

 signals:
  void busyChanged();
  // Each message the controller shows, as it goes to the navigator.
  void messageShown(const QString& title, const QString& message);

 protected:
  using Tone = ControllerMessages::Tone;

  // How a failed operation reads to the user, under the title "خطأ": `text` followed by why it failed, `text` alone
  // (fixed), or why it failed alone when that is a refused return or cancellation (orRefusal).
  struct FailureText {
    enum class Reason { Appended, Omitted, RefusalAlone };
    QString text;
    Reason reason = Reason::Appended;
    static FailureText fixed(QString text) { return {std::move(text), Reason::Omitted}; }
    static FailureText orRefusal(QString prefix) { return {std::move(prefix), Reason::RefusalAlone}; }
    QString of(const std::exception& error) const;
  };

  // Runs `operation` with `work` busy. Refused (false, nothing run) while `work` is busy already. A failure is
  // logged and shown as `failure`; true when the operation ended without one. What the operation does after its
  // awaits it guards itself (alive()).
  QCoro::Task<bool> run(std::function<QCoro::Task<void>()> operation, FailureText failure, Work work = Work::Writing);

  void setBusy(Work work, bool busy);
  // Marks `work` busy until the mark ends (with its scope, or the controller).
  [[nodiscard]] auto busyWhile(Work work) {
    setBusy(work, true);
    return qScopeGuard([self = QPointer<ScreenController>(this), work] {
      if (self) self->setBusy(work, false);
    });
  }

  Navigator* navigator() const { return m_navigator; }
  ControllerMessages messages() const;
  void show(const QString& title, const QString& message, Tone tone) const { messages().show(title, message, tone); }
  // The failure of an operation that is not `run`: logged, and shown as `failure`.
  void showFailure(const FailureText& failure, const std::exception& error) const;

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
  // A return or cancellation runs as one of the controller's guarded operations and speaks in its messages.
  template <typename Invoice>
  friend class InvoiceReturnJob;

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
  QCoro::Task<void> runReload(std::size_t follower);

  QPointer<StoreChanges> m_changes;
  std::vector<Follower> m_followers;
  bool m_scheduled = false;
  std::shared_ptr<QPromise<void>> m_settled;
  int m_reloadCount = 0;
  QPointer<Navigator> m_navigator;
  bool m_reading = false;
  bool m_writing = false;
};
