#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include "app_export.h"
#include "presentation/frame/view_state.h"

class AuthService;
class BiometricService;
class SettingsService;

// The privacy screen: the privacy mode (kept on this device), the biometric sign-in switch and the way into the
// data reset. The biometric switch only ever turns sign-in off here: switching it on explains that it is enabled
// from the sign-in (a Google account is told it has its own quick sign-in), and the switch goes on showing the
// service's state. The switch is offered only where the machine answers that it has device authentication (or where
// biometric sign-in is on already, so that it can be turned off).
class APP_EXPORT SecurityPrivacyState : public ViewState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool privacyMode READ privacyMode NOTIFY privacyModeChanged)
  Q_PROPERTY(bool biometricAvailable READ biometricAvailable NOTIFY biometricAvailableChanged)
  Q_PROPERTY(bool biometricEnabled READ biometricEnabled NOTIFY biometricEnabledChanged)

 public:
  static inline const QString kNoticeDialog = QStringLiteral("BiometricNoticeDialog");
  static inline const QString kResetDialog = QStringLiteral("ResetDataDialog");

  // With the registered services (the biometric service may be absent).
  explicit SecurityPrivacyState(QObject* parent = nullptr);
  SecurityPrivacyState(SettingsService* settings, BiometricService* biometric, AuthService* auth, Navigator* navigator,
                       QObject* parent = nullptr);

  bool privacyMode() const;
  bool biometricAvailable() const;
  bool biometricEnabled() const;

  Q_INVOKABLE void setPrivacyMode(bool enabled);
  Q_INVOKABLE void setBiometric(bool enabled);
  Q_INVOKABLE void openReset();

 signals:
  void privacyModeChanged();
  void biometricEnabledChanged();
  void biometricAvailableChanged();

 private:
  QCoro::Task<void> askTheDevice();

  QPointer<SettingsService> m_settings;
  QPointer<BiometricService> m_biometric;
  QPointer<AuthService> m_auth;
  bool m_deviceSupported = false;
};
