/*
 * Moves one account's session through sign-in, a kept session at start-up, the gateway's events
 * and the end, in the same order each time: the user first, then the profile, then the store. The
 * coroutines share m_sessionGeneration: beginSession() raises it, and a load that wakes to another
 * number stops without touching the newer state. The apply methods change the state and emit the
 * matching signals. endSession() serves the user's sign-out, a definitive refusal by the server
 * and a failed store claim alike.
 */
#include "services/auth/account_session.h"

#include "core/detach.h"
#include "core/errors.h"
#include "core/logging.h"
#include "services/auth/auth_errors.h"
#include "services/backend/auth_client.h"

// A count, not a flag, because the calls nest. When the store claim refuses a sign-in, signIn()
// holds 1, endSession() makes it 2 for the gateway's sign-out and leaves 1, so events stay ignored
// until signIn() is done.
AccountSession::OwnCall::OwnCall(AccountSession* session) : m_session(session) {
  ++session->m_ownCalls;
}

AccountSession::OwnCall::~OwnCall() {
  // The session may be destroyed while the coroutine holding this object is suspended; the pointer
  // is then null and no count is left to lower.
  if (m_session) --m_session->m_ownCalls;
}

AccountSession::AccountSession(std::unique_ptr<SessionGateway> gateway, KeyValueStore* preferences,
                               std::shared_ptr<CredentialStore> credentials, LocalDbService* localDb, QObject* parent)
    : QObject(parent),
      m_gateway(std::move(gateway)),
      m_cache(preferences, std::move(credentials)),
      m_claim(localDb, preferences) {}

AccountSession::~AccountSession() = default;

QCoro::Task<void> AccountSession::init() {
  if (m_isInitialized) {
    co_await loadProfile();
    co_return;
  }
  // Set before the first await, so a second init() arriving meanwhile only reloads the profile and
  // does not follow the gateway twice.
  m_isInitialized = true;
  QPointer<AccountSession> self(this);
  m_gateway->follow(this, [this](AuthEvent event) {
    detach(onEvent(event), lcAuth(), QStringLiteral("AccountSession: session event"));
  });
  const std::optional<BackendSession> kept = m_gateway->session();
  if (!kept) co_return;
  beginSession();
  applyUser(kept->user);
  // Must come before the cached profile is opened: announceStore() announces nothing while
  // m_isLoggedIn is false.
  applyLoggedIn(true);
  // An expired session is renewed by the profile's request, which waits for a renewal already under way.
  if (co_await openFromCachedProfile()) {
    if (self) detach(loadProfile(), lcAuth(), QStringLiteral("AccountSession: reloading the kept session's profile"));
    co_return;
  }
  if (self) co_await loadProfile();
}

QCoro::Task<bool> AccountSession::openFromCachedProfile() {
  if (!m_user) co_return false;
  QPointer<AccountSession> self(this);
  const quint64 generation = m_sessionGeneration;
  const std::optional<QJsonObject> cached = co_await m_cache.read(m_user->id);
  if (!self || m_sessionGeneration != generation || !cached) co_return false;
  applyProfile(*cached);
  // The result is dropped: true below says that a cached profile was applied, even if the claim
  // then ended the session. The reload in init() finds no user in that case and returns at once.
  co_await announceStore();
  co_return true;
}

QCoro::Task<std::optional<QString>> AccountSession::signInWithPassword(QString email, QString password) {
  return signIn([this, email, password] { return m_gateway->signInWithPassword(email, password); });
}

QCoro::Task<std::optional<QString>> AccountSession::signInWithRefreshToken(QString refreshToken) {
  return signIn([this, refreshToken] { return m_gateway->signInWithRefreshToken(refreshToken); });
}

QCoro::Task<std::optional<QString>> AccountSession::signIn(std::function<QCoro::Task<BackendSession>()> start) {
  QPointer<AccountSession> self(this);
  // Held through completeSignIn() as well, so a SignedIn event from the gateway does not start a
  // second profile load beside this one.
  const OwnCall own(this);
  try {
    const BackendSession session = co_await start();
    if (!self) co_return std::nullopt;
    co_return co_await completeSignIn(session.user);
  } catch (const AppError& error) {
    co_return AuthErrors::messageFor(error);
  }
}

