/*
 * Turns the login form's entries into account calls and their outcomes into messages. submit(),
 * biometricLogin() and forgotPassword() each detach a coroutine. The two ways of signing in check
 * their input, wrap the account call in a function and pass it to signIn(), which handles the busy
 * flag, the error and the offer that follows; sign-up and the reset mail run their calls
 * themselves. The screen can be destroyed during a wait, so a guard or QPointer is checked before
 * its members are touched again.
 */
#include "presentation/account/login_view_state.h"

#include <QScopeGuard>

#include "core/detach.h"
#include "core/logging.h"
#include "core/utils/email_address.h"
#include "core/utils/phone_helper.h"
#include "services/auth/auth_service.h"
#include "services/biometric/biometric_service.h"
#include "services/network/network_service.h"

namespace {

const QString kIncomplete = QStringLiteral("يرجى إكمال جميع الحقول");
const QString kInvalidWhatsApp = QStringLiteral("يرجى إدخال رقم هاتف واتساب صحيح (مثال: 01012345678)");
const QString kInvalidEmail = QStringLiteral("يرجى إدخال بريد إلكتروني صحيح");

bool sameAccount(const QString& a, const QString& b) {
  return a.trimmed().toLower() == b.trimmed().toLower();
}

// After a sign-in: a kept sign-in by the device's check follows the account (renewed for the same one, dropped for
// another), and where the machine offers the check and none is kept, the user is asked whether to enable it. Runs
// on after the login screen has gone; the sheet stands over whatever screen came next.
QCoro::Task<void> offerQuickLogin(QPointer<BiometricService> biometric, QPointer<Navigator> navigator, QString email) {
  // The sign-in has already succeeded by now, so a failure in here is logged and goes no further.
  try {
    if (biometric && biometric->isEnabled()) {
      const std::optional<BiometricService::Credentials> kept = co_await biometric->getCredentials();
      // The service is held weakly, so it is checked again after a wait before its next use.
      if (biometric && kept) {
        if (sameAccount(kept->email, email))
          co_await biometric->saveCredentials();
        else
          co_await biometric->clearCredentials();
      }
    }
    // Asked afresh after the block above: a kept sign-in that is still enabled needs no offer,
    // while one whose clearing turned the check off goes on to the offer for the new account.
    if (!biometric || biometric->isEnabled() || !co_await biometric->isDeviceSupported()) co_return;
    if (!navigator) co_return;
    const QString sheet = QStringLiteral("QuickLoginSheet");
    const QVariant answer = co_await navigator->openBottomSheet(sheet);
    // An empty answer counts as a refusal. Even after a yes, nothing is saved until the device's
    // check has passed.
    if (!answer.toBool() || !biometric) co_return;
    if (!co_await biometric->authenticate(LoginViewState::kEnableReason) || !biometric) co_return;
    co_await biometric->saveCredentials();
    if (navigator)
      navigator->showSnackbar(SnackbarRequest{QStringLiteral("تم التفعيل"),
                                              QStringLiteral("تم تفعيل الدخول بالبصمة بنجاح"),
                                              SnackbarRequest::Tone::Success});
  } catch (const std::exception& error) {
    qCWarning(lcUi()).noquote() << "[LoginView]"
                                << "Keeping the sign-in by the device's check failed:" << error.what();
  }
}

}  // namespace

LoginViewState::LoginViewState(AuthService* auth, BiometricService* biometric, NetworkService* network,
                               Navigator* navigator, QObject* parent)
    : ViewState(navigator, parent), m_auth(auth), m_biometric(biometric), m_network(network) {
  // canUseBiometric() reads straight from the service, so the service's signal is passed on for
  // bindings to follow.
  if (m_biometric)
    connect(m_biometric, &BiometricService::isEnabledChanged, this, &LoginViewState::canUseBiometricChanged);
}

bool LoginViewState::canUseBiometric() const {
  return m_biometric && m_biometric->isEnabled();
}

bool LoginViewState::canReachBackend() {
  if (!m_auth) return false;
  // Without a network service nothing can tell that the machine is offline, so the call goes ahead
  // and reports its own failure.
  if (!m_network || m_network->isConnected()) return true;
  // Without a usable settings file there is no backend to reach, whatever the network does.
  const QString unconfigured = m_auth->backendConfigurationError();
  showError(unconfigured.isEmpty() ? kNoConnection : unconfigured);
  return false;
}

