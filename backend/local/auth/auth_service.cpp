/*
 * Serves the auth endpoints: handle() checks the project key and passes the request to one handler
 * per endpoint, which works on the auth tables through the shared connection. Sign-up and recovery
 * keep only the digest of a mailed token and hand the token itself to the outbox. Opening the link
 * comes back through verify(), which redirects with a session in the fragment or, for tokens
 * starting with pkce_, with a one-time code that the client trades at the token endpoint. User
 * objects and sessions come from m_sessions, and refusals leave the handlers as thrown HttpError
 * values.
 */
#include "auth/auth_service.h"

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

constexpr int kMinPasswordLength = 6;

// Shape 1 when the client names the API version, shape 2 otherwise, as the hosted service answers.
HttpError authError(const HttpRequest& request, int status, const QString& code, const QString& message,
                    const QJsonObject& extra = {}) {
  // Starts from extra, so the keys inserted below win over keys of the same name in it; the weak
  // password error adds its reasons this way.
  QJsonObject body = extra;
  if (!request.header("x-supabase-api-version").isEmpty()) {
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("message"), message);
  } else {
    // In this shape code is the numeric status and the string moves to error_code: a bad body
    // gives code 400 with error_code bad_json, where the other shape gives code bad_json.
    body.insert(QStringLiteral("code"), status);
    body.insert(QStringLiteral("error_code"), code);
    body.insert(QStringLiteral("msg"), message);
  }
  HttpResponse r = HttpResponse::json(status, QJsonDocument(body));
  if (!request.header("x-supabase-api-version").isEmpty())
    r.headers.append({QByteArrayLiteral("X-Supabase-Api-Version"), request.header("x-supabase-api-version")});
  // The error is returned rather than thrown, so that each call site writes the throw itself and
  // visibly ends there.
  return HttpError{r};
}

QJsonObject bodyObject(const HttpRequest& request) {
  const QJsonDocument doc = QJsonDocument::fromJson(request.body);
  // Malformed JSON and an empty body both parse to a null document, so this one test refuses them
  // together with top-level arrays.
  if (!doc.isObject())
    throw authError(request, 400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON"));
  return doc.object();
}

QString normalisedEmail(const HttpRequest& request, const QJsonObject& body) {
  const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
  // Asks only for exactly one @ with something on both sides and no white space: a@b passes, a@b@c
  // and @b do not.
  static const QRegularExpression format(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
  if (!format.match(email).hasMatch())
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("Unable to validate email address: invalid format"));
  return email;
}

void checkPasswordStrength(const HttpRequest& request, const QString& password) {
  // size() counts UTF-16 units, so five letters fail and six pass, while a character outside the
  // basic plane counts as two.
  if (password.size() < kMinPasswordLength)
    throw authError(request, 422, QStringLiteral("weak_password"),
                    QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength),
                    QJsonObject{{QStringLiteral("weak_password"),
                                 QJsonObject{{QStringLiteral("reasons"), QJsonArray{QStringLiteral("length")}}}}});
}

HttpResponse ok(const QJsonObject& body) {
  return HttpResponse::json(200, QJsonDocument(body));
}

}  // namespace

// The connection, keys and configuration are kept by reference and must outlive the service.
// m_sessions gets the same connection, so its statements take part in a transaction opened here
// through m_db.
AuthService::AuthService(PgConnection& db, const ProjectKeys& keys, const ServerConfig& config)
    : m_db(db), m_keys(keys), m_config(config), m_sessions(db, keys, config), m_outbox(config.outboxPath()) {}