QCoro::Task<std::optional<QString>> AccountSession::completeSignIn(BackendUser user) {
  QPointer<AccountSession> self(this);
  beginSession();
  applyUser(user);
  // True also when the request failed without ending the session; the profile then carries an
  // "error" entry and the sign-in goes on. False means the session was ended or replaced during
  // the load.
  const bool loaded = co_await loadProfile();
  if (!loaded || !self || !m_user) co_return QStringLiteral("تعذر تحميل بيانات الحساب، يرجى تسجيل الدخول مرة أخرى");
  // Checked before the account counts as signed in, so no screen of another store's data opens meanwhile.
  const AccountAccess access = this->access();
  bool claimed = true;
  if (!access.isAdmin() && access.profileKnown()) claimed = co_await m_claim.claim(access.storeOf(m_profile));
  if (!claimed) {
    // Involuntary, so the claim is not released and the other store's pending work stays for its
    // own account.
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

QCoro::Task<void> AccountSession::signOut(LocalData data) {
  // A platform administrator never claimed the local data (sign-in skips the claim), so it stays for its store.
  const bool clear = data == LocalData::Clear && !access().isAdmin();
  // Involuntary means here only that the local data is left alone: Keep takes that path too,
  // although the user asked for the sign-out.
  co_await endSession(clear ? SessionEnd::Requested : SessionEnd::Involuntary);
}

QCoro::Task<void> AccountSession::endSession(SessionEnd kind) {
  QPointer<AccountSession> self(this);
  beginSession();
  // Walks a copy, because a step may add another while it is awaited and so change the list under
  // the loop. A step added then first runs at the next end.
  for (const auto& step : QList(m_signOutSteps)) {
    try {
      co_await step();
    } catch (const std::exception& error) {
      qCWarning(lcAuth).noquote() << "[AccountSession]"
                                  << "A sign-out step failed (ignored):" << error.what();
    }
    if (!self) co_return;
  }
  if (kind == SessionEnd::Requested) {
    co_await m_claim.release();
    if (!self) co_return;
  }
  if (m_gateway->session()) {
    // Without this, the SignedOut event of the call below would come back through onEvent() and
    // end the session a second time.
    const OwnCall own(this);
    co_await m_gateway->signOut();  // forgets the session here even when the server cannot be reached
    if (!self) co_return;
  }
  applyUser(std::nullopt);
  applyLoggedIn(false);
  applyPasswordRecovery(false);
  applyProfile({});
  // Done for both kinds of end: the cached profile goes even when the local data stays.
  m_cache.removeAll();
}

QCoro::Task<void> AccountSession::onEvent(AuthEvent event) {
  if (m_ownCalls > 0) co_return;
  const std::optional<BackendSession> session = m_gateway->session();
  switch (event) {
    case AuthEvent::PasswordRecovery:
      // The flag is raised even when the link brought no session; the user and the login state
      // follow what the gateway holds.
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
      // The same user signing in again keeps the generation and the announced store, so
      // storeSignedIn is not repeated; another id starts afresh.
      if (!m_user || m_user->id != session->user.id) beginSession();
      applyUser(session->user);
      // A kept session that comes back after init() had looked is a start-up with a session.
      if (event == AuthEvent::InitialSession) applyLoggedIn(true);
      co_await loadProfile();
      break;
    case AuthEvent::SignedOut:
      // With neither a user nor a login there is nothing to end, and a repeated event does not run
      // the sign-out steps again.
      if (m_user || m_isLoggedIn) {
        qCWarning(lcAuth).noquote() << "[AccountSession]"
                                    << "The server ended the session; the local data stays for the store";
        co_await endSession(SessionEnd::Involuntary);
      }
      break;
    case AuthEvent::TokenRefreshed:
    case AuthEvent::UserUpdated:
      break;
  }
}

QCoro::Task<bool> AccountSession::loadProfile() {
  if (!m_user) co_return false;
  QPointer<AccountSession> self(this);
  // A copy, since m_user may be emptied or replaced while the awaits below are suspended.
  const BackendUser user = *m_user;
  const quint64 generation = m_sessionGeneration;
  const auto current = [&] { return self && m_sessionGeneration == generation; };
  const std::optional<QJsonObject> cached = co_await m_cache.read(user.id);
  if (!current()) co_return false;
  if (cached) applyProfile(*cached);

  QJsonObject loaded;
  // C++ allows no co_await inside a catch handler, so the outcome is kept in locals and
  // endSession() is awaited further down.
  std::optional<QString> failure;
  bool endsSession = false;
  try {
    loaded = co_await m_gateway->loadProfile(user);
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
    qCWarning(lcAuth).noquote() << "[AccountSession]"
                                << "Error loading profile:" << *failure;
    if (endsSession) {
      qCWarning(lcAuth).noquote() << "[AccountSession]"
                                  << "User no longer exists or session invalid/expired. Logging out cleanly:"
                                  << *failure;
      co_await endSession(SessionEnd::Involuntary);
      co_return false;
    }
    // A passing failure keeps what is known: {role: owner} becomes {role: owner, error: ...},
    // while an empty profile becomes {error: ..., role: user}. This form is not written to the
    // cache.
    QJsonObject kept = m_profile;
    kept.insert(QStringLiteral("error"), *failure);
    if (!kept.contains(QStringLiteral("role"))) kept.insert(QStringLiteral("role"), QStringLiteral("user"));
    applyProfile(kept);
  }
  // During a first sign-in m_isLoggedIn is still false here, and completeSignIn() announces the
  // store itself once its claim has held.
  if (m_isLoggedIn) co_return co_await announceStore();
  co_return true;
}

QCoro::Task<bool> AccountSession::announceStore() {
  const AccountAccess access = this->access();
  // An administrator has no store, and a profile that never came has none known yet: a later load announces it.
  if (!m_isLoggedIn || !m_user || access.isAdmin() || !access.profileKnown()) co_return true;
  const QString store = access.storeId();
  if (store == m_announcedStore) co_return true;
  QPointer<AccountSession> self(this);
  const quint64 generation = m_sessionGeneration;
  const bool claimed = co_await m_claim.claim(store);
  if (!self || m_sessionGeneration != generation) co_return false;
  if (!claimed) {
    co_await endSession(SessionEnd::Involuntary);
    co_return false;
  }
  // Set after the claim has held but before the signal, so a slot that loads the profile again
  // finds the store already announced.
  m_announcedStore = store;
  qCInfo(lcAuth).noquote() << "[AccountSession]"
                           << "Signed in to store" << store;
  emit storeSignedIn(store);
  co_return true;
}

QCoro::Task<bool> AccountSession::verifyPassword(QString password) {
  // An account without an e-mail address cannot be checked this way and gets false without a
  // request.
  if (!m_user || m_user->email.isEmpty()) co_return false;
  try {
    co_await m_gateway->signInWithPassword(m_user->email, password);
  } catch (const AppError&) {
    co_return false;  // a wrong password and an unreachable server alike: the check did not pass
  }
  co_return true;
}

// Merges top-level keys only: a nested object is replaced whole, and a null value overwrites the
// old one but leaves the key in place.
void AccountSession::amendProfile(const QJsonObject& changes) {
  QJsonObject merged = m_profile;
  for (auto it = changes.begin(); it != changes.end(); ++it) merged.insert(it.key(), it.value());
  applyProfile(merged);
}

QCoro::Task<void> AccountSession::cacheProfile() {
  if (!m_user) co_return;
  QJsonObject kept = m_profile;
  // The "error" entry describes one failed load; cached, it would reappear at the next start.
  kept.remove(QStringLiteral("error"));
  co_await m_cache.write(m_user->id, kept);
}

void AccountSession::addSignOutStep(std::function<QCoro::Task<void>()> step) {
  m_signOutSteps.append(std::move(step));
}

void AccountSession::beginSession() {
  ++m_sessionGeneration;
  m_announcedStore.clear();
}

void AccountSession::applyUser(std::optional<BackendUser> user) {
  m_user = std::move(user);
  emit currentUserChanged();
  emit accessChanged();
}

void AccountSession::applyProfile(QJsonObject profile) {
  m_profile = std::move(profile);
  emit profileChanged();
  emit accessChanged();
}

void AccountSession::applyLoggedIn(bool loggedIn) {
  // Listeners hear only real changes here, whereas applyUser() and applyProfile() emit on each
  // call.
  if (m_isLoggedIn == loggedIn) return;
  m_isLoggedIn = loggedIn;
  emit isLoggedInChanged();
  emit accessChanged();
}

void AccountSession::applyPasswordRecovery(bool recovery) {
  if (m_isPasswordRecovery == recovery) return;
  m_isPasswordRecovery = recovery;
  emit isPasswordRecoveryChanged();
}
