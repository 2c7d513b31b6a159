/*
 * Builds the user object and the sessions that clients receive, and rotates refresh tokens.
 * issue() opens a session row when given no id, stores the digest of a new refresh token, and
 * signs an access token with claims taken from user(). refresh() finds a token by its digest,
 * marks it revoked and calls issue() again for the same session. It makes several writes without
 * opening a transaction, so its caller has to provide one.
 */
#include "auth/auth_sessions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include "core/jwt.h"
#include "core/key_store.h"
#include "core/pg_connection.h"
#include "core/server_config.h"

namespace {

// A refresh token used again within this many seconds (two tabs, a retried request) still gets a session.
constexpr int kReuseWindowSeconds = 10;

// Text that is not a JSON object gives an empty object, not an error.
QJsonObject jsonObject(const QByteArray& text) {
  return QJsonDocument::fromJson(text).object();
}

}  // namespace

AuthSessions::AuthSessions(PgConnection& db, const ProjectKeys& keys, const ServerConfig& config)
    : m_db(db), m_keys(keys), m_config(config) {}

// Gives 64 lower-case hex digits. There is no salt, because tokens are found by comparing digests
// for equality; changing the form would orphan every stored refresh and mail token.
QString AuthSessions::digest(const QString& token) {
  return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Draws from the system's random source. The result uses only letters, digits, - and _, so it fits
// into a link unescaped; 32 bytes, for example, give 43 characters.
QString AuthSessions::randomToken(int bytes) {
  QByteArray random(bytes, Qt::Uninitialized);
  for (char& c : random) c = char(QRandomGenerator::system()->bounded(256));
  return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Returns an empty object for an unknown or deleted user, which callers test with isEmpty().
QJsonObject AuthSessions::user(const QString& userId) {
  // Times in RFC 3339 UTC; unset ones are left out, as the hosted service does.
  const PgResult r = m_db.exec(QStringLiteral(R"(
        with u as (select * from auth.users where id = $1::uuid and deleted_at is null)
        select json_strip_nulls(json_build_object(
                 'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email,
                 'email_confirmed_at', to_char(u.email_confirmed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'confirmed_at', to_char(u.email_confirmed_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'confirmation_sent_at', to_char(u.confirmation_sent_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'recovery_sent_at', to_char(u.recovery_sent_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'last_sign_in_at', to_char(u.last_sign_in_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'created_at', to_char(u.created_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'updated_at', to_char(u.updated_at at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"')))::text,
               coalesce(u.raw_app_meta_data, '{}')::text, coalesce(u.raw_user_meta_data, '{}')::text,
               (select coalesce(json_agg(json_build_object(
                          'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id,
                          'identity_data', i.identity_data, 'provider', i.provider, 'email', i.email)), '[]')
                from auth.identities i where i.user_id = u.id)::text
        from u)"),
                               {userId.toUtf8()});
  if (r.rows() == 0) return {};
  QJsonObject user = jsonObject(r.bytes(0, 0));
  user.insert(QStringLiteral("phone"), QString());
  // The metadata and identities come as separate columns because json_strip_nulls works
  // recursively and would also drop null values that belong to the stored data.
  user.insert(QStringLiteral("app_metadata"), jsonObject(r.bytes(0, 1)));
  user.insert(QStringLiteral("user_metadata"), jsonObject(r.bytes(0, 2)));
  user.insert(QStringLiteral("identities"), QJsonDocument::fromJson(r.bytes(0, 3)).array());
  user.insert(QStringLiteral("is_anonymous"), false);
  return user;
}

QJsonObject AuthSessions::issue(const QString& userId, const QString& sessionId, const QString& method,
                                const QString& parentDigest) {
  // Read once, so the claims and the returned user describe the same state of the account.
  const QJsonObject account = user(userId);
  QString session = sessionId;
  // Sign-ins pass no id and get a new session; refresh() passes the current one, so the session id
  // stays the same through every rotation.
  if (session.isEmpty()) {
    session = m_db.exec(QStringLiteral("insert into auth.sessions (id, user_id) values (gen_random_uuid(), $1::uuid) "
                                       "returning id::text"),
                        {userId.toUtf8()})
                  .text(0, 0);
  }
  const QString refreshToken = randomToken();
  // Only the digest is stored; the token itself exists just in the returned object. parent is null
  // for the first token of a session and the digest of the spent token after a rotation.
  m_db.exec(QStringLiteral("insert into auth.refresh_tokens (token, user_id, session_id, parent) "
                           "values ($1, $2, $3::uuid, $4)"),
            {digest(refreshToken).toUtf8(), userId.toUtf8(), session.toUtf8(),
             parentDigest.isEmpty() ? PgParam() : PgParam(parentDigest.toUtf8())});

  // One clock reading serves all the times, so they agree: with now at 1000 and a lifetime of
  // 3600, iat is 1000 and both exp and expires_at are 4600.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const qint64 expiresAt = now + m_config.tokenLifetimeSeconds;
  // The claims are a snapshot: a later change of email or metadata shows up only in the next
  // access token.
  const QJsonObject claims{{QStringLiteral("iss"), m_config.siteUrl() + QStringLiteral("/auth/v1")},
                           {QStringLiteral("sub"), userId},
                           {QStringLiteral("aud"), QStringLiteral("authenticated")},
                           {QStringLiteral("exp"), expiresAt},
                           {QStringLiteral("iat"), now},
                           {QStringLiteral("email"), account.value(QStringLiteral("email"))},
                           {QStringLiteral("phone"), QString()},
                           {QStringLiteral("app_metadata"), account.value(QStringLiteral("app_metadata"))},
                           {QStringLiteral("user_metadata"), account.value(QStringLiteral("user_metadata"))},
                           {QStringLiteral("role"), QStringLiteral("authenticated")},
                           {QStringLiteral("aal"), QStringLiteral("aal1")},
                           {QStringLiteral("amr"), QJsonArray{QJsonObject{{QStringLiteral("method"), method},
                                                                          {QStringLiteral("timestamp"), now}}}},
                           {QStringLiteral("session_id"), session},
                           {QStringLiteral("is_anonymous"), false}};
  return QJsonObject{{QStringLiteral("access_token"), QString::fromLatin1(jwt::sign(claims, m_keys.jwtSecret))},
                     {QStringLiteral("token_type"), QStringLiteral("bearer")},
                     {QStringLiteral("expires_in"), m_config.tokenLifetimeSeconds},
                     {QStringLiteral("expires_at"), expiresAt},
                     {QStringLiteral("refresh_token"), refreshToken},
                     {QStringLiteral("user"), account}};
}

AuthSessions::RefreshOutcome AuthSessions::refresh(const QString& refreshToken, QJsonObject& session) {
  const QString hashed = digest(refreshToken);
  // user_id is text in this table, hence the cast of u.id. The age test runs on the database
  // clock, the same one that wrote updated_at.
  const PgResult r = m_db.exec(QStringLiteral("select t.user_id, t.session_id::text, t.revoked, "
                                              "t.updated_at > now() - make_interval(secs => $2::int) "
                                              "from auth.refresh_tokens t join auth.users u on u.id::text = t.user_id "
                                              "where t.token = $1 and u.deleted_at is null"),
                               {hashed.toUtf8(), QByteArray::number(kReuseWindowSeconds)});
  if (r.rows() == 0) return RefreshOutcome::NotFound;
  const QString userId = r.text(0, 0);
  const QString sessionId = r.text(0, 1);
  const bool revoked = r.text(0, 2) == QLatin1String("t");
  const bool recent = r.text(0, 3) == QLatin1String("t");
  // With a token rotated at 12:00:00, a repeat at 12:00:05 still gets a new pair, while one at
  // 12:00:15 ends up here.
  if (revoked && !recent) {
    // A stolen token used after its owner rotated it: end the whole session.
    revokeSession(sessionId);
    return RefreshOutcome::AlreadyUsed;
  }
  // A repeat inside the window leaves updated_at alone; refreshing it would let the window slide
  // on with each use.
  if (!revoked)
    m_db.exec(QStringLiteral("update auth.refresh_tokens set revoked = true, updated_at = now() where token = $1"),
              {hashed.toUtf8()});
  m_db.exec(QStringLiteral("update auth.sessions set updated_at = now() where id = $1::uuid"), {sessionId.toUtf8()});
  session = issue(userId, sessionId, QStringLiteral("password"), hashed);
  return RefreshOutcome::Issued;
}

// Dates the change an hour back so that these tokens fall outside the reuse window. With now() the
// session's newest token would look recently rotated and refresh() would still accept it for ten
// seconds.
void AuthSessions::revokeSession(const QString& sessionId) {
  m_db.exec(QStringLiteral("update auth.refresh_tokens set revoked = true, updated_at = now() - interval '1 hour' "
                           "where session_id = $1::uuid"),
            {sessionId.toUtf8()});
}

void AuthSessions::endSession(const QString& sessionId) {
  m_db.exec(QStringLiteral("delete from auth.sessions where id = $1::uuid"), {sessionId.toUtf8()});
}

// An empty exception becomes null, and every id is distinct from null, so all of the user's
// sessions go. A plain <> would yield null there and delete nothing.
void AuthSessions::endAllSessions(const QString& userId, const QString& exceptSessionId) {
  m_db.exec(
      QStringLiteral("delete from auth.sessions where user_id = $1::uuid and id is distinct from nullif($2, '')::uuid"),
      {userId.toUtf8(), exceptSessionId.toUtf8()});
}
