/*
 * Runs sign-up, sign-in, token refresh, sign-out, mail links and server settings against a real
 * local backend over HTTP, and looks into its database where the answer alone does not prove the
 * effect. Small helpers build the requests and pick tokens, claims and error codes out of the
 * replies, so the tests read as sequences of client calls. Qt Test runs the slots in the order
 * they are declared, and they share one backend with its accounts and mails. Later tests sign in
 * to accounts that earlier ones made, so a test moved, or run alone, can fail for want of that
 * state.
 */
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

#include "local_backend_fixture.h"

// The auth endpoint as the application's client uses it.
class AuthEndpointTest : public QObject {
  Q_OBJECT

 private:
  // Shared by the whole class, so accounts and passwords carry over. The first account starts with
  // "secret-pass", gets "better-pass" in currentUserAndItsUpdates and "recovered-pass" in
  // recoveryLinkSignsInOnce; a new test that signs in to it must use the password valid at its
  // place in the order.
  LocalBackendFixture m_backend;

  // Compact output keeps the body to a single line without padding.
  static QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
  // An empty `body` is sent as "{}", even with GET, so the server gets valid JSON whenever a test
  // has nothing to say. `path` may carry its own query string.
  HttpReply auth(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                 const QByteArray& bearer = {}, const HeaderList& headers = {}) {
    return m_backend.request(method, QStringLiteral("/auth/v1/") + path, body.isEmpty() ? QByteArray("{}") : json(body),
                             bearer, headers);
  }
  // Returns the raw reply rather than a session, so the same helper serves sign-ins that must
  // succeed and those that must be refused.
  HttpReply password(const QString& email, const QString& secret, const HeaderList& headers = {}) {
    return auth("POST", QStringLiteral("token?grant_type=password"),
                QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), secret}}, {}, headers);
  }
  // Sends no bearer token: the refresh token in the body is what identifies the session.
  HttpReply refresh(const QString& token) {
    return auth("POST", QStringLiteral("token?grant_type=refresh_token"),
                QJsonObject{{QStringLiteral("refresh_token"), token}});
  }
  // Decodes the middle part of the header.payload.signature form and does not check the signature.
  // A string without dots has no second part and gives an empty object, so comparisons with
  // expected claims fail instead of crashing.
  static QJsonObject claimsOf(const QByteArray& token) {
    return QJsonDocument::fromJson(QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding))
        .object();
  }
  // Gives an empty string when the reply has no such field, as with a success or the newer body
  // shape.
  static QString errorCode(const HttpReply& r) { return r.object()[QStringLiteral("error_code")].toString(); }
  // Opens the newest mailed link of `type` like a browser would, without following the redirect.
  QUrl openMailLink(const QString& type) {
    // Each match overwrites the one before, so the last in the outbox wins; this counts on the
    // outbox listing mails in the order they were sent.
    QString link;
    for (const QJsonObject& mail : m_backend.outbox()) {
      if (mail[QStringLiteral("type")].toString() == type) link = mail[QStringLiteral("link")].toString();
    }
    // With no matching mail the caller gets an empty URL, and its checks on host, scheme or
    // parameters fail there.
    if (link.isEmpty()) return {};
    // Cuts the server's own address off the front, since request() takes a path. The link must
    // therefore begin with exactly m_backend.url().
    const QString path = link.mid(m_backend.url().size());
    const HttpReply r =
        m_backend.request("GET", path, {}, {}, {{"apikey", QByteArray()}, {"Authorization", QByteArray()}});
    // A used link is answered with a redirect too, its error in the address, so only other
    // statuses end up as an empty URL.
    if (r.status != 303) return {};
    return QUrl(QString::fromUtf8(r.header("location")));
  }

 private slots:
  // When this fails, Qt Test skips the test functions, so none of them has to check that the
  // backend is up.
  void initTestCase() { QVERIFY2(m_backend.start(), qPrintable(m_backend.error())); }

  // Also creates the first account, which most later tests sign in to. The address goes in with
  // capitals and must come back in lower case; the SQL query below finds the row by the lower-case
  // form.
  void signUpGivesASessionWithTheStandardClaims() {
    const HttpReply r =
        auth("POST", QStringLiteral("signup"),
             QJsonObject{{QStringLiteral("email"), QStringLiteral("New@Shop.example")},
                         {QStringLiteral("password"), QStringLiteral("secret-pass")},
                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("phone"), QStringLiteral("2010")}}}});
    QCOMPARE(r.status, 200);
    const QJsonObject session = r.object();
    QCOMPARE(session[QStringLiteral("token_type")].toString(), QStringLiteral("bearer"));
    QCOMPARE(session[QStringLiteral("expires_in")].toInt(), 3600);
    const QJsonObject user = session[QStringLiteral("user")].toObject();
    QCOMPARE(user[QStringLiteral("email")].toString(), QStringLiteral("new@shop.example"));
    QCOMPARE(user[QStringLiteral("user_metadata")].toObject()[QStringLiteral("phone")].toString(),
             QStringLiteral("2010"));
    // Sign-ups are confirmed at once under the default settings. A missing time would read as an
    // empty string and fail here too; the Z marks UTC.
    QVERIFY(user[QStringLiteral("email_confirmed_at")].toString().endsWith(QLatin1Char('Z')));
    const QJsonObject claims = claimsOf(session[QStringLiteral("access_token")].toString().toUtf8());
    QCOMPARE(claims[QStringLiteral("sub")].toString(), user[QStringLiteral("id")].toString());
    QCOMPARE(claims[QStringLiteral("role")].toString(), QStringLiteral("authenticated"));
    QCOMPARE(claims[QStringLiteral("aud")].toString(), QStringLiteral("authenticated"));
    // Compares the token's own two times with each other, so the clock of the test does not
    // matter.
    QCOMPARE(claims[QStringLiteral("exp")].toInteger() - claims[QStringLiteral("iat")].toInteger(), 3600);
    // JSON numbers are doubles; seconds since 1970 are far below 2^53, so the conversion to qint64
    // loses nothing.
    QCOMPARE(qint64(session[QStringLiteral("expires_at")].toDouble()), claims[QStringLiteral("exp")].toInteger());
    // The password is kept only as a bcrypt hash.
    const QString stored =
        m_backend.sql(QStringLiteral("select encrypted_password from auth.users where email = 'new@shop.example'"));
    // The prefix names the bcrypt variant, 2a, and the cost, 10, which means 2^10 rounds of key
    // setup.
    QVERIFY2(stored.startsWith(QLatin1String("$2a$10$")), qPrintable(stored));
    QVERIFY(!stored.contains(QLatin1String("secret-pass")));
  }

  // Each row gives an address and a password with the status, code and message expected for them.
  // The expected texts are compared exactly, so a reworded server message needs its row changed
  // too.
  void signUpRefusals_data() {
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Relies on the account made by signUpGivesASessionWithTheStandardClaims.
    QTest::newRow("registered") << "new@shop.example"
                                << "another-pass" << 422 << "user_already_exists"
                                << "User already registered";
    // Five characters, one below the minimum.
    QTest::newRow("short password") << "short@shop.example"
                                    << "12345" << 422 << "weak_password"
                                    << "Password should be at least 6 characters.";
    QTest::newRow("no address") << "shop.example"
                                << "secret-pass" << 400 << "validation_failed"
                                << "Unable to validate email address: invalid format";
    // The NUL is added as a QChar because a plain C string would end at it and the row would test
    // a shorter address.
    QTest::newRow("address with a NUL byte") << QStringLiteral("nul") + QChar(0) + QStringLiteral("@shop.example")
                                             << "secret-pass" << 400 << "validation_failed"
                                             << "Unable to validate email address: invalid format";
    QTest::newRow("address with markup") << "<b>owner</b>@shop.example"
                                         << "secret-pass" << 400 << "validation_failed"
                                         << "Unable to validate email address: invalid format";
    QTest::newRow("markup after the host") << "owner@shop.example<script>"
                                           << "secret-pass" << 400 << "validation_failed"
                                           << "Unable to validate email address: invalid format";
    // 287 letters and the 13 characters of "@shop.example" make 300.
    QTest::newRow("address of 300 characters") << QString(287, QLatin1Char('a')) + QStringLiteral("@shop.example")
                                               << "secret-pass" << 400 << "validation_failed"
                                               << "Unable to validate email address: invalid format";
    // A NUL used to end the password at "abc", which then signed in.
    QTest::newRow("password with a NUL byte")
        << "nul-pass@shop.example" << QStringLiteral("abc") + QChar(0) + QStringLiteral("defghij") << 400
        << "validation_failed"
        << "invalid byte sequence for encoding \"UTF8\": 0x00";
    // One byte past the 72 that bcrypt reads.
    QTest::newRow("password of 73 bytes")
        << "long-pass@shop.example" << QString(73, QLatin1Char('p')) << 422 << "validation_failed"
        << "Password cannot be longer than 72 characters.";
    // U+0628 takes two bytes in UTF-8, so 37 letters make 74 bytes. The row shows that the limit
    // counts bytes, although the message speaks of characters.
    QTest::newRow("password of 37 two-byte letters")
        << "arabic-pass@shop.example" << QString(37, QChar(0x0628)) << 422 << "validation_failed"
        << "Password cannot be longer than 72 characters.";
  }

  void signUpRefusals() {
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // Counted before and after the request, so a refusal that still left a row behind is caught.
    const QString accounts = m_backend.sql(QStringLiteral("select count(*) from auth.users"));
    const HttpReply r = auth("POST", QStringLiteral("signup"),
                             QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    QCOMPARE(r.status, status);
    QCOMPARE(errorCode(r), code);
    QCOMPARE(r.object()[QStringLiteral("msg")].toString(), message);
    // In this older body shape "code" repeats the HTTP status as a number and "error_code" holds
    // the name; in the newer shape, tested in passwordGrant, "code" holds the name.
    QCOMPARE(r.object()[QStringLiteral("code")].toInt(), status);
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from auth.users")), accounts);
  }

  void passwordGrant() {
    // The capitals check that sign-in ignores the case of the address, as sign-up does.
    QCOMPARE(password(QStringLiteral("NEW@shop.example"), QStringLiteral("secret-pass")).status, 200);
    const HttpReply wrong = password(QStringLiteral("new@shop.example"), QStringLiteral("wrong-pass"));
    const HttpReply unknown = password(QStringLiteral("nobody@shop.example"), QStringLiteral("secret-pass"));
    QCOMPARE(wrong.status, 400);
    // The bodies are compared as raw bytes, so no difference in wording or fields can tell an
    // unknown address from a wrong password.
    QCOMPARE(wrong.body, unknown.body);
    QCOMPARE(errorCode(wrong), QStringLiteral("invalid_credentials"));
    // With the API version header the newer body shape answers.
    const HttpReply versioned = password(QStringLiteral("new@shop.example"), QStringLiteral("wrong-pass"),
                                         {{"X-Supabase-Api-Version", "2024-01-01"}});
    // Comparing the whole object also proves that the older fields, "msg" and "error_code", are
    // gone.
    QCOMPARE(versioned.object(),
             (QJsonObject{{QStringLiteral("code"), QStringLiteral("invalid_credentials")},
                          {QStringLiteral("message"), QStringLiteral("Invalid login credentials")}}));

    // An unknown address costs the server the same hashing as a wrong password, so the time of the answer does not
    // tell who has an account either: measured as a client sees it, the median of ten answers over HTTP each, taken
    // in turns so that a busy moment of the machine weighs on both.
    QList<qint64> knownMs;
    // Both lists hold microseconds, whatever their names say: the loop divides nanoseconds by
    // 1000.
    QList<qint64> unknownMs;
    const std::pair<const char*, QList<qint64>*> turns[] = {{"new@shop.example", &knownMs},
                                                            {"nobody@shop.example", &unknownMs}};
    // With the two failures above, the first account reaches twelve here, and each must still be
    // answered with 400. The server turns to 429 once an address has failed too often, as
    // tst_hostile_clients.cpp shows, so more rounds could break this test.
    for (int i = 0; i < 10; ++i) {
      for (const auto& [email, times] : turns) {
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(password(QLatin1String(email), QStringLiteral("wrong-pass")).status, 400);
        times->append(clock.nsecsElapsed() / 1000);
      }
    }
    std::sort(knownMs.begin(), knownMs.end());
    std::sort(unknownMs.begin(), unknownMs.end());
    // Index 5 of ten sorted values is the upper of the two middle ones; taking the same index on
    // both sides keeps the comparison fair.
    const qint64 knownMedian = knownMs[5];
    const qint64 unknownMedian = unknownMs[5];
    // Neither median may reach twice the other. With a known median of 80000 us, the unknown one
    // must lie above 40000 and below 160000. An answer that skipped the hashing would fall far
    // below that band.
    QVERIFY2(unknownMedian * 2 > knownMedian && knownMedian * 2 > unknownMedian,
             qPrintable(QStringLiteral("medians: unknown %1 us, known %2 us").arg(unknownMedian).arg(knownMedian)));

    // Neither a NUL byte nor the hash's 72-byte reach cuts a password short into one that matches.
    QCOMPARE(
        password(QStringLiteral("new@shop.example"), QStringLiteral("secret-pass") + QChar(0) + QStringLiteral("x"))
            .status,
        400);
    // Exactly 72 bytes must be accepted and work. With "more" added the first 72 bytes are the
    // same, so bcrypt alone would call it a match; the server has to refuse it by length.
    const QString longest(72, QLatin1Char('k'));
    QCOMPARE(m_backend.signUp(QStringLiteral("longest@shop.example"), longest).accessToken.isEmpty(), false);
    QCOMPARE(password(QStringLiteral("longest@shop.example"), longest).status, 200);
    QCOMPARE(errorCode(password(QStringLiteral("longest@shop.example"), longest + QStringLiteral("more"))),
             QStringLiteral("invalid_credentials"));
  }

  // Follows one session through the life of its refresh tokens: exchanged, used again at once,
  // then used again too late.
  void refreshTokensRotate() {
    const auto account = m_backend.signIn(QStringLiteral("new@shop.example"));
    const HttpReply next = refresh(account.refreshToken);
    QCOMPARE(next.status, 200);
    const QString rotated = next.object()[QStringLiteral("refresh_token")].toString();
    QVERIFY(rotated != account.refreshToken);
    // The new access token names the same session, so a refresh continues it and does not open
    // another.
    QCOMPARE(claimsOf(next.object()[QStringLiteral("access_token")].toString().toUtf8())[QStringLiteral("session_id")],
             claimsOf(account.accessToken)[QStringLiteral("session_id")]);
    // A second use within the reuse window (a retried request) still gets a session.
    QCOMPARE(refresh(account.refreshToken).status, 200);
    // Later reuse of a rotated token ends the whole session.
    m_backend.sql(
        QStringLiteral("update auth.refresh_tokens set updated_at = now() - interval '1 minute' where revoked"));
    // The SQL above moves the revoked tokens' time back by a minute, which puts this use outside
    // the reuse window without making the test wait.
    const HttpReply reused = refresh(account.refreshToken);
    QCOMPARE(reused.status, 400);
    QCOMPARE(errorCode(reused), QStringLiteral("refresh_token_already_used"));
    // The newer token was not presented before, yet it fails as well, because the session it
    // belongs to has ended.
    QCOMPARE(refresh(rotated).status, 400);
    const HttpReply unknown = refresh(QStringLiteral("not-a-token"));
    QCOMPARE(errorCode(unknown), QStringLiteral("refresh_token_not_found"));
  }

  void currentUserAndItsUpdates() {
    // Two sessions of one account: `account` makes the changes and `other` shows what they do to
    // the rest.
    const auto account = m_backend.signIn(QStringLiteral("new@shop.example"));
    const auto other = m_backend.signIn(QStringLiteral("new@shop.example"));
    const HttpReply me = auth("GET", QStringLiteral("user"), {}, account.accessToken);
    QCOMPARE(me.status, 200);
    QCOMPARE(me.object()[QStringLiteral("id")].toString(), account.id);

    // Signed by the fixture with the real account's id, so the signature and the user hold and the
    // expiry, ten seconds ago, is what is wrong.
    const QByteArray expired =
        m_backend.signToken(QJsonObject{{QStringLiteral("sub"), account.id},
                                        {QStringLiteral("role"), QStringLiteral("authenticated")},
                                        {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() - 10}});
    const HttpReply late = auth("GET", QStringLiteral("user"), {}, expired);
    QCOMPARE(late.status, 403);
    QCOMPARE(errorCode(late), QStringLiteral("bad_jwt"));
    // Issued ten minutes in the future but valid for an hour from now, so expiry cannot be the
    // reason for the refusal.
    const QByteArray premature =
        m_backend.signToken(QJsonObject{{QStringLiteral("sub"), account.id},
                                        {QStringLiteral("role"), QStringLiteral("authenticated")},
                                        {QStringLiteral("iat"), QDateTime::currentSecsSinceEpoch() + 600},
                                        {QStringLiteral("exp"), QDateTime::currentSecsSinceEpoch() + 3600}});
    const HttpReply early =
        auth("PUT", QStringLiteral("user"),
             QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("x"), 1}}}}, premature);
    QCOMPARE(early.status, 403);
    QCOMPARE(errorCode(early), QStringLiteral("bad_jwt"));
    // "f" is how PostgreSQL prints false. The key is absent from the stored metadata, so the
    // refused PUT wrote nothing.
    QCOMPARE(m_backend.sql(
                 QStringLiteral("select raw_user_meta_data ? 'x' from auth.users where id = '%1'").arg(account.id)),
             QStringLiteral("f"));

    // Must run while "secret-pass" is still the current password; after the change below it would
    // count as a new one.
    const HttpReply same =
        auth("PUT", QStringLiteral("user"), QJsonObject{{QStringLiteral("password"), QStringLiteral("secret-pass")}},
             account.accessToken);
    QCOMPARE(same.status, 422);
    QCOMPARE(errorCode(same), QStringLiteral("same_password"));
    // Password and metadata travel in one request, and both must take effect.
    const HttpReply changed =
        auth("PUT", QStringLiteral("user"),
             QJsonObject{{QStringLiteral("password"), QStringLiteral("better-pass")},
                         {QStringLiteral("data"), QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Mona")}}}},
             account.accessToken);
    QCOMPARE(changed.status, 200);
    QCOMPARE(changed.object()[QStringLiteral("user_metadata")].toObject()[QStringLiteral("full_name")].toString(),
             QStringLiteral("Mona"));
    // The password change ends the other sessions but not this one.
    QCOMPARE(refresh(other.refreshToken).status, 400);
    QCOMPARE(refresh(account.refreshToken).status, 200);
    QCOMPARE(password(QStringLiteral("new@shop.example"), QStringLiteral("better-pass")).status, 200);

    // From here on the password has to be given explicitly, since it is no longer the one the
    // account was made with.
    const auto signedIn = m_backend.signIn(QStringLiteral("new@shop.example"), QStringLiteral("better-pass"));
    // An unknown scope is refused without ending the session: the same token still signs out on
    // the next line.
    QCOMPARE(auth("POST", QStringLiteral("logout?scope=sideways"), {}, signedIn.accessToken).status, 400);
    QCOMPARE(auth("POST", QStringLiteral("logout"), {}, signedIn.accessToken).status, 204);
    // "Not found" rather than "already used": a signed-out session's token is unknown to the
    // server, while a rotated one is remembered.
    QCOMPARE(errorCode(refresh(signedIn.refreshToken)), QStringLiteral("refresh_token_not_found"));
  }

  // What a session's access token still reaches: the user endpoint, a table, a procedure and an upload.
  QStringList reach(const LocalBackendFixture::Account& account) {
    // Reduces a reply to its status and error name. The auth service names errors in "error_code",
    // the others in "code". A success has neither, which leaves "200 " with its trailing space.
    const auto outcome = [](const HttpReply& r) {
      const QJsonObject body = r.object();
      return QStringLiteral("%1 %2").arg(r.status).arg(body.value(body.contains(QStringLiteral("error_code"))
                                                                      ? QStringLiteral("error_code")
                                                                      : QStringLiteral("code"))
                                                           .toString());
    };
    // reach() runs twice for the same account, so the upload is sent with x-upsert to let the
    // second run replace the first one's file.
    const QString logo = QStringLiteral("logo_%1_1.png").arg(account.id);
    return {
        outcome(auth("GET", QStringLiteral("user"), {}, account.accessToken)),
        outcome(m_backend.request("GET", QStringLiteral("/rest/v1/products?select=id"), {}, account.accessToken)),
        outcome(m_backend.request("POST", QStringLiteral("/rest/v1/rpc/current_store_id"), "{}", account.accessToken)),
        outcome(m_backend.request("POST", QStringLiteral("/storage/v1/object/logos/") + logo, "png",
                                  account.accessToken, {{"Content-Type", "image/png"}, {"x-upsert", "true"}}))};
  }

  // An empty scope means that the parameter is left out of the request altogether.
  void signedOutSessionsAreOver_data() {
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("thisSessionOpen");
    QTest::addColumn<bool>("otherSessionOpen");
    QTest::newRow("global by default") << QString() << false << false;
    QTest::newRow("global") << "global" << false << false;
    QTest::newRow("local") << "local" << false << true;
    QTest::newRow("others") << "others" << true << false;
  }

  // The access tokens have not expired when they are tried again, so a service that checked only
  // signature and expiry would still let them in. Each service has to look up whether the session
  // exists.
  void signedOutSessionsAreOver() {
    QFETCH(QString, scope);
    QFETCH(bool, thisSessionOpen);
    QFETCH(bool, otherSessionOpen);
    // Each row gets an account of its own, since signing up a registered address is refused:
    // "global by default" becomes leaving-global-by-default.
    const QString email =
        QStringLiteral("leaving-%1@shop.example")
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    const auto self = m_backend.signUp(email);
    const auto other = m_backend.signIn(email);
    const QStringList open{QStringLiteral("200 "), QStringLiteral("200 "), QStringLiteral("200 "),
                           QStringLiteral("200 ")};
    // Checked before the sign-out, so a later refusal can only come from the session's end and not
    // from rights the account never had.
    QCOMPARE(reach(self), open);
    QCOMPARE(auth("POST", QStringLiteral("logout") + (scope.isEmpty() ? QString() : QStringLiteral("?scope=") + scope),
                  {}, self.accessToken)
                 .status,
             204);
    // A hosted project's answers to a token whose session is gone, each in its own service's words.
    const QStringList over{QStringLiteral("403 session_not_found"), QStringLiteral("401 PGRST303"),
                           QStringLiteral("401 PGRST303"), QStringLiteral("400 InvalidJWT")};
    // With "others" the session that asked stays open, so its own token must still reach the same
    // four places.
    QCOMPARE(reach(self), thisSessionOpen ? open : over);
    QCOMPARE(reach(other), otherSessionOpen ? open : over);
  }

  // Needs an empty outbox at the start, so no test declared before it may cause a mail. It leaves
  // the first account with the password "recovered-pass".
  void recoveryLinkSignsInOnce() {
    // An unknown address gets an ordinary answer, and only the outbox shows that nothing was sent.
    QCOMPARE(auth("POST", QStringLiteral("recover"),
                  QJsonObject{{QStringLiteral("email"), QStringLiteral("nobody@shop.example")}})
                 .body,
             QByteArray("{}"));
    QCOMPARE(m_backend.outbox().size(), 0);
    const HttpReply sent =
        m_backend.request("POST", QStringLiteral("/auth/v1/recover?redirect_to=https%3A%2F%2Fevil.example%2Fsteal"),
                          json(QJsonObject{{QStringLiteral("email"), QStringLiteral("new@shop.example")}}));
    QCOMPARE(sent.status, 200);
    const QUrl landing = openMailLink(QStringLiteral("recovery"));
    // A redirect outside the allowed addresses falls back to the server's own address.
    QCOMPARE(landing.host(), QStringLiteral("127.0.0.1"));
    // The tokens come after the "#", a part that browsers do not send to servers. It is written
    // like a query string, so QUrlQuery can read it.
    const QUrlQuery fragment(landing.fragment());
    QCOMPARE(fragment.queryItemValue(QStringLiteral("type")), QStringLiteral("recovery"));
    const QByteArray token = fragment.queryItemValue(QStringLiteral("access_token")).toUtf8();
    // The recovery session may set a new password without knowing the old one.
    QCOMPARE(auth("PUT", QStringLiteral("user"),
                  QJsonObject{{QStringLiteral("password"), QStringLiteral("recovered-pass")}}, token)
                 .status,
             200);
    QCOMPARE(password(QStringLiteral("new@shop.example"), QStringLiteral("recovered-pass")).status, 200);
    // Opens the same mail a second time. The server still redirects, but with an error in place of
    // the tokens.
    const QUrl again = openMailLink(QStringLiteral("recovery"));
    QCOMPARE(QUrlQuery(again.fragment()).queryItemValue(QStringLiteral("error_code")), QStringLiteral("otp_expired"));
  }

  // The PKCE flow: the client sends a hash with its request and later proves with the secret
  // behind it that the code is its own. A code read from the mail by someone else is then of no
  // use alone.
  void codeExchangeForMailLinks() {
    const QByteArray verifier = "a-verifier-of-the-client-that-asked-for-the-mail-0123456789";
    // The s256 method: SHA-256 of the verifier in URL-safe base64 without padding, so 32 bytes
    // become 43 characters. With the "=" left on, the text would not equal the one the server
    // computes.
    const QString challenge =
        QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QJsonObject ask{{QStringLiteral("email"), QStringLiteral("new@shop.example")},
                          {QStringLiteral("code_challenge"), challenge},
                          {QStringLiteral("code_challenge_method"), QStringLiteral("s256")}};
    // Each call asks for a fresh mail and opens it. In this flow the redirect carries a code in
    // its query, not tokens in its fragment. An empty string means that some step failed.
    const auto codeFromMail = [&] {
      if (auth("POST", QStringLiteral("recover"), ask).status != 200) return QString();
      return QUrlQuery(openMailLink(QStringLiteral("recovery")).query()).queryItemValue(QStringLiteral("code"));
    };
    const auto exchange = [&](const QString& code, const QByteArray& secret) {
      return auth("POST", QStringLiteral("token?grant_type=pkce"),
                  QJsonObject{{QStringLiteral("auth_code"), code},
                              {QStringLiteral("code_verifier"), QString::fromLatin1(secret)}});
    };
    const QString stolen = codeFromMail();
    QVERIFY(!stolen.isEmpty());
    QVERIFY(m_backend.outbox().last()[QStringLiteral("link")].toString().contains(QLatin1String("token=pkce_")));
    // A wrong verifier also uses up the code, so the right one fails on the next try and verifiers
    // cannot be guessed one after another.
    const HttpReply wrong = exchange(stolen, "someone-elses-verifier");
    QCOMPARE(wrong.status, 403);
    QCOMPARE(errorCode(wrong), QStringLiteral("bad_code_verifier"));
    QCOMPARE(errorCode(exchange(stolen, verifier)), QStringLiteral("flow_state_not_found"));  // one attempt only

    // A new mail is needed because the failed attempt spent the first code.
    const QString code = codeFromMail();
    const HttpReply session = exchange(code, verifier);
    QCOMPARE(session.status, 200);
    QCOMPARE(session.object()[QStringLiteral("user")].toObject()[QStringLiteral("email")].toString(),
             QStringLiteral("new@shop.example"));
    // A successful exchange spends the code as well.
    QCOMPARE(exchange(code, verifier).status, 404);
  }

  // The sign-in comes after makeAdmin so that its token is issued with the role. The role is read
  // from app_metadata, apart from the user_metadata that users fill in themselves through sign-up
  // and PUT user.
  void administratorsAreMarkedInAppMetadata() {
    QVERIFY(m_backend.makeAdmin(QStringLiteral("new@shop.example")));
    const auto admin = m_backend.signIn(QStringLiteral("new@shop.example"), QStringLiteral("recovered-pass"));
    QCOMPARE(claimsOf(admin.accessToken)[QStringLiteral("app_metadata")].toObject()[QStringLiteral("role")].toString(),
             QStringLiteral("admin"));
  }

  // Restarts the server with confirmations on and the app's own scheme allowed as a redirect. The
  // accounts outlive the restart: the first one is still known below. The last line restarts
  // without these settings for the tests that follow.
  void confirmationWhenSwitchedOn() {
    QVERIFY2(m_backend.restartServer({QStringLiteral("ZELMORA_BACKEND_CONFIRM_SIGNUPS=1"),
                                      QStringLiteral("ZELMORA_BACKEND_REDIRECT_URLS=zelmora://")}),
             qPrintable(m_backend.error()));
    const QJsonObject body{{QStringLiteral("email"), QStringLiteral("wait@shop.example")},
                           {QStringLiteral("password"), QStringLiteral("secret-pass")}};
    const HttpReply r = m_backend.request(
        "POST", QStringLiteral("/auth/v1/signup?redirect_to=zelmora%3A%2F%2Flogin-callback"), json(body));
    QCOMPARE(r.status, 200);
    // No session until the address is confirmed; the reply only tells when the mail was sent.
    QVERIFY(!r.object().contains(QStringLiteral("access_token")));
    QVERIFY(r.object().contains(QStringLiteral("confirmation_sent_at")));
    const HttpReply early = password(QStringLiteral("wait@shop.example"), QStringLiteral("secret-pass"));
    // The password is right, so the missing confirmation is the reason for the refusal.
    QCOMPARE(errorCode(early), QStringLiteral("email_not_confirmed"));
    // A confirmed address signing up again is answered like a new one, with no mail.
    const int mails = m_backend.outbox().size();
    const HttpReply existing = auth("POST", QStringLiteral("signup"),
                                    QJsonObject{{QStringLiteral("email"), QStringLiteral("new@shop.example")},
                                                {QStringLiteral("password"), QStringLiteral("whatever-1")}});
    QCOMPARE(existing.status, 200);
    // The empty list of identities marks the address as taken, while the status stays that of a
    // new sign-up.
    QCOMPARE(existing.object()[QStringLiteral("identities")].toArray().size(), 0);
    QCOMPARE(m_backend.outbox().size(), mails);

    // Opening the link confirms the address and signs in. The redirect keeps the app's scheme
    // because it was allowed at the restart, unlike the outside address in
    // recoveryLinkSignsInOnce.
    const QUrl landing = openMailLink(QStringLiteral("signup"));
    QCOMPARE(landing.scheme(), QStringLiteral("zelmora"));
    QVERIFY(QUrlQuery(landing.fragment()).hasQueryItem(QStringLiteral("access_token")));
    QCOMPARE(password(QStringLiteral("wait@shop.example"), QStringLiteral("secret-pass")).status, 200);
    QVERIFY2(m_backend.restartServer({}), qPrintable(m_backend.error()));
  }

  // Signs in to the account that confirmationWhenSwitchedOn created and confirmed. The setting is
  // in seconds and replaces the default of 3600.
  void shortTokenLifetimeSetting() {
    QVERIFY2(m_backend.restartServer({QStringLiteral("ZELMORA_BACKEND_TOKEN_LIFETIME=60")}),
             qPrintable(m_backend.error()));
    const HttpReply r = password(QStringLiteral("wait@shop.example"), QStringLiteral("secret-pass"));
    QCOMPARE(r.object()[QStringLiteral("expires_in")].toInt(), 60);
    QVERIFY2(m_backend.restartServer({}), qPrintable(m_backend.error()));
  }

  void cleanupTestCase() { m_backend.stop(); }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AuthEndpointTest)
#include "tst_auth_endpoint.moc"
