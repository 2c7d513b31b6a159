/*
 * Follows the setting that shows the floating calculator and remembers in m_made that it was shown
 * once, which is never taken back.
 */
#include "presentation/widgets/tools/floating_calculator_state.h"

#include "services/settings/settings_service.h"

FloatingCalculatorState::FloatingCalculatorState(SettingsService* settings, QObject* parent, Navigator* navigator)
    : QObject(parent), m_settings(settings) {
  m_engine.setNavigator(navigator);
  if (m_settings)
    connect(m_settings, &SettingsService::isFloatingCalculatorEnabledChanged, this,
            &FloatingCalculatorState::followShown);
  // Set without madeChanged, since nobody can be connected to this object's signals during
  // construction.
  m_made = shown();
}

void FloatingCalculatorState::followShown() {
  emit shownChanged();
  if (m_made || !shown()) return;
  m_made = true;
  emit madeChanged();
}

bool FloatingCalculatorState::shown() const {
  return m_settings && m_settings->isFloatingCalculatorEnabled();
}