void LoginViewState::showError(const QString& message) {
  ViewState::showError(QStringLiteral("خطأ"), message);
}

// Expects both arguments trimmed; handleSubmit() has already refused an empty password. The order
// decides which message wins: with a mismatched confirmation and a malformed email, the user hears
// of the mismatch first.
std::optional<QString> LoginViewState::signUpFailure(const QString& email, const QString& phone) const {
  if (phone.isEmpty()) return QStringLiteral("يرجى إدخال رقم هاتف الواتساب");
  if (!PhoneHelper::isValid(phone)) return kInvalidWhatsApp;
  if (m_confirmPassword.isEmpty()) return kIncomplete;
  if (m_password != m_confirmPassword) return QStringLiteral("كلمتا المرور غير متطابقتين");
  if (!EmailAddress::isValid(email)) return QStringLiteral("يرجى إدخال بريد إلكتروني صحيح لإنشاء الحساب");
  return std::nullopt;
}

QCoro::Task<void> LoginViewState::handleSubmit() {
  if (m_submitting) co_return;
  m_submitting = true;
  // Clears the flag on every way out, early returns and exceptions included, and holds a QPointer
  // because this object may be gone by then. The flag stays set through signIn(), so also while
  // the quick-login sheet is open.
  const auto done = qScopeGuard([self = QPointer<LoginViewState>(this)] {
    if (self) self->m_submitting = false;
  });
  if (!canReachBackend()) co_return;
  // Copied before the first wait, since the user can go on editing the form while a call runs.
  const QString identifier = m_identifier.trimmed();
  const QString phone = m_phone.trimmed();
  const QString password = m_password;
  if (identifier.isEmpty() || password.isEmpty()) {
    showError(kIncomplete);
    co_return;
  }
  if (m_isSignUp) {
    if (const std::optional<QString> failure = signUpFailure(identifier, phone)) {
      showError(*failure);
      co_return;
    }
    QPointer<LoginViewState> self(this);
    QPointer<AuthService> auth = m_auth;
    setLoading(true);
    // The number is validated as typed but registered in its normalized form.
    const QString normalized = PhoneHelper::normalize(phone);
    const std::optional<QString> failure = co_await auth->registerAccount(identifier, password, normalized);
    if (!self) co_return;
    setLoading(false);
    if (failure) {
      showError(*failure);
      co_return;
    }
    // Signed in at once (nothing to confirm by mail): the root view moves on to the store setup.
    if (auth && auth->isLoggedIn()) co_return;
    SnackbarRequest created{
        QStringLiteral("تم بنجاح"),
        QStringLiteral("تم إنشاء الحساب. يرجى التحقق من بريدك الإلكتروني لتأكيد الحساب إذا لزم الأمر."),
        SnackbarRequest::Tone::Success};
    created.tinted = true;
    show(created);
    // The member is written directly, not through the property, so the signal has to be emitted by
    // hand for the form to switch to signing in.
    m_isSignUp = false;
    emit isSignUpChanged();
    co_return;
  }

  QString email = identifier;
  if (identifier.contains(QLatin1Char('@'))) {
    if (!EmailAddress::isValid(identifier)) {
      showError(kInvalidEmail);
      co_return;
    }
  } else {
    QPointer<LoginViewState> self(this);
    const std::optional<QString> resolved = co_await m_auth->resolveEmailFromPhoneOrEmail(identifier);
    if (!self) co_return;
    if (!resolved) {
      showError(QStringLiteral("يرجى إدخال بريد إلكتروني أو رقم هاتف صحيح"));
      co_return;
    }
    email = *resolved;
  }
  // The call captures its own pointer and copies of the values, not this object, so it does not
  // depend on the screen staying alive.
  QPointer<AuthService> auth = m_auth;
  // GCC 12: named first.
  std::function<QCoro::Task<std::optional<QString>>()> call = [auth, email, password] {
    return auth->login(email, password);
  };
  co_await signIn(std::move(call), email);
}

