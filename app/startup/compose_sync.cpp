// The composition of the sync screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "presentation/frame/navigator.h"
#include "presentation/sync/sync_errors_sheet_state.h"
#include "presentation/sync/sync_indicator_state.h"
#include "services/localdb/local_db_service.h"
#include "services/network/network_service.h"
#include "services/sync/sync_service.h"

SyncErrorsSheetState::SyncErrorsSheetState(QObject* parent)
    : SyncErrorsSheetState(ServiceLocator::findIfRegistered<LocalDbService>(),
                           ServiceLocator::findIfRegistered<SyncService>(),
                           ServiceLocator::findIfRegistered<Navigator>(), parent) {}

SyncIndicatorState::SyncIndicatorState(QObject* parent)
    : SyncIndicatorState(ServiceLocator::findIfRegistered<SyncService>(),
                         ServiceLocator::findIfRegistered<NetworkService>(),
                         ServiceLocator::findIfRegistered<Navigator>(), parent) {}
