#include "services/auth/auth_service.h"

#include <QJsonValue>
#include <QPointer>

#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/date_time.h"
#include "core/utils/phone_helper.h"
#include "platform/key_value_store.h"
#include "services/auth/auth_errors.h"
#include "services/auth/profile_loader.h"
#include "services/auth/staff_accounts.h"
#include "services/backend/backend_client.h"
#include "services/localdb/local_db_service.h"

namespace {

// The store whose records and queued operations the local store holds.
constexpr char kLocalStoreKey[] = "local_data_store_id";

const QString kSignInFirst = QStringLiteral("يجب تسجيل الدخول أولاً");
const QString kNoBackend = QStringLiteral("لا يوجد اتصال بالخادم في هذه النسخة");

// Any JSON value read as trimmed text; a missing or null value gives the empty text.
QString trimmedText(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return {};
  return value.isString() ? value.toString().trimmed() : value.toVariant().toString().trimmed();
}

QString roleOf(const QJsonObject& map) {
  return trimmedText(map.value(QStringLiteral("role"))).toLower();
}

QString unexpected(const AppError& error) {
  return QStringLiteral("حدث خطأ غير متوقع: ") + error.message();
}

// The translated text of a backend refusal; any other failure as unexpected.
QString signInFailure(const AppError& error) {
  if (dynamic_cast<const BackendError*>(&error)) return AuthErrors::translate(error.message());
  return unexpected(error);
}

bool phoneTaken(const AppError& error) {
  const auto* backend = dynamic_cast<const BackendError*>(&error);
  return backend && backend->code() == QLatin1String("23505") &&
         backend->message().contains(QLatin1String("profiles_phone_digits_key"));
}

}  // namespace

// The backend client's events are this service's own doing while one of these lives.
class AuthService::OwnAuthCall {
 public:
  explicit OwnAuthCall(AuthService* service) : m_service(service) { ++service->m_ownAuthCalls; }
  ~OwnAuthCall() {
    if (m_service) --m_service->m_ownAuthCalls;
  }
  OwnAuthCall(const OwnAuthCall&) = delete;
  OwnAuthCall& operator=(const OwnAuthCall&) = delete;

 private:
  QPointer<AuthService> m_service;
};

const QStringList& AuthService::permissionKeys() {
  static const QStringList keys = {QStringLiteral("sales"),           QStringLiteral("purchases"),
                                   QStringLiteral("inventory"),       QStringLiteral("vault"),
                                   QStringLiteral("expenses"),        QStringLiteral("reports"),
                                   QStringLiteral("dashboard_stats"), QStringLiteral("settings")};
  return keys;
}

AuthService::AuthService(BackendClient* backend, KeyValueStore* preferences,
                         std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent)
    : QObject(parent),
      m_backend(backend),
      m_preferences(preferences),
      m_localDb(localDb),
      m_cache(preferences, std::move(credentials)),
      m_loader(backend ? std::make_unique<ProfileLoader>(*backend) : nullptr),
      m_staff(backend ? std::make_unique<StaffAccounts>(*backend) : nullptr) {}

AuthService::AuthService(QObject* parent) : AuthService(nullptr, nullptr, nullptr, nullptr, parent) {}

AuthService::~AuthService() = default;

BackendClient& AuthService::backend() const {
  if (!m_backend) throw BackendConfigurationError(kNoBackend, QStringLiteral("configuration"));
  return *m_backend;
}

QCoro::Task<void> AuthService::init() {
  if (m_isInitialized) {
    co_await loadProfile();
    co_return;
  }
  m_isInitialized = true;
  if (!m_backend) co_return;
  QPointer<AuthService> self(this);
  connect(m_backend->auth(), &AuthClient::authStateChanged, this, [this](AuthEvent event) { onAuthEvent(event); });
  const std::optional<BackendSession> kept = m_backend->auth()->session();
  if (!kept) co_return;
  if (Clock::nowUtc().toSecsSinceEpoch() >= kept->expiresAt) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "The kept session has expired at start-up; renewing it";
    try {
      co_await m_backend->auth()->refreshSession();
    } catch (const BackendError& error) {
      qCInfo(lcAuth).noquote() << "[AuthService]"
                               << "Renewing the kept session failed:" << error.message();
    }
    // A refusal has ended the session (and the listener with it); no answer keeps it for later.
    if (!self || !m_backend->auth()->session()) co_return;
  }
  ++m_sessionGeneration;
  applyUser(m_backend->auth()->session()->user);
  applyLoggedIn(true);
  co_await loadProfile();
}

