/*
 * Answers the paths under /auth/v1 against the auth tables: `admit` sets the body limit from the
 * request head, then `handle` passes the request through `route` to one method per endpoint.
 * Refusals are thrown as the HttpError that `authError` builds, and sessions come from a fresh
 * AuthSessions made for each use. Sign-up and recovery store the digest of a random token and mail
 * the token itself; the opened link comes back through `verify`, which redirects with either a
 * session or a one-time code. That code goes to the `pkce` grant of `token`, together with the
 * verifier of the challenge recorded when the mail was requested. Requests share the project keys,
 * the configuration, the mail outbox and the count of failed sign-ins.
 */
#include "auth/auth_endpoint.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include "core/caller_identity.h"
#include "core/jwt.h"
#include "core/key_store.h"
#include "core/pg_connection.h"
#include "core/server_config.h"

namespace {

// Counted in UTF-16 units, the way QString measures its size, whereas the upper limit below counts
// UTF-8 bytes.
constexpr int kMinPasswordLength = 6;
// A password hash reads this many bytes; a longer password would be cut without a word.
constexpr int kMaxPasswordBytes = 72;
// Longer addresses do not fit the users table.
constexpr int kMaxEmailLength = 255;
// A bcrypt hash of cost 10 (that of every stored password) of a password nobody has, for the sign-in of an unknown
// address to hash against.
constexpr char kDummyPasswordHash[] = "$2a$10$CwTycUXWue0Thq9StjUM0uJ8.wA8n0kW7v1R0yVbFQ2yTXYQnX9nK";

// Failed password sign-ins an address may make in the window before it has to wait.
constexpr int kMaxSignInFailures = 30;
constexpr qint64 kSignInWindowMs = 5 * 60 * 1000;

// Shape 1 when the client names the API version, shape 2 otherwise, as the hosted service answers.
HttpError authError(const HttpRequest& request, int status, const QString& code, const QString& message,
                    const QJsonObject& extra = {}) {
  // The extra fields go in first, so the standard keys set below win if a name occurs in both.
  QJsonObject body = extra;
  if (!request.header("x-supabase-api-version").isEmpty()) {
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("message"), message);
  } else {
    // Here `code` is the numeric HTTP status and the error's name moves to `error_code`. A short
    // password gives {"code":422,"error_code":"weak_password","msg":...}, but
    // {"code":"weak_password","message":...} to a client that names a version; both also carry the
    // `weak_password` object from the extra fields.
    body.insert(QStringLiteral("code"), status);
    body.insert(QStringLiteral("error_code"), code);
    body.insert(QStringLiteral("msg"), message);
  }
  HttpResponse r = HttpResponse::json(status, QJsonDocument(body));
  if (!request.header("x-supabase-api-version").isEmpty())
    r.headers.append({QByteArrayLiteral("X-Supabase-Api-Version"), request.header("x-supabase-api-version")});
  // Returned, not thrown: callers write `throw authError(...)`, which keeps the exit visible where
  // it happens and lets `signIn` build its refusal in a lambda.
  return HttpError{r};
}

// An empty body, broken JSON and valid JSON that is not an object (such as an array) end in the
// same 400. Callers can therefore read fields straight away; a missing field, or one of another
// type, reads as an empty string or object and is left to their own checks.
QJsonObject bodyObject(const HttpRequest& request) {
  const QJsonDocument doc = QJsonDocument::fromJson(request.body);
  if (!doc.isObject())
    throw authError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
  return doc.object();
}

