/*
 * Backs the privacy screen by passing the services' state through and turning switches into
 * service calls or dialogs. The only state kept here is whether the device supports
 * authentication, asked once at construction and false until the answer arrives. The switches
 * never store a value themselves; they follow the services' change signals.
 */
#include "presentation/settings/privacy/security_privacy_state.h"

#include "core/detach.h"
#include "core/logging.h"
#include "services/auth/auth_service.h"
#include "services/biometric/biometric_service.h"
#include "services/settings/settings_service.h"

SecurityPrivacyState::SecurityPrivacyState(SettingsService* settings, BiometricService* biometric, AuthService* auth,
                                           Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent), m_settings(settings), m_biometric(biometric), m_auth(auth) {
  if (m_settings)
    connect(m_settings, &SettingsService::isPrivacyModeEnabledChanged, this, &SecurityPrivacyState::privacyModeChanged);
  // Without the biometric service there is nothing to follow or ask, and the switch stays hidden.
  if (!m_biometric) return;
  connect(m_biometric, &BiometricService::isEnabledChanged, this, &SecurityPrivacyState::biometricEnabledChanged);
  // The same signal is forwarded twice because availability also depends on the enabled state: on
  // an unsupported device, turning sign-in off hides the switch.
  connect(m_biometric, &BiometricService::isEnabledChanged, this, &SecurityPrivacyState::biometricAvailableChanged);
  detach(askTheDevice(), lcAuth(), QStringLiteral("[SecurityPrivacyView] Asking for device authentication"));
}

QCoro::Task<void> SecurityPrivacyState::askTheDevice() {
  QPointer<SecurityPrivacyState> self(this);
  QPointer<BiometricService> biometric = m_biometric;
  const bool supported = co_await biometric->isDeviceSupported();
  // The screen may close before the device answers, so `self` is tested before the member is
  // written. A "no" needs no signal, as the flag is already false.
  if (!self || !supported) co_return;
  m_deviceSupported = true;
  emit biometricAvailableChanged();
}

bool SecurityPrivacyState::biometricAvailable() const {
  return m_biometric && (m_deviceSupported || m_biometric->isEnabled());
}

bool SecurityPrivacyState::privacyMode() const {
  return m_settings && m_settings->isPrivacyModeEnabled();
}

bool SecurityPrivacyState::biometricEnabled() const {
  return m_biometric && m_biometric->isEnabled();
}

void SecurityPrivacyState::setPrivacyMode(bool enabled) {
  if (m_settings) m_settings->togglePrivacyMode(enabled);
}

void SecurityPrivacyState::setBiometric(bool enabled) {
  if (!m_biometric) return;
  if (!enabled) {
    detach(m_biometric->clearCredentials(), lcAuth(),
           QStringLiteral("[SecurityPrivacyView] Clearing biometric sign-in"));
    return;
  }
  // The switch stays as the service says; the QML switch reads it back.
  emit biometricEnabledChanged();
  // False without an auth service, so the dialog then shows the notice for ordinary accounts.
  const bool google = m_auth && m_auth->access().isGoogleAccount();
  if (m_navigator) m_navigator->showDialog(kNoticeDialog, {{QStringLiteral("google"), google}});
}

void SecurityPrivacyState::openReset() {
  if (m_navigator) m_navigator->showDialog(kResetDialog);
}