QCoro::Task<void> LoginViewState::handleBiometricLogin() {
  if (!m_auth || !canUseBiometric()) co_return;
  const AliveGuard self = alive();
  QPointer<BiometricService> biometric = m_biometric;
  // The user may take long over the device's prompt, so the screen and the service are both
  // checked again before the credentials are read.
  if (!co_await biometric->authenticate() || !self || !biometric) co_return;
  const std::optional<BiometricService::Credentials> kept = co_await biometric->getCredentials();
  if (!self || !kept) co_return;
  // The kept email goes into the form before the connection is checked, so it stays there even
  // when the sign-in stops at that check.
  m_identifier = kept->email;
  emit identifierChanged();
  if (!canReachBackend()) co_return;
  // The password is never kept: the kept renewal token signs the same account in again.
  QPointer<AuthService> auth = m_auth;
  const QString token = kept->refreshToken;
  std::function<QCoro::Task<std::optional<QString>>()> call = [auth, token] {
    return auth->signInWithRefreshToken(token);
  };
  co_await signIn(std::move(call), kept->email);
}

QCoro::Task<void> LoginViewState::signIn(std::function<QCoro::Task<std::optional<QString>>()> call, QString email) {
  const AliveGuard self = alive();
  // Copied before the wait: the success that ends it may also remove this screen, and the offer
  // still needs both.
  const QPointer<BiometricService> biometric = m_biometric;
  const QPointer<Navigator> navigator = m_navigator;
  setLoading(true);
  const std::optional<QString> failure = co_await call();
  if (self) setLoading(false);
  // The call gives no value on success and a message on failure. With the screen gone a failure is
  // dropped, while a success goes on to the offer either way.
  if (failure) {
    if (self) showError(*failure);
    co_return;
  }
  co_await offerQuickLogin(biometric, navigator, email);
}

QCoro::Task<void> LoginViewState::handleForgotPassword() {
  if (!canReachBackend()) co_return;
  const QString identifier = m_identifier.trimmed();
  if (identifier.isEmpty()) {
    showError(QStringLiteral("يرجى إدخال البريد الإلكتروني أو رقم الهاتف أولاً"));
    co_return;
  }
  const AliveGuard self = alive();
  QPointer<AuthService> auth = m_auth;
  QString email = identifier;
  if (identifier.contains(QLatin1Char('@'))) {
    if (!EmailAddress::isValid(identifier)) {
      showError(kInvalidEmail);
      co_return;
    }
  } else {
    // The lookup has a busy period of its own, ended before its error is shown; sending the mail
    // starts another.
    setLoading(true);
    const std::optional<QString> resolved = co_await auth->resolveEmailFromPhoneOrEmail(identifier);
    if (!self) co_return;
    setLoading(false);
    if (!resolved) {
      showError(QStringLiteral("لم يتم العثور على حساب مرتبط برقم الهاتف المدخل"));
      co_return;
    }
    email = *resolved;
  }
  setLoading(true);
  const std::optional<QString> failure = co_await auth->sendPasswordResetEmail(email);
  if (!self) co_return;
  setLoading(false);
  if (failure) {
    showError(*failure);
    co_return;
  }
  // The address is shown masked: it may have been looked up from a phone number and not typed by
  // the user.
  SnackbarRequest sent{
      QStringLiteral("تم إرسال الرابط"),
      QStringLiteral("تم إرسال رابط إعادة تعيين كلمة المرور إلى البريد الإلكتروني: ") + EmailAddress::mask(email),
      SnackbarRequest::Tone::Success, 5000};
  sent.tinted = true;
  show(sent);
}

void LoginViewState::tellWhenTheSessionCannotBeKept() {
  if (m_auth && m_auth->takeUnkeptSessionNotice())
    show(SnackbarRequest{QStringLiteral("تنبيه"), kUnkeptSession, SnackbarRequest::Tone::Warning, 6000});
}

// This and the two methods below return at their coroutine's first wait; the busy flag and the
// messages tell the screen how it went.
void LoginViewState::submit() {
  detach(handleSubmit(), lcUi(), QStringLiteral("Signing in"));
}

void LoginViewState::biometricLogin() {
  detach(handleBiometricLogin(), lcUi(), QStringLiteral("Signing in by the device's check"));
}

void LoginViewState::forgotPassword() {
  detach(handleForgotPassword(), lcUi(), QStringLiteral("Asking for a reset mail"));
}
