/*
 * Gives the program one object for account work and hands most of it on: sessions to
 * AccountSession, sign-up and reset mail to AccountRegistration, employees to m_staff. It re-emits
 * the session's signals as its own. Password and profile changes go straight to the backend from
 * here, and profile changes are laid over the session's profile only after the server has accepted
 * them. Operations that can be refused return none on success or the message to show.
 */
#include "services/auth/auth_service.h"

#include <QPointer>

#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/date_time.h"
#include "core/utils/phone_helper.h"
#include "core/utils/type_parser.h"
#include "services/auth/auth_errors.h"
#include "services/auth/backend_session_gateway.h"
#include "services/backend/backend_client.h"

namespace {

const QString kSignInFirst = QStringLiteral("يجب تسجيل الدخول أولاً");
const QString kPhoneTaken = QStringLiteral("رقم الهاتف هذا مسجل بالفعل بحساب آخر");

}  // namespace

// Builds the gateway over the same backend and delegates; the constructor below accepts any
// SessionGateway in its place.
AuthService::AuthService(BackendClient& backend, KeyValueStore* preferences,
                         std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent)
    : AuthService(std::make_unique<BackendSessionGateway>(backend), backend, preferences, std::move(credentials),
                  localDb, parent) {}

// m_registration receives *m_session, so m_session must be declared ahead of it in the class:
// members are initialised in declaration order, not in the order written here. Both are children
// of this object, which deletes them.
AuthService::AuthService(std::unique_ptr<SessionGateway> gateway, BackendClient& backend, KeyValueStore* preferences,
                         std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent)
    : QObject(parent),
      m_backend(backend),
      m_session(new AccountSession(std::move(gateway), preferences, std::move(credentials), localDb, this)),
      m_registration(new AccountRegistration(backend, *m_session, this)),
      m_staff(backend) {
  // Signal-to-signal connections: listeners need only this object, and a signal added to
  // AccountSession has to be connected here to reach them.
  connect(m_session, &AccountSession::isLoggedInChanged, this, &AuthService::isLoggedInChanged);
  connect(m_session, &AccountSession::isPasswordRecoveryChanged, this, &AuthService::isPasswordRecoveryChanged);
  connect(m_session, &AccountSession::profileChanged, this, &AuthService::profileChanged);
  connect(m_session, &AccountSession::currentUserChanged, this, &AuthService::currentUserChanged);
  connect(m_session, &AccountSession::accessChanged, this, &AuthService::accessChanged);
  connect(m_session, &AccountSession::storeSignedIn, this, &AuthService::storeSignedIn);
  connect(m_session, &AccountSession::accountSignedIn, this, &AuthService::accountSignedIn);
}

AuthService::~AuthService() = default;

// Not a coroutine itself: it returns the session's task as it is, as the other plain forwards here
// do, and so needs no guard for this object's lifetime.
QCoro::Task<void> AuthService::init() {
  return m_session->init();
}

QCoro::Task<std::optional<QString>> AuthService::login(QString email, QString password) {
  return m_session->signInWithPassword(std::move(email), std::move(password));
}

QCoro::Task<std::optional<QString>> AuthService::signInWithRefreshToken(QString refreshToken) {
  return m_session->signInWithRefreshToken(std::move(refreshToken));
}

QCoro::Task<std::optional<QString>> AuthService::registerAccount(QString email, QString password, QString phone) {
  QPointer<AuthService> self(this);
  // The arguments are copied, not moved, because login() below needs the e-mail and password
  // again.
  const AccountRegistration::Registration registration =
      co_await m_registration->registerAccount(email, password, phone);
  // A failure gives its message, and an account awaiting confirmation gives none without being
  // signed in. Otherwise login() decides the result, so its message can appear although the
  // account was made.
  if (!self || registration.failure || !registration.confirmedAtOnce) co_return registration.failure;
  // Nothing waits for a mailed confirmation: the new owner is signed in as by the login screen.
  co_return co_await login(email, password);
}

QCoro::Task<std::optional<QString>> AuthService::resolveEmailFromPhoneOrEmail(QString text) {
  return m_registration->resolveEmailFromPhoneOrEmail(std::move(text));
}

QCoro::Task<std::optional<QString>> AuthService::sendPasswordResetEmail(QString email) {
  return m_registration->sendPasswordResetEmail(std::move(email));
}

// Does not ask for the old password; the change applies to the user signed in at the backend
// client. A backend refusal is translated, whereas changePassword() returns the message as it
// came.
QCoro::Task<std::optional<QString>> AuthService::forceSetPassword(QString password) {
  try {
    const QJsonObject attributes{{QStringLiteral("password"), password}};
    co_await m_backend.auth()->updateUser(attributes);
  } catch (const AppError& error) {
    co_return AuthErrors::messageFor(error);
  }
  co_return std::nullopt;
}

QString AuthService::backendConfigurationError() const {
  return m_backend.config().error;
}

// Gives true at most once per object, and asking while the session is kept does not use it up:
// kept, kept, not kept, not kept gives false, false, true, false.
bool AuthService::takeUnkeptSessionNotice() {
  if (m_unkeptSessionTold || m_backend.auth()->keepsSession()) return false;
  m_unkeptSessionTold = true;
  return true;
}

QCoro::Task<void> AuthService::logout() {
  return m_session->signOut(AccountSession::LocalData::Clear);
}

QCoro::Task<void> AuthService::logoutKeepingLocalData() {
  return m_session->signOut(AccountSession::LocalData::Keep);
}

QCoro::Task<void> AuthService::refreshProfile() {
  // The result is dropped; a load that ends the session shows through the relayed signals instead.
  co_await m_session->loadProfile();
}

