/*
 * Tells whether the floating calculator shows by reading the setting at each call and passing on
 * its change signal; with no settings service, or once it is destroyed, the answer is false.
 */
#include "presentation/widgets/floating_calculator_state.h"

#include "core/service_locator.h"
#include "services/settings/settings_service.h"

FloatingCalculatorState::FloatingCalculatorState(QObject* parent)
    : FloatingCalculatorState(ServiceLocator::findIfRegistered<SettingsService>(), parent) {}

FloatingCalculatorState::FloatingCalculatorState(SettingsService* settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
  if (m_settings)
    connect(m_settings, &SettingsService::isFloatingCalculatorEnabledChanged, this,
            &FloatingCalculatorState::shownChanged);
}

bool FloatingCalculatorState::shown() const {
  return m_settings && m_settings->isFloatingCalculatorEnabled();
}
