#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "app_export.h"

class AuthClient;
class CredentialStore;
class DeviceAuthentication;
enum class AuthEvent;

// Signing in again with the device's own check (fingerprint, face or PIN) instead of the password.
//
// The password is never kept. Enabling it keeps the signed-in account's e-mail and its session's renewal token in
// the operating system's credential store; signIn() renews a session from that token. The kept token follows the
// session as it is renewed (renewal tokens are single-use), a sign-in by another account or a sign-out removes both
// entries, and a machine without device authentication never offers it.
class APP_EXPORT BiometricService : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)

 public:
  static inline const QString kDefaultReason = QStringLiteral("قم بالمسح لتأكيد هويتك");
  static inline const QString kEmailKey = QStringLiteral("biometric_email");
  static inline const QString kTokenKey = QStringLiteral("biometric_refresh_token");

  struct Credentials {
    QString email;
    QString refreshToken;
  };

  BiometricService(DeviceAuthentication& platform, std::shared_ptr<CredentialStore> credentials, AuthClient& auth,
                   QObject* parent = nullptr);

  // Reads the kept pair: enabled only when both entries are there and not empty. Throws when the store fails.
  QCoro::Task<void> init();
  // Start-up hook, as the service is registered: starts init() without waiting; a failing store leaves it off.
  void onInit();

  bool isEnabled() const { return m_isEnabled; }

  // Whether this machine offers device authentication at all.
  QCoro::Task<bool> isDeviceSupported();
  // Asks the person at the machine to confirm; false when the machine cannot ask, on refusal and on a platform
  // error.
  QCoro::Task<bool> authenticate(QString reason = kDefaultReason);
  // Keeps the signed-in account's e-mail and renewal token. Throws AppError when nobody is signed in, and
  // CredentialStoreError when the store fails.
  QCoro::Task<void> saveCredentials();
  // The kept pair; none when either entry is missing or empty.
  QCoro::Task<std::optional<Credentials>> getCredentials();
  QCoro::Task<void> clearCredentials();
  // Signs the kept account in again: asks the person at the machine, then renews a session from the kept token.
  // False when nothing is kept or the person did not confirm. A token the server refuses can never serve again:
  // the pair is dropped and AppError asks for the password. Other failures (no connection) reach the caller and the
  // pair stays.
  QCoro::Task<bool> signIn();

 signals:
  void isEnabledChanged();

 private:
  QCoro::Task<void> checkStatus();
  QCoro::Task<void> followSession(AuthEvent event);
  void setEnabled(bool enabled);

  DeviceAuthentication& m_platform;
  std::shared_ptr<CredentialStore> m_credentials;
  AuthClient& m_auth;
  bool m_isEnabled = false;
};