void AuthService::addSignOutStep(std::function<QCoro::Task<void>()> step) {
  m_session->addSignOutStep(std::move(step));
}

QJsonObject AuthService::currentUserRecord() const {
  const std::optional<BackendUser>& user = currentUser();
  if (!user) return {};
  // Prefers the user's raw record; the two-field object stands in when that is empty, so a
  // signed-in user still has an id and an e-mail entry.
  if (!user->raw.isEmpty()) return user->raw;
  return {{QStringLiteral("id"), user->id}, {QStringLiteral("email"), user->email}};
}

QCoro::Task<std::optional<QString>> AuthService::updateProfile(QJsonObject changes) {
  if (!currentUser()) co_return kSignInFirst;
  QPointer<AuthService> self(this);
  const QString phoneKey = QStringLiteral("phone");
  // An explicit null skips normalising and is sent as null, which is how a caller clears the
  // number.
  if (changes.contains(phoneKey) && !changes.value(phoneKey).isNull())
    changes.insert(phoneKey, PhoneHelper::normalize(textForm(changes.value(phoneKey)).trimmed()));
  try {
    co_await m_backend.from(QStringLiteral("profiles"))
        .update(changes)
        .eq(QStringLiteral("id"), currentUser()->id)
        .execute();
  } catch (const AppError& error) {
    if (AuthErrors::phoneTaken(error)) co_return kPhoneTaken;
    co_return error.message();
  }
  // Reached only after the update succeeded, so a refused change never shows in the profile. Only
  // the copy in memory changes; updateStoreProfile() also writes the cache.
  if (self) m_session->amendProfile(changes);
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::updateStoreProfile(QString fullName, QString phone, QString shopName) {
  if (!currentUser()) co_return QStringLiteral("لا توجد جلسة نشطة للمستخدم");
  QPointer<AuthService> self(this);
  // Copied before the request, as the comparison after it needs the id the data was saved for, and
  // currentUser() may have changed by then.
  const QString userId = currentUser()->id;
  QJsonObject changes{{QStringLiteral("full_name"), fullName.trimmed()},
                      {QStringLiteral("shop_name"), shopName.trimmed()},
                      {QStringLiteral("updated_at"), DateTime::now().toIsoString()}};
  const QString normalized = PhoneHelper::normalize(phone.trimmed());
  // A phone that normalises to nothing is left out, so the stored number stays. The two names have
  // no such check: a shop name of only spaces is sent as "" and replaces the old one.
  if (!normalized.isEmpty()) changes.insert(QStringLiteral("phone"), normalized);
  try {
    co_await m_backend.from(QStringLiteral("profiles")).update(changes).eq(QStringLiteral("id"), userId).execute();
  } catch (const AppError& error) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "updateStoreProfile error:" << error.message();
    if (AuthErrors::phoneTaken(error)) co_return kPhoneTaken;
    co_return QStringLiteral("حدث خطأ أثناء حفظ البيانات: ") + error.message();
  }
  // If the user signed out or another account came in during the request, the saved values must
  // not be laid over the present profile. It still counts as success, since the server has them.
  if (!self || !currentUser() || currentUser()->id != userId) co_return std::nullopt;
  m_session->amendProfile(changes);
  // init() opens a kept session from the cache, so without this the next start would first show
  // the old names.
  co_await m_session->cacheProfile();
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::changePassword(QString password) {
  try {
    const QJsonObject attributes{{QStringLiteral("password"), password}};
    co_await m_backend.auth()->updateUser(attributes);
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "changePassword error:" << error.message();
    co_return error.message();
  }
  co_return std::nullopt;
}

QCoro::Task<bool> AuthService::verifyPassword(QString password) {
  return m_session->verifyPassword(std::move(password));
}

// Asks for the login first, so a signed-out user is told to sign in rather than that a right is
// missing. `refused` is the caller's text for an account that is neither owner nor administrator.
std::optional<QString> AuthService::staffRefusal(const QString& refused) const {
  if (!isLoggedIn()) return kSignInFirst;
  if (!isOwner() && !isAdmin()) return refused;
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::createEmployee(QString email, QString fullName, QString invoicePrefix,
                                                                QString password, QJsonObject permissions) {
  if (const auto refusal = staffRefusal(QStringLiteral("ليس لديك صلاحية لإضافة موظفين"))) co_return refusal;
  // Dereferencing currentUserId() needs a signed-in user, so the refusal check has to stay ahead
  // of it.
  co_return co_await m_staff.create(email, fullName, invoicePrefix, password, permissions, *currentUserId());
}

QCoro::Task<std::optional<QString>> AuthService::updateEmployee(QString fullName, QString invoicePrefix,
                                                                std::optional<QString> newPassword,
                                                                QJsonObject permissions, QString staffId) {
  if (const auto refusal = staffRefusal(QStringLiteral("ليس لديك صلاحية لتعديل الموظفين"))) co_return refusal;
  // The order differs from this method's own: staffId comes last above but first here. It is a
  // QString like the name and the prefix, so a mix-up would still compile.
  co_return co_await m_staff.update(staffId, fullName, invoicePrefix, newPassword, permissions);
}

QCoro::Task<std::optional<QString>> AuthService::deleteEmployee(QString staffId) {
  if (const auto refusal = staffRefusal(QStringLiteral("ليس لديك صلاحية لحذف الموظفين"))) co_return refusal;
  // Passes the caller's own id beside the employee's; both are strings, so their order matters.
  co_return co_await m_staff.remove(staffId, *currentUserId());
}
