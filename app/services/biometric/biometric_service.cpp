/*
 * Offers a repeat sign-in guarded by the device's own check, using an e-mail and renewal token
 * kept in the credential store. The enabled flag is set from the store at start-up, then raised by
 * saving a pair and lowered by clearing it. Session events from the auth client keep the stored
 * token current or remove the pair. The service may be destroyed while a coroutine waits, so
 * several of them hold a QPointer to themselves and test it before going on.
 */
#include "services/biometric/biometric_service.h"

#include <QPointer>

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "platform/credential_store.h"
#include "platform/device_authentication.h"
#include "services/backend/auth_client.h"

namespace {
// Makes e-mails that differ only in case or surrounding spaces count as the same account.
QString accountKey(const QString& email) {
  return email.trimmed().toLower();
}
}  // namespace

BiometricService::BiometricService(DeviceAuthentication& platform, std::shared_ptr<CredentialStore> credentials,
                                   AuthClient& auth, QObject* parent)
    : QObject(parent), m_platform(platform), m_credentials(std::move(credentials)), m_auth(auth) {
  connect(&m_auth, &AuthClient::authStateChanged, this, &BiometricService::followSession);
}

QCoro::Task<void> BiometricService::init() {
  QPointer<BiometricService> self(this);
  const bool kept = (co_await getCredentials()).has_value();
  if (self) setEnabled(kept);
}

void BiometricService::onInit() {
  detach(checkStatus(), lcAuth(), QStringLiteral("Reading the device check's state"));
}

// init() throws for callers that await it; here the error is logged instead, and the flag keeps
// its value, which is false at start-up.
QCoro::Task<void> BiometricService::checkStatus() {
  try {
    co_await init();
  } catch (const std::exception& error) {
    qCWarning(lcAuth).noquote() << "[BiometricService]"
                                << "Reading the kept sign-in by fingerprint failed:" << error.what();
  }
}

QCoro::Task<bool> BiometricService::isDeviceSupported() {
  co_return co_await m_platform.isDeviceSupported();
}

// The reason is taken by value because the coroutine may still need it after the caller's argument
// is gone.
QCoro::Task<bool> BiometricService::authenticate(QString reason) {
  try {
    // Gives up only when both answers are no: a machine without biometrics can still ask for a
    // PIN. The second question is put only if the first answer is no.
    if (!co_await m_platform.canCheckBiometrics() && !co_await m_platform.isDeviceSupported()) co_return false;
    co_return co_await m_platform.authenticate(reason);
  } catch (const std::exception& error) {
    qCWarning(lcAuth).noquote() << "[BiometricService]"
                                << "Device authentication failed:" << error.what();
  }
  co_return false;
}

QCoro::Task<void> BiometricService::saveCredentials() {
  const std::optional<BackendSession>& session = m_auth.session();
  if (!session || session->user.email.isEmpty())
    throw AppError(QStringLiteral("سجّل الدخول أولاً لتفعيل الدخول بالبصمة"));
  // Both values are copied before the first wait, as the session may be renewed or ended while the
  // store is writing.
  const QString email = session->user.email;
  const QString token = session->refreshToken;
  QPointer<BiometricService> self(this);
  co_await m_credentials->write(kEmailKey, email);
  co_await m_credentials->write(kTokenKey, token);
  // A failed write throws past this line, so the flag is not raised for a pair that was not fully
  // stored.
  if (self) setEnabled(true);
}

QCoro::Task<std::optional<BiometricService::Credentials>> BiometricService::getCredentials() {
  const std::optional<QString> email = co_await m_credentials->read(kEmailKey);
  const std::optional<QString> token = co_await m_credentials->read(kTokenKey);
  // A lone entry counts as nothing kept, which covers a removal that stopped between its two
  // steps.
  if (!email || !token || email->isEmpty() || token->isEmpty()) co_return std::nullopt;
  co_return Credentials{*email, *token};
}

QCoro::Task<void> BiometricService::clearCredentials() {
  QPointer<BiometricService> self(this);
  co_await m_credentials->remove(kEmailKey);
  co_await m_credentials->remove(kTokenKey);
  if (self) setEnabled(false);
}

QCoro::Task<bool> BiometricService::signIn() {
  QPointer<BiometricService> self(this);
  const std::optional<Credentials> kept = co_await getCredentials();
  if (!self || !kept) co_return false;
  // The token is used only after the person has confirmed. `self` is tested again because the
  // prompt can stay open for long.
  if (!co_await authenticate() || !self) co_return false;
  // A catch block cannot contain co_await, so the refusal is noted here and the pair is cleared
  // after the try.
  bool refused = false;
  try {
    co_await m_auth.signInWithRefreshToken(kept->refreshToken);
  } catch (const BackendError& error) {
    // Only 400 to 499 counts as a refusal: 401 drops the pair, while 503 is rethrown and the pair
    // stays for another try.
    if (error.status() < 400 || error.status() >= 500) throw;
    qCWarning(lcAuth).noquote() << "[BiometricService]"
                                << "The kept renewal token was refused:" << error.message();
    refused = true;
  }
  if (!refused) co_return true;  // the new session's token replaces the used one as the session is adopted
  if (self) co_await clearCredentials();
  throw AppError(QStringLiteral("انتهت صلاحية الدخول بالبصمة، سجّل الدخول بكلمة المرور"));
}

// Runs as a slot, so nobody awaits the task or sees its exceptions; they are caught and logged
// here.
QCoro::Task<void> BiometricService::followSession(AuthEvent event) {
  QPointer<BiometricService> self(this);
  try {
    if (event == AuthEvent::SignedOut) {
      co_await clearCredentials();
      co_return;
    }
    const std::optional<QString> kept = co_await m_credentials->read(kEmailKey);
    // Without a kept e-mail there is nothing to follow, so an ordinary sign-in does not switch the
    // feature on.
    if (!self || !kept) co_return;
    // Read after the wait: the session may have been renewed or ended meanwhile.
    const std::optional<BackendSession>& session = m_auth.session();
    if (!session) co_return;
    // The same account gets its new token stored over the old one; another account's sign-in
    // removes the pair.
    if (accountKey(*kept) == accountKey(session->user.email))
      co_await m_credentials->write(kTokenKey, session->refreshToken);
    else
      co_await clearCredentials();
  } catch (const std::exception& error) {
    qCWarning(lcAuth).noquote() << "[BiometricService]"
                                << "Keeping the sign-in by fingerprint failed:" << error.what();
  }
}

void BiometricService::setEnabled(bool enabled) {
  // Listeners are notified only of a real change, so storing a pair again while enabled emits
  // nothing.
  if (m_isEnabled == enabled) return;
  m_isEnabled = enabled;
  emit isEnabledChanged();
}