HttpResponse AuthService::handle(const HttpRequest& request) {
  // The prefix is cut off by length without being compared, so the caller must send only /auth/v1
  // paths here; /auth/v1/token becomes /token.
  const QString endpoint = request.path.mid(QStringLiteral("/auth/v1").size());
  const QString& method = request.method;
  // Answered for any method and ahead of the key check, so a health probe needs no key.
  if (endpoint == QLatin1String("/health"))
    return ok(QJsonObject{{QStringLiteral("name"), QStringLiteral("GoTrue")},
                          {QStringLiteral("version"), QStringLiteral("local")},
                          {QStringLiteral("description"), QStringLiteral("local auth service")}});
  // Mail links are opened in a browser, which sends no project key.
  if (endpoint == QLatin1String("/verify") && method == QLatin1String("GET")) return verify(request);
  const QByteArray apiKey = request.header("apikey");
  if (apiKey.isEmpty())
    throw HttpError{HttpResponse::json(
        401, QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("No API key found in request")}}))};
  // Either project key opens the endpoints below and neither changes what they do; who the user is
  // comes later from the bearer token, in signedInClaims().
  if (apiKey != m_keys.anonKey && apiKey != m_keys.serviceRoleKey)
    throw HttpError{HttpResponse::json(
        401, QJsonDocument(QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid API key")}}))};

  if (endpoint == QLatin1String("/signup") && method == QLatin1String("POST")) return signUp(request);
  if (endpoint == QLatin1String("/token") && method == QLatin1String("POST")) return token(request);
  if (endpoint == QLatin1String("/recover") && method == QLatin1String("POST")) return recover(request);
  if (endpoint == QLatin1String("/user") && method == QLatin1String("GET")) return getUser(request);
  if (endpoint == QLatin1String("/user") && method == QLatin1String("PUT")) return updateUser(request);
  if (endpoint == QLatin1String("/logout") && method == QLatin1String("POST")) return logout(request);
  // A known path with another method also ends here, so GET /signup gives 404 rather than 405.
  throw authError(request, 404, QStringLiteral("not_found"), QStringLiteral("Not Found"));
}

QString AuthService::allowedRedirect(const QString& requested) const {
  // Callers pass the raw query value, which is empty when the client named no target.
  if (requested.isEmpty()) return m_config.siteUrl();
  // The slash is part of the comparison, so a longer host name that merely begins with the site
  // URL does not match here; the bare site URL then needs its own test.
  if (requested.startsWith(m_config.siteUrl() + QLatin1Char('/')) || requested == m_config.siteUrl()) return requested;
  for (const QString& prefix : m_config.redirectUrls) {
    if (requested.startsWith(prefix)) return requested;
  }
  // A target that is not allowed is replaced without an error, so the request still succeeds and
  // the user lands on the site itself.
  return m_config.siteUrl();
}

// The link carries the token in clear, while the database holds its digest. The type must be one
// that verifyLink() knows, since it decides which token column is searched.
QString AuthService::mailLink(const QString& token, const QString& type, const QString& redirect) const {
  QUrl url(m_config.siteUrl() + QStringLiteral("/auth/v1/verify"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("token"), token);
  query.addQueryItem(QStringLiteral("type"), type);
  // The redirect is encoded before it goes into the query because it may have a query of its own:
  // an & inside it becomes %26 and does not end the redirect_to item.
  query.addQueryItem(QStringLiteral("redirect_to"), QString::fromUtf8(QUrl::toPercentEncoding(redirect)));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// The method is stored as authentication_method and has to be signup or recovery, the two values
// verifyLink() searches for.
QString AuthService::startCodeFlow(const HttpRequest& request, const QJsonObject& body, const QString& userId,
                                   const QString& method) {
  const QString challenge = body.value(QStringLiteral("code_challenge")).toString();
  // Without a challenge the mailed token gets no prefix, and its link later ends in a session
  // instead of a code.
  if (challenge.isEmpty()) return {};
  // Lower-casing lets clients send S256, and exchangeCode() relies on the stored value being lower
  // case. A challenge sent without a method is refused below.
  const QString challengeMethod = body.value(QStringLiteral("code_challenge_method")).toString().toLower();
  if (challengeMethod != QLatin1String("s256") && challengeMethod != QLatin1String("plain"))
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("code challenge method not supported"));
  // The row starts without an auth_code; verifyLink() fills it in when the mail link is opened,
  // and exchangeCode() deletes the row.
  m_db.exec(QStringLiteral("insert into auth.flow_state (user_id, code_challenge_method, code_challenge, "
                           "authentication_method) values ($1::uuid, $2, $3, $4)"),
            {userId.toUtf8(), challengeMethod.toUtf8(), challenge.toUtf8(), method.toUtf8()});
  return QStringLiteral("pkce_");
}

// What happens depends on the address and on confirmSignups. A new address gets a user row, then
// either a mail or a session at once; a known one gets an error, a repeated mail or a plain
// answer. The body, address and password are checked before the first query.
HttpResponse AuthService::signUp(const HttpRequest& request) {
  const QJsonObject body = bodyObject(request);
  const QString email = normalisedEmail(request, body);
  const QString password = body.value(QStringLiteral("password")).toString();
  checkPasswordStrength(request, password);
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const QJsonObject data = body.value(QStringLiteral("data")).toObject();

  const PgResult existing = m_db.exec(
      QStringLiteral(
          "select id::text, email_confirmed_at is not null from auth.users where email = $1 and deleted_at is null"),
      {email.toUtf8()});
  if (existing.rows() > 0) {
    // With confirmation off a new user would get a session straight away, so there is no neutral
    // answer to give and the conflict is reported openly.
    if (!m_config.confirmSignups)
      throw authError(request, 422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (existing.text(0, 1) == QLatin1String("t")) {
      // Confirmed already: answer like a new sign-up so the address's existence does not leak.
      QJsonObject fake = m_sessions.user(existing.text(0, 0));
      fake.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
      fake.insert(QStringLiteral("identities"), QJsonArray());
      return ok(fake);
    }
    // The address is known but unconfirmed, so the mail is sent again. The new digest overwrites
    // the old one, which makes earlier links useless, and the password and data of this request
    // are not stored.
    const QString token =
        startCodeFlow(request, body, existing.text(0, 0), QStringLiteral("signup")) + AuthSessions::randomToken();
    m_db.exec(QStringLiteral(
                  "update auth.users set confirmation_token = $2, confirmation_sent_at = now() where id = $1::uuid"),
              {existing.text(0, 0).toUtf8(), AuthSessions::digest(token).toUtf8()});
    m_outbox.send(QStringLiteral("signup"), email, mailLink(token, QStringLiteral("signup"), redirect));
    return ok(m_sessions.user(existing.text(0, 0)));
  }

  QString token;
  QString userId;
  // The user row, its identity and the confirmation digest belong together, so they are written in
  // one transaction. token and userId live outside the callback because the mail and the answer
  // need them afterwards.
  m_db.inTransaction([&] {
    // $3 arrives as the text true or false. With confirmation on, email_confirmed_at stays null
    // and confirmation_sent_at is set; with it off, the reverse. The confirmation token starts as
    // '', which verifyLink() refuses to match. The password is hashed by the database, with a new
    // salt for each user.
    const PgResult created =
        m_db.exec(QStringLiteral(R"(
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
    // For the email provider the user's own id doubles as provider_id and sub. It is passed twice
    // because it is needed both as text and as uuid.
    m_db.exec(
        QStringLiteral("insert into auth.identities (provider_id, user_id, identity_data, provider) "
                       "values ($1::text, $2::uuid, jsonb_build_object('sub', $1::text, 'email', $3::text), 'email')"),
        {userId.toUtf8(), userId.toUtf8(), email.toUtf8()});
    if (m_config.confirmSignups) {
      // The flow row needs the user id, which the database generates, so the token can only be
      // made after the insert.
      token = startCodeFlow(request, body, userId, QStringLiteral("signup")) + AuthSessions::randomToken();
      m_db.exec(QStringLiteral("update auth.users set confirmation_token = $2 where id = $1::uuid"),
                {userId.toUtf8(), AuthSessions::digest(token).toUtf8()});
    }
  });
  // The mail goes out after the transaction has ended, so no link is sent for a user whose rows
  // were not written.
  if (m_config.confirmSignups) {
    m_outbox.send(QStringLiteral("signup"), email, mailLink(token, QStringLiteral("signup"), redirect));
    return ok(m_sessions.user(userId));
  }
  // The empty session id makes issue() open a new session.
  return ok(m_sessions.issue(userId, {}, QStringLiteral("password")));
}

HttpResponse AuthService::token(const HttpRequest& request) {
  const QString grant = request.queryValue(QStringLiteral("grant_type"));
  // The body is parsed before the grant is looked at, so a malformed body gives bad_json even when
  // the grant is unknown.
  const QJsonObject body = bodyObject(request);
  if (grant == QLatin1String("password")) {
    // The format is not checked here: a malformed address simply finds no row and gets the same
    // invalid_credentials answer as a wrong password.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    // crypt() takes its salt and cost from the stored hash, so hashing the given password with it
    // reproduces that hash only when the password is right. The coalesce makes a user without a
    // ban date count as not banned.
    const PgResult r =
        m_db.exec(QStringLiteral("select id::text, encrypted_password = extensions.crypt($2, encrypted_password), "
                                 "email_confirmed_at is not null, coalesce(banned_until > now(), false) "
                                 "from auth.users where email = $1 and deleted_at is null"),
                  {email.toUtf8(), password.toUtf8()});
    // A wrong password and an unknown address get the same answer; confirmation is checked only after.
    if (r.rows() == 0 || r.text(0, 1) != QLatin1String("t") || r.text(0, 3) == QLatin1String("t"))
      throw authError(request, 400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    if (r.text(0, 2) != QLatin1String("t"))
      throw authError(request, 400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    // Done before issue(), which reads the user again, so that the returned user already shows
    // this sign-in.
    m_db.exec(QStringLiteral("update auth.users set last_sign_in_at = now() where id = $1::uuid"), {r.bytes(0, 0)});
    return ok(m_sessions.issue(r.text(0, 0), {}, QStringLiteral("password")));
  }
  if (grant == QLatin1String("refresh_token")) {
    QJsonObject session;
    // Rotation is one step: the old token is spent only together with the new one being issued.
    auto outcome = AuthSessions::RefreshOutcome::NotFound;
    m_db.inTransaction(
        [&] { outcome = m_sessions.refresh(body.value(QStringLiteral("refresh_token")).toString(), session); });
    // Errors are thrown only now, outside the transaction. On AlreadyUsed, refresh() has just
    // revoked the whole session, and an exception thrown inside the callback would put that write
    // at risk.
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
  if (grant == QLatin1String("pkce")) return exchangeCode(request, body);
  throw authError(request, 400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

HttpResponse AuthService::exchangeCode(const HttpRequest& request, const QJsonObject& body) {
  // Looking the code up also deletes it, so each code gets one attempt: an expired code or a wrong
  // verifier uses it up as well, because no transaction here would bring the row back.
  const PgResult r = m_db.exec(
      QStringLiteral("delete from auth.flow_state where auth_code = $1 returning user_id::text, code_challenge_method, "
                     "code_challenge, auth_code_issued_at > now() - interval '5 minutes'"),
      {body.value(QStringLiteral("auth_code")).toString().toUtf8()});
  if (r.rows() == 0 || body.value(QStringLiteral("auth_code")).toString().isEmpty())
    throw authError(request, 404, QStringLiteral("flow_state_not_found"),
                    QStringLiteral("invalid flow state, no valid flow state found"));
  // The five minutes run from the opening of the mail link, not from the first request: a code
  // issued at 12:00 works at 12:04 and is refused from 12:05 on.
  if (r.text(0, 3) != QLatin1String("t"))
    throw authError(request, 400, QStringLiteral("flow_state_expired"),
                    QStringLiteral("invalid flow state, flow state has expired"));
  const QByteArray verifier = body.value(QStringLiteral("code_verifier")).toString().toUtf8();
  // For s256 the challenge is the unpadded base64url form of the SHA-256 hash, 43 characters for
  // its 32 bytes. With padding left on, the comparison would always fail. For plain the verifier
  // itself is the challenge.
  const QByteArray expected = r.text(0, 1) == QLatin1String("s256")
                                  ? QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
                                  : verifier;
  // The stored challenge is read as bytes to compare with the QByteArray above; a missing
  // code_verifier is refused whatever the method.
  if (verifier.isEmpty() || expected != r.bytes(0, 2))
    throw authError(request, 403, QStringLiteral("bad_code_verifier"),
                    QStringLiteral("code challenge does not match previously saved code verifier"));
  return ok(m_sessions.issue(r.text(0, 0), {}, QStringLiteral("otp")));
}

HttpResponse AuthService::recover(const HttpRequest& request) {
  const QJsonObject body = bodyObject(request);
  const QString email = normalisedEmail(request, body);
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const PgResult r = m_db.exec(
      QStringLiteral("select id::text from auth.users where email = $1 and deleted_at is null"), {email.toUtf8()});
  // Unknown addresses get the same empty answer, so the endpoint does not tell who has an account.
  if (r.rows() == 0) return ok({});
  const QString userId = r.text(0, 0);
  const QString token = startCodeFlow(request, body, userId, QStringLiteral("recovery")) + AuthSessions::randomToken();
  // The new digest replaces any earlier one, so only the latest recovery mail works, and
  // recovery_sent_at starts the hour that verifyLink() allows.
  m_db.exec(QStringLiteral("update auth.users set recovery_token = $2, recovery_sent_at = now() where id = $1::uuid"),
            {userId.toUtf8(), AuthSessions::digest(token).toUtf8()});
  m_outbox.send(QStringLiteral("recovery"), email, mailLink(token, QStringLiteral("recovery"), redirect));
  return ok({});
}

HttpResponse AuthService::verify(const HttpRequest& request) {
  // The link is spent only together with the session or code it gives.
  HttpResponse response;
  m_db.inTransaction([&] { response = verifyLink(request); });
  return response;
}

// Finds and spends the token in one update, then builds the redirect. A bad link does not throw,
// because a browser is waiting: it is redirected with an error instead. Must run in the
// transaction that verify() opens.
HttpResponse AuthService::verifyLink(const HttpRequest& request) {
  const QString type = request.queryValue(QStringLiteral("type"));
  const QString redirect = allowedRedirect(request.queryValue(QStringLiteral("redirect_to")));
  const QString token = request.queryValue(QStringLiteral("token"));
  // The prefix is part of the digested text, so adding or removing it in the link changes the
  // digest and the lookup fails.
  const bool codeFlow = token.startsWith(QLatin1String("pkce_"));
  const QByteArray hashed = AuthSessions::digest(token).toUtf8();
  QString userId;
  if (type == QLatin1String("recovery")) {
    // The same statement matches and clears the token, so a second opening finds nothing. Having
    // received the mail also proves the address, hence the confirmation here; coalesce keeps an
    // earlier confirmation date.
    const PgResult r = m_db.exec(
        QStringLiteral(
            "update auth.users set recovery_token = '', email_confirmed_at = coalesce(email_confirmed_at, now()), "
            "last_sign_in_at = now() where recovery_token = $1 and recovery_token <> '' "
            "and recovery_sent_at > now() - interval '1 hour' and deleted_at is null returning id::text"),
        {hashed});
    if (r.rows() > 0) userId = r.text(0, 0);
  } else if (type == QLatin1String("signup") || type == QLatin1String("email")) {
    // Works like the recovery branch on the confirmation columns, but allows a day. The || merge
    // sets email_verified over any value the client stored under that key. Any other type leaves
    // userId empty and ends in the error redirect.
    const PgResult r = m_db.exec(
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
    // Takes the newest flow of this user and kind that has no code yet: after two recovery
    // requests with challenges, the second row gets it. A link of type email maps to signup, the
    // name signUp() stored.
    const PgResult flow = m_db.exec(
        QStringLiteral(
            "update auth.flow_state set auth_code = $3, auth_code_issued_at = now(), updated_at = now() "
            "where id = (select id from auth.flow_state where user_id = $1::uuid and authentication_method = $2 "
            "and auth_code is null order by created_at desc limit 1) returning id"),
        {userId.toUtf8(),
         type == QLatin1String("recovery") ? QByteArrayLiteral("recovery") : QByteArrayLiteral("signup"),
         code.toUtf8()});
    // With no waiting flow there is nothing to exchange the code against, so the error redirect
    // below is used.
    if (flow.rows() == 0) userId.clear();
  }
  QString location = redirect;
  if (userId.isEmpty()) {
    const QString error = QStringLiteral(
        "error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired");
    // A code-flow client gets the error in the query as well as in the fragment. The query part
    // must come first, since everything after # belongs to the fragment. The text is already
    // encoded, with + for spaces.
    if (codeFlow) location += (redirect.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + error;
    location += QLatin1Char('#') + error;
  } else if (codeFlow) {
    location +=
        (redirect.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("code=") + code;
  } else {
    // The session travels in the fragment, which browsers do not send to the server in the request
    // for the page.
    const QJsonObject session = m_sessions.issue(userId, {}, QStringLiteral("otp"));
    QUrlQuery q;
    // The user object is left out of the redirect. Numbers go through qint64 so they print as
    // whole digits: 1700003600 formatted as a double would come out as 1.7e+09.
    for (const char* key : {"access_token", "expires_at", "expires_in", "refresh_token", "token_type"}) {
      const QJsonValue v = session.value(QLatin1String(key));
      q.addQueryItem(QLatin1String(key), v.isString() ? v.toString() : QString::number(qint64(v.toDouble())));
    }
    q.addQueryItem(QStringLiteral("type"), type);
    location += QLatin1Char('#') + q.toString(QUrl::FullyEncoded);
  }
  // 303 tells the browser to fetch the target with GET.
  HttpResponse response = HttpResponse::empty(303);
  response.headers.append({QByteArrayLiteral("Location"), location.toUtf8()});
  return response;
}

// Takes the signed-in user from the bearer token alone, without a query, so callers that need the
// account to exist must look it up themselves. On return the claims are verified and sub is not
// empty.
QJsonObject AuthService::signedInClaims(const HttpRequest& request) {
  const jwt::Verification v =
      jwt::verify(bearerToken(request), m_keys.jwtSecret, QDateTime::currentSecsSinceEpoch(), 0);
  if (!v.valid) {
    const QString reason = v.expired ? QStringLiteral("token is expired") : v.error;
    throw authError(request, 403, QStringLiteral("bad_jwt"),
                    QStringLiteral("invalid JWT: unable to parse or verify signature, %1").arg(reason));
  }
  // A correctly signed token may still lack a subject, and the callers use sub as a user id in
  // SQL.
  if (v.claims.value(QStringLiteral("sub")).toString().isEmpty())
    throw authError(request, 403, QStringLiteral("bad_jwt"), QStringLiteral("invalid JWT: the token has no subject"));
  return v.claims;
}

HttpResponse AuthService::getUser(const HttpRequest& request) {
  const QJsonObject claims = signedInClaims(request);
  // Read from the database rather than from the claims, so the answer shows current data and a
  // deleted user is refused even while the token is still valid.
  const QJsonObject user = m_sessions.user(claims.value(QStringLiteral("sub")).toString());
  if (user.isEmpty())
    throw authError(request, 403, QStringLiteral("user_not_found"),
                    QStringLiteral("User from sub claim in JWT does not exist"));
  return ok(user);
}

HttpResponse AuthService::updateUser(const HttpRequest& request) {
  const QJsonObject claims = signedInClaims(request);
  const QString userId = claims.value(QStringLiteral("sub")).toString();
  // Checked first because the password comparison below reads row 0 without testing that there is
  // one.
  if (m_sessions.user(userId).isEmpty())
    throw authError(request, 403, QStringLiteral("user_not_found"),
                    QStringLiteral("User from sub claim in JWT does not exist"));
  const QJsonObject body = bodyObject(request);
  // The mere presence of email refuses the whole request before anything is written, even when the
  // address is unchanged or a password comes with it.
  if (body.contains(QStringLiteral("email")))
    throw authError(request, 422, QStringLiteral("email_change_not_supported"),
                    QStringLiteral("Changing the e-mail address is not supported by this server"));
  // A password of null or a number reads as an empty string and fails the strength check instead
  // of being ignored.
  if (body.contains(QStringLiteral("password"))) {
    const QString password = body.value(QStringLiteral("password")).toString();
    checkPasswordStrength(request, password);
    const PgResult same =
        m_db.exec(QStringLiteral("select encrypted_password = extensions.crypt($2, encrypted_password) "
                                 "from auth.users where id = $1::uuid"),
                  {userId.toUtf8(), password.toUtf8()});
    if (same.text(0, 0) == QLatin1String("t"))
      throw authError(request, 422, QStringLiteral("same_password"),
                      QStringLiteral("New password should be different from the old password."));
    m_db.exec(QStringLiteral(
                  "update auth.users set encrypted_password = extensions.crypt($2, extensions.gen_salt('bf', 10)), "
                  "updated_at = now() where id = $1::uuid"),
              {userId.toUtf8(), password.toUtf8()});
    // A new password signs out the user's other sessions and keeps the one that made the change.
    // If the token has no session_id, nothing is excepted and all sessions end.
    m_sessions.endAllSessions(userId, claims.value(QStringLiteral("session_id")).toString());
  }
  // Merges at the top level only: stored {"a":1,"b":2} with data {"b":3} gives {"a":1,"b":3}.
  // Nested objects are replaced whole, and a key sent as null stays with a null value.
  if (body.value(QStringLiteral("data")).isObject()) {
    m_db.exec(
        QStringLiteral("update auth.users set raw_user_meta_data = coalesce(raw_user_meta_data, '{}') || $2::jsonb, "
                       "updated_at = now() where id = $1::uuid"),
        {userId.toUtf8(), QJsonDocument(body.value(QStringLiteral("data")).toObject()).toJson(QJsonDocument::Compact)});
  }
  return ok(m_sessions.user(userId));
}

HttpResponse AuthService::logout(const HttpRequest& request) {
  const QJsonObject claims = signedInClaims(request);
  // A missing scope means global, so a plain sign-out ends the user's sessions everywhere.
  const QString scope = request.queryValue(QStringLiteral("scope")).isEmpty()
                            ? QStringLiteral("global")
                            : request.queryValue(QStringLiteral("scope"));
  const QString userId = claims.value(QStringLiteral("sub")).toString();
  const QString sessionId = claims.value(QStringLiteral("session_id")).toString();
  // The user id and session id both come from the verified token, so a caller can only end
  // sessions of its own account; others spares the calling session.
  if (scope == QLatin1String("global"))
    m_sessions.endAllSessions(userId);
  else if (scope == QLatin1String("local"))
    m_sessions.endSession(sessionId);
  else if (scope == QLatin1String("others"))
    m_sessions.endAllSessions(userId, sessionId);
  else
    throw authError(request, 400, QStringLiteral("validation_failed"),
                    QStringLiteral("Parameter \"scope\" must be one of global, local, others"));
  // Ending a session that is already gone deletes no row and still answers 204, so a repeated
  // sign-out succeeds.
  return HttpResponse::empty(204);
}