QString normalisedEmail(const HttpRequest& request, const QJsonObject& body) {
  const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
  // The hosted service's own pattern: letters, digits and a few marks before the "@", host names after it, so an
  // address with markup ("<", ">"), quotes or spaces never reaches a mail or a page.
  static const QRegularExpression format(
      QStringLiteral("^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
                     "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
  // The length test runs first and spares the pattern an overlong input. A missing address is
  // empty and fails the pattern, which wants at least one character before the "@". The dotted
  // part may be absent, so "a@localhost" passes; each host label holds at most 1 + 61 + 1 = 63
  // characters.
  if (email.size() > kMaxEmailLength || !format.match(email).hasMatch())
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("Unable to validate email address: invalid format"));
  return email;
}

// Used wherever a password is stored, at sign-up and on a change, but not at sign-in, where a bad
// length must look like any other wrong password.
void checkPasswordStrength(const HttpRequest& request, const QString& password) {
  if (password.size() < kMinPasswordLength)
    throw authError(request, 422, QStringLiteral("weak_password"),
                    QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength),
                    QJsonObject{{QStringLiteral("weak_password"),
                                 QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
  // Measured after encoding, since the hash works on bytes: 40 times "é" is 40 units for the
  // minimum above, but 80 bytes here, and is refused.
  if (password.toUtf8().size() > kMaxPasswordBytes)
    throw authError(request, 422, QStringLiteral("validation_failed"),
                    QStringLiteral("Password cannot be longer than %1 characters.").arg(kMaxPasswordBytes));
}

// The user's own data, which every access token repeats, within its size.
QJsonObject userData(const HttpRequest& request, const QJsonObject& body) {
  // A missing `data`, or one that is not an object, becomes an empty object and passes as "{}".
  // The size is that of the compact JSON, the same form in which callers hand it to the database.
  const QJsonObject data = body.value(QStringLiteral("data")).toObject();
  if (QJsonDocument(data).toJson(QJsonDocument::Compact).size() > AuthEndpoint::kMaxUserDataBytes)
    throw authError(request, 422, QStringLiteral("validation_failed"), QStringLiteral("User data is too large."));
  return data;
}

// `admit` and `route` both ask this one function, so they agree on which requests may come without
// a project key. Another method on the same path is no mail link and ends as "Not Found".
bool isMailLink(const HttpRequest& request) {
  return request.path == QLatin1String("/auth/v1/verify") && request.method == QLatin1String("GET");
}

HttpResponse ok(const QJsonObject& body) {
  return HttpResponse::json(200, QJsonDocument(body));
}

}  // namespace

// The keys and the configuration are kept by reference and must outlive this object. The outbox
// and the limiter are members, not made per request, because the limiter has to remember failures
// from one request to the next.
AuthEndpoint::AuthEndpoint(const ProjectKeys& keys, const ServerConfig& config)
    : m_keys(keys),
      m_config(config),
      m_outbox(config.outboxPath()),
      m_signInLimiter(kMaxSignInFailures, kSignInWindowMs) {}

HttpBodyLimit AuthEndpoint::admit(const HttpRequest& head) const {
  // Mail links are opened in a browser, which sends no project key; the health check needs none either.
  if (!isMailLink(head) && head.path != QLatin1String("/auth/v1/health")) CallerIdentity::projectKey(head, m_keys);
  // 16 * 1024 = 16384 bytes, twice what `userData` accepts, which leaves room for the other fields
  // of a form that carries the largest allowed data.
  return HttpBodyLimit{kMaxBodyBytes};
}

// SQLSTATE class 22 is "data exception". A token subject that is not a UUID fails its `::uuid`
// cast with 22P02, for example, and so becomes a 400. Other classes, such as the constraint
// violations of class 23, are rethrown unchanged.
HttpResponse AuthEndpoint::handle(const HttpRequest& request, PgConnection& db) {
  try {
    return route(request, db);
  } catch (const PgError& error) {
    // A value the database refuses as data (a NUL byte, a text too long) is the caller's mistake.
    if (!error.sqlState.startsWith(QLatin1String("22"))) throw;
    throw authError(request, 400, QStringLiteral("validation_failed"), error.message);
  }
}

HttpResponse AuthEndpoint::route(const HttpRequest& request, PgConnection& db) {
  // Cuts the prefix off by length without comparing it, so callers must pass only paths that start
  // with it: "/auth/v1/token" becomes "/token".
  const QString endpoint = request.path.mid(QStringLiteral("/auth/v1").size());
  const QString& method = request.method;
  if (endpoint == QLatin1String("/health"))
    return ok(QJsonObject{{QStringLiteral("name"), QStringLiteral("GoTrue")},
                          {QStringLiteral("version"), QStringLiteral("local")},
                          {QStringLiteral("description"), QStringLiteral("local auth service")}});
  // The health answer and mail links have to come before the key check below, matching the
  // exceptions in `admit`; behind it, a link opened from a mail would be turned away for want of a
  // key.
  if (isMailLink(request)) return verify(request, db);
  CallerIdentity::projectKey(request, m_keys);
  if (endpoint == QLatin1String("/signup") && method == QLatin1String("POST")) return signUp(request, db);
  if (endpoint == QLatin1String("/token") && method == QLatin1String("POST")) return token(request, db);
  if (endpoint == QLatin1String("/recover") && method == QLatin1String("POST")) return recover(request, db);
  if (endpoint == QLatin1String("/user") && method == QLatin1String("GET")) return getUser(request, db);
  if (endpoint == QLatin1String("/user") && method == QLatin1String("PUT")) return updateUser(request, db);
  if (endpoint == QLatin1String("/logout") && method == QLatin1String("POST")) return logout(request, db);
  throw authError(request, 404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

// A target that is not allowed is no error: the site's own address takes its place, so the user
// still lands on a page that exists for this project. `verifyLink` runs the check again, because
// the link's `redirect_to` comes back from the browser and may differ from what was mailed.
QString AuthEndpoint::allowedRedirect(const QString& requested) const {
  if (requested.isEmpty()) return m_config.siteUrl();
  if (requested.startsWith(m_config.siteUrl() + QLatin1Char('/')) || requested == m_config.siteUrl()) return requested;
  for (const QString& prefix : m_config.redirectUrls) {
    if (requested.startsWith(prefix)) return requested;
  }
  return m_config.siteUrl();
}

QString AuthEndpoint::mailLink(const QString& token, const QString& type, const QString& redirect) const {
  QUrl url(m_config.siteUrl() + QStringLiteral("/auth/v1/verify"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("token"), token);
  query.addQueryItem(QStringLiteral("type"), type);
  // Encoded by hand first, because QUrlQuery takes a percent sequence in a value as already
  // encoded. A "%20" inside the redirect becomes "%2520" and is "%20" again once the query is
  // decoded; added raw, it would lose that level and come back as a space.
  query.addQueryItem(QStringLiteral("redirect_to"), QString::fromUtf8(QUrl::toPercentEncoding(redirect)));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

QString AuthEndpoint::startCodeFlow(const HttpRequest& request, const QJsonObject& body, const QString& userId,
                                    const QString& method, PgConnection& db) {
  const QString challenge = body.value(QStringLiteral("code_challenge")).toString();
  // Without a challenge no row is written and the prefix is empty. The mailed token then lacks
  // "pkce_", and `verifyLink` answers with a session instead of a code.
  if (challenge.isEmpty()) return {};
  const QString challengeMethod = body.value(QStringLiteral("code_challenge_method")).toString().toLower();
  if (challengeMethod != QLatin1String("s256") && challengeMethod != QLatin1String("plain"))
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("code challenge method not supported"));
  // The row starts without an `auth_code`; `verifyLink` fills it in when the link is opened. It
  // looks rows up by `authentication_method`, so callers must pass exactly "signup" or "recovery".
  // The challenge method was lower-cased above because `exchangeCode` compares it with "s256".
  db.exec(QStringLiteral("insert into auth.flow_state (user_id, code_challenge_method, code_challenge, "
                         "authentication_method) values ($1::uuid, $2, $3, $4)"),
          {userId.toUtf8(), challengeMethod.toUtf8(), challenge.toUtf8(), method.toUtf8()});
  return QStringLiteral("pkce_");
}

// Input is checked before the first query, so a malformed request changes nothing. Three cases
// follow: an address already confirmed, one still waiting for confirmation, and a new one.
HttpResponse AuthEndpoint::signUp(const HttpRequest& request, PgConnection& db) {
  const QJsonObject body = bodyObject(request);
  const QString email = normalisedEmail(request, body);
  const QString password = body.value(QStringLiteral("password")).toString();
  checkPasswordStrength(request, password);
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const QJsonObject data = userData(request, body);

  const PgResult existing = db.exec(
      QStringLiteral(
          "select id::text, email_confirmed_at is not null from auth.users where email = $1 and deleted_at is null"),
      {email.toUtf8()});
  if (existing.rows() > 0) {
    if (!m_config.confirmSignups)
      throw authError(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (existing.text(0, 1) == QLatin1String("t")) {
      // Confirmed already: answer like a new sign-up so the address's existence does not leak.
      QJsonObject fake = sessions(db).user(existing.text(0, 0));
      fake.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
      fake.insert(QStringLiteral("identities"), QJsonArray());
      return ok(fake);
    }
    // The address is known but unconfirmed, so a new link goes out. Its digest replaces the
    // earlier one, which stops the older link from matching. The password and data of this request
    // are not stored; the account keeps those of its first sign-up.
    const QString token =
        startCodeFlow(request, body, existing.text(0, 0), QStringLiteral("signup"), db) + AuthSessions::randomToken();
    db.exec(QStringLiteral(
                "update auth.users set confirmation_token = $2, confirmation_sent_at = now() where id = $1::uuid"),
            {existing.text(0, 0).toUtf8(), AuthSessions::digest(token).toUtf8()});
    m_outbox.send(QStringLiteral("signup"), email, mailLink(token, QStringLiteral("signup"), redirect));
    return ok(sessions(db).user(existing.text(0, 0)));
  }

  // Declared outside the transaction because the mail and the answer need them after it has ended.
  QString token;
  QString userId;
  // The user, its identity, the code-flow row and the token belong together. `startCodeFlow`
  // throws on an unsupported challenge method, and without the transaction that would leave a
  // half-made account holding the address.
  db.inTransaction([&] {
    // With confirmation on, `email_confirmed_at` stays null and the time of sending is set; with
    // it off, the address counts as confirmed at once and no sending time is kept. The token
    // starts empty because the code-flow row needs the new user's id first.
    const PgResult created = db.exec(QStringLiteral(R"(
        insert into auth.users (instance_id, id, aud, role, email, encrypted_password, email_confirmed_at,
                                confirmation_token, confirmation_sent_at, raw_app_meta_data, raw_user_meta_data)
        values ('00000000-0000-0000-0000-000000000000', gen_random_uuid(), 'authenticated', 'authenticated', $1,
                extensions.crypt($2, extensions.gen_salt('bf', 10)),
                case when $3 then null else now() end, '', case when $3 then now() end,
                '{"provider":"email","providers":["email"]}', $4::jsonb)
        returning id::text)"),
                                     {email.toUtf8(), password.toUtf8(),
                                      m_config.confirmSignups ? QByteArrayLiteral("true") : QByteArrayLiteral("false"),
                                      QJsonDocument(data).toJson(QJsonDocument::Compact)});
    userId = created.text(0, 0);
    // For the e-mail provider the user's own id serves as the provider's id and as `sub`, so the
    // first two parameters are the same value.
    db.exec(
        QStringLiteral("insert into auth.identities (provider_id, user_id, identity_data, provider) "
                       "values ($1::text, $2::uuid, jsonb_build_object('sub', $1::text, 'email', $3::text), 'email')"),
        {userId.toUtf8(), userId.toUtf8(), email.toUtf8()});
    if (m_config.confirmSignups) {
      token = startCodeFlow(request, body, userId, QStringLiteral("signup"), db) + AuthSessions::randomToken();
      // The digest covers the whole token with its prefix. Someone who strips "pkce_" from the
      // link to get a session directly ends up with another digest, which matches no user.
      db.exec(QStringLiteral("update auth.users set confirmation_token = $2 where id = $1::uuid"),
              {userId.toUtf8(), AuthSessions::digest(token).toUtf8()});
    }
  });
  // The mail waits until the transaction is through, so no link goes out for an account that was
  // rolled back. The answer holds the user without a session; with confirmation off, the new user
  // is signed in straight away below.
  if (m_config.confirmSignups) {
    m_outbox.send(QStringLiteral("signup"), email, mailLink(token, QStringLiteral("signup"), redirect));
    return ok(sessions(db).user(userId));
  }
  return ok(sessions(db).issue(userId, {}, QStringLiteral("password")));
}

// The body is parsed before the grant is looked at, so unreadable JSON is reported as such even
// when the grant is unsupported too.
HttpResponse AuthEndpoint::token(const HttpRequest& request, PgConnection& db) {
  const QString grant = request.queryValue(QStringLiteral("grant_type"));
  const QJsonObject body = bodyObject(request);
  if (grant == QLatin1String("password")) return signIn(request, body, db);
  if (grant == QLatin1String("refresh_token")) {
    QJsonObject session;
    // Rotation is one step: the old token is spent only together with the new one being issued.
    auto outcome = AuthSessions::RefreshOutcome::NotFound;
    db.inTransaction(
        [&] { outcome = sessions(db).refresh(body.value(QStringLiteral("refresh_token")).toString(), session); });
    // The outcome is judged after the transaction has ended. Throwing from inside it would also
    // undo whatever `refresh` changed while refusing the token.
    switch (outcome) {
      case AuthSessions::RefreshOutcome::Issued:
        return ok(session);
      case AuthSessions::RefreshOutcome::AlreadyUsed:
        throw authError(request, 400, QStringLiteral("refresh_token_already_used"),
                        QStringLiteral("Invalid Refresh Token: Already Used"));
      case AuthSessions::RefreshOutcome::NotFound:
        break;
    }
    throw authError(request, 400, QStringLiteral("refresh_token_not_found"),
                    QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
  }
  if (grant == QLatin1String("pkce")) return exchangeCode(request, body, db);
  throw authError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

HttpResponse AuthEndpoint::signIn(const HttpRequest& request, const QJsonObject& body, PgConnection& db) {
  // Builds the refusal and counts the failure in one step, so it must be called once per refused
  // attempt. The count goes by the peer of the request, not by the e-mail address tried.
  const auto refused = [&] {
    m_signInLimiter.recordFailure(request.peer);
    return authError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
  };
  // Asked before the query, so a peer that has used up its attempts costs no password hashing.
  if (!m_signInLimiter.allowed(request.peer))
    throw authError(request, 429, QStringLiteral("over_request_rate_limit"),
                    QStringLiteral("Request rate limit reached"));
  // The format is not checked here: a malformed address finds no account and gets the same answer
  // as a wrong password.
  const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
  const QString password = body.value(QStringLiteral("password")).toString();
  // An unknown address (or an account without a password) hashes the password against a dummy hash of the same
  // cost, so its answer takes as long as a wrong password's and does not tell who has an account. The hash is
  // chosen apart from the comparison: a comparison with the missing row's null would skip the hashing.
  const PgResult r = db.exec(QStringLiteral(R"(
      with account as (
        select u.id, u.encrypted_password, u.email_confirmed_at, u.banned_until
          from auth.users u where u.email = $1 and u.deleted_at is null and coalesce(u.encrypted_password, '') <> ''),
      checked as materialized (
        select extensions.crypt($2, coalesce((select encrypted_password from account), $3)) as hashed)
      select a.id::text, coalesce(a.encrypted_password = c.hashed, false), a.email_confirmed_at is not null,
             coalesce(a.banned_until > now(), false)
        from checked c left join account a on true)"),
                             {email.toUtf8(), password.toUtf8(), QByteArray(kDummyPasswordHash)});
  // A password the hash would cut was never accepted, so it cannot be anyone's. A wrong password and an unknown
  // address get the same answer; confirmation is checked only after.
  if (password.toUtf8().size() > kMaxPasswordBytes || r.text(0, 1) != QLatin1String("t") ||
      r.text(0, 3) == QLatin1String("t"))
    throw refused();
  // Reached only with the right password, so learning that the address is unconfirmed takes
  // knowing the password. This refusal does not count as a failure; a ban, tested above, does, and
  // looks like a wrong password.
  if (r.text(0, 2) != QLatin1String("t"))
    throw authError(request, 400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
  db.exec(QStringLiteral("update auth.users set last_sign_in_at = now() where id = $1::uuid"), {r.bytes(0, 0)});
  return ok(sessions(db).issue(r.text(0, 0), {}, QStringLiteral("password")));
}

HttpResponse AuthEndpoint::exchangeCode(const HttpRequest& request, const QJsonObject& body, PgConnection& db) {
  // Deleting and reading in one statement lets a code be used once: of two requests with the same
  // code, one gets the row. The row goes before its age and the verifier are checked, so a failed
  // exchange uses the code up as well.
  const PgResult r = db.exec(
      QStringLiteral("delete from auth.flow_state where auth_code = $1 returning user_id::text, code_challenge_method, "
                     "code_challenge, auth_code_issued_at > now() - interval '5 minutes'"),
      {body.value(QStringLiteral("auth_code")).toString().toUtf8()});
  if (r.rows() == 0 || body.value(QStringLiteral("auth_code")).toString().isEmpty())
    throw authError(request, 404, QStringLiteral("flow_state_not_found"),
                    QStringLiteral("invalid flow state, no valid flow state found"));
  // The age was worked out by the database in the delete itself, against the same clock that set
  // `auth_code_issued_at`. A code holds for five minutes.
  if (r.text(0, 3) != QLatin1String("t"))
    throw authError(request, 400, QStringLiteral("flow_state_expired"),
                    QStringLiteral("invalid flow state, flow state has expired"));
  const QByteArray verifier = body.value(QStringLiteral("code_verifier")).toString().toUtf8();
  // For "s256" the challenge is the SHA-256 of the verifier in unpadded base64url: 32 bytes give
  // 43 characters, where padding would add a "=" and break the comparison. For "plain" the
  // challenge is the verifier itself.
  const QByteArray expected = r.text(0, 1) == QLatin1String("s256")
                                  ? QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                  : verifier;
  if (verifier.isEmpty() || expected != r.bytes(0, 2))
    throw authError(request, 403, QStringLiteral("bad_code_verifier"),
                    QStringLiteral("code challenge does not match previously saved code verifier"));
  return ok(sessions(db).issue(r.text(0, 0), {}, QStringLiteral("otp")));
}

HttpResponse AuthEndpoint::recover(const HttpRequest& request, PgConnection& db) {
  const QJsonObject body = bodyObject(request);
  const QString email = normalisedEmail(request, body);
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const PgResult r = db.exec(QStringLiteral("select id::text from auth.users where email = $1 and deleted_at is null"),
                             {email.toUtf8()});
  // Unknown addresses get the same empty answer, so the endpoint does not tell who has an account.
  if (r.rows() == 0) return ok({});
  const QString userId = r.text(0, 0);
  // A new request overwrites the stored digest, so of several recovery mails only the link in the
  // latest one works.
  const QString token =
      startCodeFlow(request, body, userId, QStringLiteral("recovery"), db) + AuthSessions::randomToken();
  db.exec(QStringLiteral("update auth.users set recovery_token = $2, recovery_sent_at = now() where id = $1::uuid"),
          {userId.toUtf8(), AuthSessions::digest(token).toUtf8()});
  m_outbox.send(QStringLiteral("recovery"), email, mailLink(token, QStringLiteral("recovery"), redirect));
  return ok({});
}

HttpResponse AuthEndpoint::verify(const HttpRequest& request, PgConnection& db) {
  // The link is spent only together with the session or code it gives.
  HttpResponse response;
  // A bad or expired link is no exception here: `verifyLink` returns a redirect that carries the
  // error, since a browser is waiting for a page. An exception while the session is being issued
  // leaves through the transaction, and the link stays unspent.
  db.inTransaction([&] { response = verifyLink(request, db); });
  return response;
}

HttpResponse AuthEndpoint::verifyLink(const HttpRequest& request, PgConnection& db) {
  const QString type = request.queryValue(QStringLiteral("type"));
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const QString token = request.queryValue(QStringLiteral("token"));
  const bool codeFlow = token.startsWith(QLatin1String("pkce_"));
  // The database holds digests, so the token from the link is hashed, prefix included, before it
  // is looked up.
  const QByteArray hashed = AuthSessions::digest(token).toUtf8();
  QString userId;
  if (type == QLatin1String("recovery")) {
    // Finding the token and clearing it is one statement, so a link opened twice at the same
    // moment succeeds once. The empty string marks "no token pending" and is excluded. A recovery
    // link lasts an hour and also confirms the address, since opening it shows that the mail
    // arrived.
    const PgResult r = db.exec(
        QStringLiteral(
            "update auth.users set recovery_token = '', email_confirmed_at = coalesce(email_confirmed_at, now()), "
            "last_sign_in_at = now() where recovery_token = $1 and recovery_token <> '' "
            "and recovery_sent_at > now() - interval '1 hour' and deleted_at is null returning id::text"),
        {hashed});
    if (r.rows() > 0) userId = r.text(0, 0);
  } else if (type == QLatin1String("signup") || type == QLatin1String("email")) {
    // Works like the recovery branch, but the link lasts a day and the user's data also gains
    // `email_verified`. Any type other than these leaves `userId` empty and ends in the error
    // redirect.
    const PgResult r = db.exec(
        QStringLiteral(
            "update auth.users set confirmation_token = '', email_confirmed_at = coalesce(email_confirmed_at, now()), "
            "raw_user_meta_data = coalesce(raw_user_meta_data, '{}') || '{\"email_verified\":true}', "
            "last_sign_in_at = now() where confirmation_token = $1 and confirmation_token <> '' "
            "and confirmation_sent_at > now() - interval '1 day' and deleted_at is null returning id::text"),
        {hashed});
    if (r.rows() > 0) userId = r.text(0, 0);
  }
  QString code;
  if (!userId.isEmpty() && codeFlow) {
    // The client that asked for the mail exchanges this one-time code, with its verifier, for the session.
    code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Picks the user's newest code flow of this kind that has no code yet, so one already handed a
    // code is not given another. Type "email" looks under "signup", the name `signUp` records.
    const PgResult flow = db.exec(
        QStringLiteral(
            "update auth.flow_state set auth_code = $3, auth_code_issued_at = now(), updated_at = now() "
            "where id = (select id from auth.flow_state where user_id = $1::uuid and authentication_method = $2 "
            "and auth_code is null order by created_at desc limit 1) returning id"),
        {userId.toUtf8(),
         type == QLatin1String("recovery") ? QByteArrayLiteral("recovery") : QByteArrayLiteral("signup"),
         code.toUtf8()});
    // With no flow row to hold it, the code could never be exchanged, so the browser gets the
    // error instead.
    if (flow.rows() == 0) userId.clear();
  }
  QString location = redirect;
  if (userId.isEmpty()) {
    const QString error = QStringLiteral(
        "error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired");
    // A code-flow client gets the error in the query, where it would also find the code, and again
    // in the fragment; other clients get the fragment alone. The separator depends on the
    // redirect: "/cb" continues with "?error=", "/cb?x=1" with "&error=".
    if (codeFlow) location += (redirect.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + error;
    location += QLatin1Char('#') + error;
  } else if (codeFlow) {
    location +=
        (redirect.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("code=") + code;
  } else {
    // The session travels in the fragment, which browsers do not send to the server, so the tokens
    // stay out of the request for the landing page.
    const QJsonObject session = sessions(db).issue(userId, {}, QStringLiteral("otp"));
    QUrlQuery q;
    for (const char* key : {"access_token", "expires_at", "expires_in", "refresh_token", "token_type"}) {
      const QJsonValue v = session.value(QLatin1String(key));
      // Numbers pass through qint64 because QString::number writes a double with six significant
      // digits: an `expires_at` of 1700000000 would turn into "1.7e+09".
      q.addQueryItem(QLatin1String(key), v.isString() ? v.toString() : QString::number(qint64(v.toDouble())));
    }
    q.addQueryItem(QStringLiteral("type"), type);
    location += QLatin1Char('#') + q.toString(QUrl::FullyEncoded);
  }
  // A 303 makes the browser fetch the target with GET.
  HttpResponse response = HttpResponse::empty(303);
  response.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
  return response;
}

// Common gate of `getUser`, `updateUser` and `logout`: it returns the claims of a valid token with
// a subject, or throws a 403. It does not look up the user, so callers that need one check for
// that themselves.
QJsonObject AuthEndpoint::signedInClaims(const HttpRequest& request, PgConnection& db) {
  const jwt::Verification v =
      jwt::verify(bearerToken(request), m_keys.jwtSecret, QDateTime::currentSecsSinceEpoch(), 0);
  if (!v.valid()) {
    const QString reason =
        v.outcome == jwt::Verification::Outcome::Expired ? QStringLiteral("token is expired") : v.error;
    throw authError(request, 403, QStringLiteral("bad_jwt"),
                    QStringLiteral("invalid JWT: unable to parse or verify signature, %1").arg(reason));
  }
  if (v.claims.value(QStringLiteral("sub")).toString().isEmpty())
    throw authError(request, 403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: the token has no subject"));
  // A signed token is not enough once its session has ended (signed out, or its password changed).
  if (v.claims.contains(QStringLiteral("session_id"))) {
    // Parsing here turns a malformed id into a null UUID and the same 403 as an ended session;
    // sent raw, it would fail the database's cast and come out as a 400. A token without the
    // `session_id` claim skips this check.
    const QUuid session = QUuid::fromString(v.claims.value(QStringLiteral("session_id")).toString());
    if (session.isNull() || db.exec(QStringLiteral("select 1 from auth.sessions where id = $1::uuid"),
                                    {session.toString(QUuid::WithoutBraces).toUtf8()})
                                    .rows() == 0)
      throw authError(request, 403, QStringLiteral("session_not_found"),
                      QStringLiteral("Session from session_id claim in JWT does not exist"));
  }
  return v.claims;
}

HttpResponse AuthEndpoint::getUser(const HttpRequest& request, PgConnection& db) {
  const QJsonObject claims = signedInClaims(request, db);
  const QJsonObject user = sessions(db).user(claims.value(QStringLiteral("sub")).toString());
  // The session can pass while the user is not found; `user` then gives an empty object, which
  // must not go out as a 200.
  if (user.isEmpty())
    throw authError(request, 403, QStringLiteral("user_not_found"),
                    QStringLiteral("User from sub claim in JWT does not exist"));
  return ok(user);
}

HttpResponse AuthEndpoint::updateUser(const HttpRequest& request, PgConnection& db) {
  const QJsonObject claims = signedInClaims(request, db);
  const QString userId = claims.value(QStringLiteral("sub")).toString();
  if (sessions(db).user(userId).isEmpty())
    throw authError(request, 403, QStringLiteral("user_not_found"),
                    QStringLiteral("User from sub claim in JWT does not exist"));
  const QJsonObject body = bodyObject(request);
  // The mere presence of the field is refused, even with the current address, so a client is not
  // told that a change went through when it was ignored.
  if (body.contains(QStringLiteral("email")))
    throw authError(request, 422, QStringLiteral("email_change_not_supported"),
                    QStringLiteral("Changing the e-mail address is not supported by this server"));
  const QString password = body.value(QStringLiteral("password")).toString();
  // Tested by presence, not by content: an empty password, or one that is not a string, is refused
  // as too short instead of passing for "no change".
  if (body.contains(QStringLiteral("password"))) checkPasswordStrength(request, password);
  const QJsonObject data = userData(request, body);
  // The password and the data change together or not at all.
  db.inTransaction([&] {
    if (body.contains(QStringLiteral("password"))) {
      // Hashing the new password with the stored hash as its salt gives the stored hash again if
      // the two are equal. An account without a password yields null, which counts as different.
      const PgResult same =
          db.exec(QStringLiteral("select encrypted_password = extensions.crypt($2, encrypted_password) "
                                 "from auth.users where id = $1::uuid"),
                  {userId.toUtf8(), password.toUtf8()});
      if (same.text(0, 0) == QLatin1String("t"))
        throw authError(request, 422, QStringLiteral("same_password"),
                        QStringLiteral("New password should be different from the old password."));
      db.exec(QStringLiteral(
                  "update auth.users set encrypted_password = extensions.crypt($2, extensions.gen_salt('bf', 10)), "
                  "updated_at = now() where id = $1::uuid"),
              {userId.toUtf8(), password.toUtf8()});
      // Changing the password ends the user's other sessions; the id passed along is the caller's
      // own, the same call `logout` makes for "others". `signedInClaims` then refuses access
      // tokens tied to the ended sessions.
      sessions(db).endAllSessions(userId, claims.value(QStringLiteral("session_id")).toString());
    }
    if (body.value(QStringLiteral("data")).isObject()) {
      // `||` merges the top level, and new values win: {"a":1,"b":2} with {"b":3} becomes
      // {"a":1,"b":3}. `userData` limited what was sent; this condition limits the merged result
      // to 8192 bytes, since many small updates could outgrow it. A result that is too large
      // updates no row, and the throw below takes back a password change from the same request.
      const PgResult merged = db.exec(
          QStringLiteral("update auth.users set raw_user_meta_data = coalesce(raw_user_meta_data, '{}') || $2::jsonb, "
                         "updated_at = now() where id = $1::uuid "
                         "and octet_length((coalesce(raw_user_meta_data, '{}') || $2::jsonb)::text) <= $3::int "
                         "returning 1"),
          {userId.toUtf8(), QJsonDocument(data).toJson(QJsonDocument::Compact), QByteArray::number(kMaxUserDataBytes)});
      if (merged.rows() == 0)
        throw authError(request, 422, QStringLiteral("validation_failed"), QStringLiteral("User data is too large."));
    }
  });
  // Read again after the transaction, so the answer shows the merged data.
  return ok(sessions(db).user(userId));
}

HttpResponse AuthEndpoint::logout(const HttpRequest& request, PgConnection& db) {
  const QJsonObject claims = signedInClaims(request, db);
  // A missing or empty scope means "global", which signs the user out everywhere, including the
  // session that made the call.
  const QString scope = request.queryValue(QStringLiteral("scope")).isEmpty()
                            ? QStringLiteral("global")
                            : request.queryValue(QStringLiteral("scope"));
  const QString userId = claims.value(QStringLiteral("sub")).toString();
  const QString sessionId = claims.value(QStringLiteral("session_id")).toString();
  if (scope == QLatin1String("global"))
    sessions(db).endAllSessions(userId);
  else if (scope == QLatin1String("local"))
    sessions(db).endSession(sessionId);
  else if (scope == QLatin1String("others"))
    sessions(db).endAllSessions(userId, sessionId);
  else
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("Parameter \"scope\" must be one of global, local, others"));
  return HttpResponse::empty(204);
}