QCoro::Task<std::optional<QString>> AuthService::login(QString email, QString password) {
  return signIn([this, email, password] { return backend().auth()->signInWithPassword(email, password); });
}

QCoro::Task<std::optional<QString>> AuthService::signInWithRefreshToken(QString refreshToken) {
  return signIn([this, refreshToken] { return backend().auth()->signInWithRefreshToken(refreshToken); });
}

QCoro::Task<std::optional<QString>> AuthService::signIn(std::function<QCoro::Task<BackendSession>()> start) {
  QPointer<AuthService> self(this);
  const OwnAuthCall own(this);
  try {
    const BackendSession session = co_await start();
    if (!self) co_return std::nullopt;
    co_return co_await completeSignIn(session.user);
  } catch (const AppError& error) {
    co_return signInFailure(error);
  }
}

QCoro::Task<std::optional<QString>> AuthService::completeSignIn(BackendUser user) {
  QPointer<AuthService> self(this);
  ++m_sessionGeneration;
  m_announcedStore.clear();
  applyUser(user);
  const bool loaded = co_await loadProfile();
  if (!loaded || !self || !m_currentUser)
    co_return QStringLiteral("تعذر تحميل بيانات الحساب، يرجى تسجيل الدخول مرة أخرى");
  // Checked before the account counts as signed in, so no screen of another store's data opens meanwhile.
  bool claimed = true;
  if (!isAdmin() && profileKnown()) claimed = co_await claimLocalStore(storeIdOf(m_profile));
  if (!claimed) {
    if (self) co_await endSession(SessionEnd::Involuntary);
    co_return QStringLiteral(
        "على هذا الجهاز عمليات لم تُرفع بعد لمتجر آخر. سجّل الدخول بحساب ذلك المتجر حتى تُرفع، ثم أعد المحاولة.");
  }
  if (!self) co_return std::nullopt;
  applyLoggedIn(true);
  emit accountSignedIn(user.id, user.email);
  co_await announceStore();
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::registerAccount(QString email, QString password, QString phone) {
  QPointer<AuthService> self(this);
  try {
    const QJsonObject emailCheck{{QStringLiteral("email_to_check"), email}};
    const QJsonValue exists = co_await backend().rpc(QStringLiteral("check_email_exists"), emailCheck);
    if (exists.toBool()) co_return QStringLiteral("هذا البريد الإلكتروني مسجل بالفعل");
    const QString normalized = PhoneHelper::normalize(phone);
    if (!normalized.isEmpty()) {
      const QJsonObject phoneCheck{{QStringLiteral("p_phone"), normalized}};
      const QJsonValue holder = co_await backend().rpc(QStringLiteral("email_for_phone"), phoneCheck);
      if (!trimmedText(holder).isEmpty()) co_return QStringLiteral("رقم الهاتف هذا مسجل بالفعل بحساب آخر");
    }
    if (!self) co_return std::nullopt;
    const OwnAuthCall own(this);
    const QJsonObject metadata{{QStringLiteral("email"), email}, {QStringLiteral("phone"), normalized}};
    const SignUpResult result =
        co_await backend().auth()->signUp(email, password, metadata, QLatin1String(kAuthRedirectUrl));
    if (!self || !result.session) co_return std::nullopt;
    // A server that confirms accounts at once answered with a session: the row is made now, so the phone is the
    // account's from the start, and the session ends, since signing up does not sign in.
    try {
      co_await m_loader->load(result.session->user);
    } catch (const BackendError& error) {
      qCInfo(lcAuth).noquote() << "[AuthService]"
                               << "The new account's profile is left to its first sign-in:" << error.message();
    }
    if (self) co_await backend().auth()->signOut();
    co_return std::nullopt;
  } catch (const AppError& error) {
    co_return signInFailure(error);
  }
}

QCoro::Task<std::optional<QString>> AuthService::resolveEmailFromPhoneOrEmail(QString text) {
  const QString typed = text.trimmed();
  if (typed.contains(QLatin1Char('@'))) co_return typed;
  const QString digits = PhoneHelper::normalize(typed);
  if (digits.size() < 9) co_return std::nullopt;
  try {
    const QJsonObject lookup{{QStringLiteral("p_phone"), digits}};
    const QString email = trimmedText(co_await backend().rpc(QStringLiteral("email_for_phone"), lookup));
    if (!email.isEmpty()) co_return email;
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "resolveEmailFromPhoneOrEmail error:" << error.message();
  }
  co_return digits + QLatin1String(kPhoneAccountEmailDomain);
}

QCoro::Task<std::optional<QString>> AuthService::sendPasswordResetEmail(QString email) {
  try {
    co_await backend().auth()->resetPasswordForEmail(email, QLatin1String(kAuthRedirectUrl));
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "sendPasswordResetEmail error:" << error.message();
    co_return error.message();
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::forceSetPassword(QString password) {
  try {
    const QJsonObject attributes{{QStringLiteral("password"), password}};
    co_await backend().auth()->updateUser(attributes);
  } catch (const AppError& error) {
    co_return signInFailure(error);
  }
  co_return std::nullopt;
}

QCoro::Task<void> AuthService::logout() {
  co_await endSession(SessionEnd::Requested);
}

QCoro::Task<void> AuthService::endSession(SessionEnd kind) {
  QPointer<AuthService> self(this);
  ++m_sessionGeneration;
  m_announcedStore.clear();
  for (const auto& step : QList(m_signOutSteps)) {
    try {
      co_await step();
    } catch (const std::exception& error) {
      qCWarning(lcAuth).noquote() << "[AuthService]"
                                  << "A sign-out step failed (ignored):" << error.what();
    }
    if (!self) co_return;
  }
  if (kind == SessionEnd::Requested && m_localDb) {
    try {
      co_await m_localDb->clearAllData();
      if (self && m_preferences) m_preferences->remove(QLatin1String(kLocalStoreKey));
    } catch (const AppError& error) {
      qCWarning(lcAuth).noquote() << "[AuthService]"
                                  << "clearAllData error during logout (ignored):" << error.message();
    }
    if (!self) co_return;
  }
  if (m_backend && m_backend->auth()->session()) {
    const OwnAuthCall own(this);
    co_await m_backend->auth()->signOut();  // forgets the session here even when the server cannot be reached
    if (!self) co_return;
  }
  applyUser(std::nullopt);
  applyLoggedIn(false);
  applyPasswordRecovery(false);
  applyProfile({});
  m_cache.removeAll();
}

QCoro::Task<void> AuthService::onAuthEvent(AuthEvent event) {
  if (m_ownAuthCalls > 0) co_return;
  const std::optional<BackendSession> session = m_backend->auth()->session();
  switch (event) {
    case AuthEvent::PasswordRecovery:
      applyUser(session ? std::optional(session->user) : std::nullopt);
      applyLoggedIn(session.has_value());
      applyPasswordRecovery(true);
      break;
    case AuthEvent::SignedIn:
    case AuthEvent::InitialSession:
      if (!session) {
        applyUser(std::nullopt);
        applyLoggedIn(false);
        break;
      }
      if (!m_currentUser || m_currentUser->id != session->user.id) {
        ++m_sessionGeneration;
        m_announcedStore.clear();
      }
      applyUser(session->user);
      // A kept session that comes back after init() had looked is a start-up with a session.
      if (event == AuthEvent::InitialSession) applyLoggedIn(true);
      co_await loadProfile();
      break;
    case AuthEvent::SignedOut:
      if (m_currentUser || m_isLoggedIn) {
        qCWarning(lcAuth).noquote() << "[AuthService]"
                                    << "The server ended the session; the local data stays for the store";
        co_await endSession(SessionEnd::Involuntary);
      }
      break;
    case AuthEvent::TokenRefreshed:
    case AuthEvent::UserUpdated:
      break;
  }
}

QCoro::Task<bool> AuthService::loadProfile() {
  if (!m_currentUser || !m_loader) co_return m_currentUser.has_value();
  QPointer<AuthService> self(this);
  const BackendUser user = *m_currentUser;
  const quint64 generation = m_sessionGeneration;
  const auto current = [&] { return self && m_sessionGeneration == generation; };
  const std::optional<QJsonObject> cached = co_await m_cache.read(user.id);
  if (!current()) co_return false;
  if (cached) applyProfile(*cached);

  QJsonObject loaded;
  std::optional<QString> failure;
  bool endsSession = false;
  try {
    loaded = co_await m_loader->load(user);
  } catch (const AppError& error) {
    failure = error.message();
    const auto* backendError = dynamic_cast<const BackendError*>(&error);
    endsSession = backendError && AuthErrors::endsSession(*backendError);
  }
  if (!current()) co_return false;
  if (!failure) {
    applyProfile(loaded);
    co_await m_cache.write(user.id, loaded);
    if (!current()) co_return false;
  } else {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "Error loading profile:" << *failure;
    if (endsSession) {
      qCWarning(lcAuth).noquote() << "[AuthService]"
                                  << "User no longer exists or session invalid/expired. Logging out cleanly:"
                                  << *failure;
      co_await endSession(SessionEnd::Involuntary);
      co_return false;
    }
    QJsonObject kept = m_profile;
    kept.insert(QStringLiteral("error"), *failure);
    if (!kept.contains(QStringLiteral("role"))) kept.insert(QStringLiteral("role"), QStringLiteral("user"));
    applyProfile(kept);
  }
  if (m_isLoggedIn) co_return co_await announceStore();
  co_return true;
}

QCoro::Task<bool> AuthService::announceStore() {
  // An administrator has no store, and a profile that never came has none known yet: a later load announces it.
  if (!m_isLoggedIn || !m_currentUser || isAdmin() || !profileKnown()) co_return true;
  const QString store = storeIdOf(m_profile);
  if (store == m_announcedStore) co_return true;
  QPointer<AuthService> self(this);
  const quint64 generation = m_sessionGeneration;
  const bool claimed = co_await claimLocalStore(store);
  if (!self || m_sessionGeneration != generation) co_return false;
  if (!claimed) {
    co_await endSession(SessionEnd::Involuntary);
    co_return false;
  }
  m_announcedStore = store;
  qCInfo(lcAuth).noquote() << "[AuthService]"
                           << "Signed in to store" << store;
  emit storeSignedIn(store);
  co_return true;
}

QCoro::Task<bool> AuthService::claimLocalStore(QString store) {
  if (!m_preferences || !m_localDb) co_return true;
  QPointer<AuthService> self(this);
  const QString previous = m_preferences->value(QLatin1String(kLocalStoreKey)).toString();
  if (!previous.isEmpty() && previous != store) {
    try {
      const qint64 waiting = co_await unsyncedOperations();
      if (waiting > 0) {
        qCWarning(lcAuth).noquote() << "[AuthService]"
                                    << QStringLiteral(
                                           "%1 operations of store %2 wait to be sent; store %3 cannot use "
                                           "this device until an account of that store has sent them")
                                           .arg(waiting)
                                           .arg(previous, store);
        co_return false;
      }
      co_await m_localDb->clearAllData();
    } catch (const AppError& error) {
      qCWarning(lcAuth).noquote() << "[AuthService]"
                                  << "Clearing the data of store" << previous << "failed:" << error.message();
      co_return false;
    }
    if (!self) co_return false;
  }
  m_preferences->setValue(QLatin1String(kLocalStoreKey), store);
  co_return true;
}

QCoro::Task<qint64> AuthService::unsyncedOperations() {
  const qint64 pending = co_await m_localDb->getPendingCount();
  const QList<SyncQueueData> failed = co_await m_localDb->getFailedOperations();
  co_return pending + failed.size();
}

void AuthService::addSignOutStep(std::function<QCoro::Task<void>()> step) {
  m_signOutSteps.append(std::move(step));
}

void AuthService::setCurrentUser(std::optional<BackendUser> user) {
  const bool signedIn = user.has_value();
  applyUser(std::move(user));
  applyLoggedIn(signedIn);
}

void AuthService::setProfile(QJsonObject profile) {
  applyProfile(std::move(profile));
}

void AuthService::applyUser(std::optional<BackendUser> user) {
  m_currentUser = std::move(user);
  emit currentUserChanged();
  emit accessChanged();
}

void AuthService::applyProfile(QJsonObject profile) {
  m_profile = std::move(profile);
  emit profileChanged();
  emit accessChanged();
}

void AuthService::applyLoggedIn(bool loggedIn) {
  if (m_isLoggedIn == loggedIn) return;
  m_isLoggedIn = loggedIn;
  emit isLoggedInChanged();
  emit accessChanged();
}

void AuthService::applyPasswordRecovery(bool recovery) {
  if (m_isPasswordRecovery == recovery) return;
  m_isPasswordRecovery = recovery;
  emit isPasswordRecoveryChanged();
}

QJsonObject AuthService::currentUserRecord() const {
  if (!m_currentUser) return {};
  if (!m_currentUser->raw.isEmpty()) return m_currentUser->raw;
  return {{QStringLiteral("id"), m_currentUser->id}, {QStringLiteral("email"), m_currentUser->email}};
}

bool AuthService::profileKnown() const {
  return m_profile.contains(QStringLiteral("id"));
}

QString AuthService::storeIdOf(const QJsonObject& profile) const {
  const QString owner = trimmedText(profile.value(QStringLiteral("owner_id")));
  if (!owner.isEmpty()) return owner;
  return m_currentUser ? m_currentUser->id : QString();
}

std::optional<QString> AuthService::currentUserId() const {
  if (!m_currentUser) return std::nullopt;
  return m_currentUser->id;
}

QString AuthService::activeUserId() const {
  if (!m_isLoggedIn) return {};
  return storeIdOf(m_profile);
}

bool AuthService::isAdmin() const {
  const QLatin1String admin("admin");
  return roleOf(m_profile) == admin || (m_currentUser && roleOf(m_currentUser->appMetadata) == admin);
}

bool AuthService::isOwner() const {
  if (!m_isLoggedIn || !profileKnown()) return false;
  const QString role = roleOf(m_profile);
  if (role == QLatin1String("admin") || role == QLatin1String("user")) return true;
  if (role == QLatin1String("employee")) return false;
  const QString owner = trimmedText(m_profile.value(QStringLiteral("owner_id")));
  return owner.isEmpty() || (m_currentUser && owner == m_currentUser->id);
}

bool AuthService::isEmployee() const {
  if (!m_isLoggedIn || !profileKnown()) return false;
  const QString role = roleOf(m_profile);
  if (role == QLatin1String("employee")) return true;
  // An owner's or administrator's role decides, whatever owner_id says: an account is never both.
  if (role == QLatin1String("admin") || role == QLatin1String("user")) return false;
  const QString owner = trimmedText(m_profile.value(QStringLiteral("owner_id")));
  return !owner.isEmpty() && (!m_currentUser || owner != m_currentUser->id);
}

bool AuthService::hasPermission(const QString& key) const {
  if (isAdmin() || isOwner()) return true;
  if (!isEmployee()) return false;
  const QJsonValue granted = m_profile.value(QStringLiteral("permissions")).toObject().value(key);
  return granted.isBool() && granted.toBool();
}

QStringList AuthService::grantedPermissions() const {
  QStringList granted;
  for (const QString& key : permissionKeys()) {
    if (hasPermission(key)) granted << key;
  }
  return granted;
}

std::optional<QString> AuthService::currentInvoicePrefix() const {
  const QString key = QStringLiteral("invoice_prefix");
  QJsonValue value = m_profile.value(key);
  if (value.isUndefined() || value.isNull())
    value = m_profile.value(QStringLiteral("permissions")).toObject().value(key);
  const QString prefix = trimmedText(value).toUpper();
  if (prefix.isEmpty()) return std::nullopt;
  return prefix;
}

QString AuthService::currentUserName() const {
  QStringList candidates{trimmedText(m_profile.value(QStringLiteral("full_name")))};
  if (m_currentUser) {
    candidates << trimmedText(m_currentUser->userMetadata.value(QStringLiteral("full_name")))
               << trimmedText(m_currentUser->userMetadata.value(QStringLiteral("name")))
               << m_currentUser->email.section(QLatin1Char('@'), 0, 0).trimmed();
  }
  for (const QString& name : candidates)
    if (!name.isEmpty()) return name;
  return QStringLiteral("المدير");
}

QString AuthService::displayAccountIdentifier() const {
  if (!m_currentUser || m_currentUser->email.isEmpty()) return QStringLiteral("لا يوجد حساب");
  if (!isRegisteredWithWhatsApp()) return m_currentUser->email;
  const QString phone = trimmedText(m_profile.value(QStringLiteral("phone")));
  return phone.isEmpty() ? QLatin1Char('+') + m_currentUser->email.section(QLatin1Char('@'), 0, 0) : phone;
}

bool AuthService::isRegisteredWithWhatsApp() const {
  return m_currentUser && m_currentUser->email.endsWith(QLatin1String(kPhoneAccountEmailDomain));
}

void AuthService::stampCreator(std::optional<QString>& createdBy, std::optional<QString>& createdByName) const {
  if (createdBy) return;
  createdBy = currentUserId();
  createdByName = currentUserName();
}

QCoro::Task<void> AuthService::refreshProfile() {
  co_await loadProfile();
}

QCoro::Task<std::optional<QString>> AuthService::updateProfile(QJsonObject changes) {
  if (!m_currentUser) co_return kSignInFirst;
  QPointer<AuthService> self(this);
  const QString phoneKey = QStringLiteral("phone");
  if (changes.contains(phoneKey) && !changes.value(phoneKey).isNull())
    changes.insert(phoneKey, PhoneHelper::normalize(trimmedText(changes.value(phoneKey))));
  try {
    co_await backend()
        .from(QStringLiteral("profiles"))
        .update(changes)
        .eq(QStringLiteral("id"), m_currentUser->id)
        .execute();
  } catch (const AppError& error) {
    if (phoneTaken(error)) co_return QStringLiteral("رقم الهاتف هذا مسجل بالفعل بحساب آخر");
    co_return error.message();
  }
  if (!self) co_return std::nullopt;
  QJsonObject merged = m_profile;
  for (auto it = changes.begin(); it != changes.end(); ++it) merged.insert(it.key(), it.value());
  applyProfile(merged);
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::updateStoreProfile(QString fullName, QString phone, QString shopName) {
  if (!m_currentUser) co_return QStringLiteral("لا توجد جلسة نشطة للمستخدم");
  QPointer<AuthService> self(this);
  const QString userId = m_currentUser->id;
  QJsonObject changes{{QStringLiteral("full_name"), fullName.trimmed()},
                      {QStringLiteral("shop_name"), shopName.trimmed()},
                      {QStringLiteral("updated_at"), DateTime::now().toIsoString()}};
  const QString normalized = PhoneHelper::normalize(phone.trimmed());
  if (!normalized.isEmpty()) changes.insert(QStringLiteral("phone"), normalized);
  try {
    co_await backend().from(QStringLiteral("profiles")).update(changes).eq(QStringLiteral("id"), userId).execute();
  } catch (const AppError& error) {
    qCWarning(lcAuth).noquote() << "[AuthService]"
                                << "updateStoreProfile error:" << error.message();
    if (phoneTaken(error)) co_return QStringLiteral("رقم الهاتف هذا مسجل بالفعل بحساب آخر");
    co_return QStringLiteral("حدث خطأ أثناء حفظ البيانات: ") + error.message();
  }
  if (!self || !m_currentUser || m_currentUser->id != userId) co_return std::nullopt;
  QJsonObject merged = m_profile;
  for (auto it = changes.begin(); it != changes.end(); ++it) merged.insert(it.key(), it.value());
  applyProfile(merged);
  merged.remove(QStringLiteral("error"));
  co_await m_cache.write(userId, merged);
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthService::changePassword(QString password) {
  try {
    const QJsonObject attributes{{QStringLiteral("password"), password}};
    co_await backend().auth()->updateUser(attributes);
  } catch (const AppError& error) {
    qCInfo(lcAuth).noquote() << "[AuthService]"
                             << "changePassword error:" << error.message();
    co_return error.message();
  }
  co_return std::nullopt;
}

QCoro::Task<bool> AuthService::verifyPassword(QString password) {
  if (!m_currentUser || m_currentUser->email.isEmpty()) co_return false;
  try {
    co_await backend().auth()->signInWithPassword(m_currentUser->email, password);
  } catch (const AppError&) {
    co_return false;  // a wrong password and an unreachable server alike: the check did not pass
  }
  co_return true;
}

QCoro::Task<std::optional<QString>> AuthService::createEmployee(QString email, QString fullName, QString invoicePrefix,
                                                                QString password, QJsonObject permissions) {
  if (!m_isLoggedIn) co_return kSignInFirst;
  if (!isOwner() && !isAdmin()) co_return QStringLiteral("ليس لديك صلاحية لإضافة موظفين");
  if (!m_staff) co_return kNoBackend;
  co_return co_await m_staff->create(email, fullName, invoicePrefix, password, permissions, *currentUserId());
}

QCoro::Task<std::optional<QString>> AuthService::updateEmployee(QString fullName, QString invoicePrefix,
                                                                std::optional<QString> newPassword,
                                                                QJsonObject permissions, QString staffId) {
  if (!m_isLoggedIn) co_return kSignInFirst;
  if (!isOwner() && !isAdmin()) co_return QStringLiteral("ليس لديك صلاحية لتعديل الموظفين");
  if (!m_staff) co_return kNoBackend;
  co_return co_await m_staff->update(staffId, fullName, invoicePrefix, newPassword, permissions);
}

QCoro::Task<std::optional<QString>> AuthService::deleteEmployee(QString staffId) {
  if (!m_isLoggedIn) co_return kSignInFirst;
  if (!isOwner() && !isAdmin()) co_return QStringLiteral("ليس لديك صلاحية لحذف الموظفين");
  if (!m_staff) co_return kNoBackend;
  co_return co_await m_staff->remove(staffId, *currentUserId());
}
