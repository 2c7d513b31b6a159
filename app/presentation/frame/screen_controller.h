#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "app_export.h"

class RealtimeService;
class SyncService;

// The base of every screen controller: it takes the sync engine and the realtime feed in its constructor (either may
// be null where it does not run) and reloads what its screen shows when one of them brought rows of the tables it
// shows. Nothing calls a controller by its name: a controller that exists hears the signals, one that does not is
// never built by them, and its connections end with it.
class APP_EXPORT ScreenController : public QObject {
  Q_OBJECT

 public:
  ScreenController(SyncService* sync, RealtimeService* realtime, QObject* parent = nullptr);

 protected:
  // Runs `reload` once for each pull or realtime flush that brought rows of any of `tables`. A reload that is a
  // coroutine hands its task to detach().
  void reloadOn(QStringList tables, std::function<void()> reload);

 private:
  QPointer<SyncService> m_sync;
  QPointer<RealtimeService> m_realtime;
};
