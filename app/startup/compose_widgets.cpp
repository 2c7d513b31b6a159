// The composition of the widgets screens: what each of their controllers and view states is built over in the
// running application, taken from the registered services.

#include "core/service_locator.h"
#include "platform/camera_feed.h"
#include "presentation/frame/navigator.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"
#include "presentation/widgets/tools/barcode_scanner_state.h"
#include "presentation/widgets/tools/floating_calculator_state.h"
#include "services/settings/settings_service.h"

FloatingCalculatorState::FloatingCalculatorState(QObject* parent)
    : FloatingCalculatorState(ServiceLocator::findIfRegistered<SettingsService>(), parent,
                              ServiceLocator::findIfRegistered<Navigator>()) {}

// The scanner sheet reads through the registered camera.
QCoro::Task<QString> BarcodeScannerState::scan(Navigator* navigator) {
  if (!navigator) co_return QString();
  auto* state = new BarcodeScannerState(ServiceLocator::findIfRegistered<CameraFeed>());
  // GCC 12: the properties are named before the await, not built inside it.
  const QVariantMap properties{{QStringLiteral("scanner"), QVariant::fromValue(state)}};
  const QVariant code = co_await navigator->openBottomSheet(QStringLiteral("BarcodeScannerSheet"), properties);
  co_return code.toString();
}

// The pickers open on the navigator given, else on the application's.
Navigator* PeriodFilterBarState::navigator() const {
  return m_navigator ? m_navigator : ServiceLocator::find<Navigator>();
}
