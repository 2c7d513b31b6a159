#include "presentation/frame/screen_controller.h"

#include <algorithm>

#include "services/realtime/realtime_service.h"
#include "services/sync/sync_service.h"

ScreenController::ScreenController(SyncService* sync, RealtimeService* realtime, QObject* parent)
    : QObject(parent), m_sync(sync), m_realtime(realtime) {}

void ScreenController::reloadOn(QStringList tables, std::function<void()> reload) {
  const auto reloadIfShown = [tables = std::move(tables), reload = std::move(reload)](const QStringList& changed) {
    if (std::any_of(changed.begin(), changed.end(), [&](const QString& table) { return tables.contains(table); }))
      reload();
  };
  if (m_sync) connect(m_sync, &SyncService::tablesPulled, this, reloadIfShown);
  if (m_realtime) connect(m_realtime, &RealtimeService::flushed, this, reloadIfShown);
}
