#include "services/settings/settings_service.h"

SettingsService::SettingsService(QObject* parent) : QObject(parent) {}

void SettingsService::toggleTimeFormat(bool is24Hour) {
  if (m_is24Hour == is24Hour) return;
  m_is24Hour = is24Hour;
  emit is24HourChanged();
}
