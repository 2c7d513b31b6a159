// The composition of the updates screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "platform/key_value_store.h"
#include "presentation/updates/app_update_card_state.h"
#include "services/updates/app_update_service.h"

AppUpdateCardState::AppUpdateCardState(QObject* parent)
    : AppUpdateCardState(ServiceLocator::findIfRegistered<KeyValueStore>(),
                         ServiceLocator::findIfRegistered<AppUpdateService>(), parent) {}
