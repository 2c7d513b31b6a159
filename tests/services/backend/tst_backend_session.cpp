/*
 * Drives clients through sign-in, renewal, recovery and sign-out, and judges them by the tokens
 * they hold, the authStateChanged events they emit and the requests they send. Each slot builds
 * its own clients; what they share is the backend, one account and, for the recovery test, the
 * keychain. Spies are made just before the step under test, so earlier events stay out of the
 * expected lists. Time is moved through Clock instead of waiting, and cleanup puts it back after
 * each slot.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "log_capture.h"
#include "test_keychain.h"

// Lets an AuthEvent travel inside a QVariant, which is how QSignalSpy keeps signal arguments.
Q_DECLARE_METATYPE(AuthEvent)

namespace {

// Unpacks the first argument of each recorded signal, in the order emitted, so a test can compare
// the whole sequence at once.
QList<AuthEvent> eventsOf(const QSignalSpy& spy) {
  QList<AuthEvent> events;
  for (const QList<QVariant>& arguments : spy) events << arguments.first().value<AuthEvent>();
  return events;
}

}  // namespace

// The signed-in session against the real local backend (tokens that live two minutes): it is renewed before it
// expires and after the server refuses an expired token, kept in the real credential store (a Secret Service) so a
// new client takes it back, and forgotten at sign-out.
class BackendSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    qRegisterMetaType<AuthEvent>();
    // The lifetime of 120 seconds is what the arithmetic in renewsShortlyBeforeExpiry rests on.
    QVERIFY2(m_fixture.start({QStringLiteral("ZELMORA_BACKEND_TOKEN_LIFETIME=120")}),
             qPrintable(m_fixture.backend.error()));
    // A non-empty text is the reason no credential store can be used, and it becomes the failure
    // message for the whole run.
    const QString unavailable = keychainUnavailable();
    QVERIFY2(unavailable.isEmpty(), qPrintable(unavailable));
    m_keychain = testKeychain();
    m_fixture.backend.signUp(QStringLiteral("cashier@shop.example"));
  }

  // Runs after a failed slot too, so a fixed time cannot leak into the next one.
  void cleanup() { Clock::reset(); }

  void renewsShortlyBeforeExpiry() {
    auto client = m_fixture.client();
    awaitTask(client->auth()->signInWithPassword("cashier@shop.example", "secret-pass"));
    QSignalSpy events(client->auth(), &AuthClient::authStateChanged);
    const QString first = client->auth()->session()->refreshToken;
    QCOMPARE(client->auth()->session()->expiresIn, 120);

    // About 90 of the 120 seconds are left here, so the request below must go out with the first
    // token.
    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(30));
    awaitTask(client->from("products").select().execute());
    QCOMPARE(client->auth()->session()->refreshToken, first);
    // 30 + 31 = 61 seconds have now passed, which leaves about 59, and the next request has to
    // renew first.
    Clock::advance(31'000);  // within the last minute
    awaitTask(client->from("products").select().execute());
    QCOMPARE(eventsOf(events), QList<AuthEvent>{AuthEvent::TokenRefreshed});
    QVERIFY(client->auth()->session()->refreshToken != first);  // renewal tokens are used once
  }

  void anAskedRenewalKeepsTheSession() {
    auto client = m_fixture.client();
    awaitTask(client->auth()->signInWithPassword("cashier@shop.example", "secret-pass"));
    // The returned session and the one the client holds must be the same, otherwise later requests
    // would carry a token already replaced.
    const BackendSession renewed = awaitTask(client->auth()->refreshSession());
    QCOMPARE(client->auth()->session()->refreshToken, renewed.refreshToken);
    QCOMPARE(client->auth()->session()->accessToken, renewed.accessToken);
    QCOMPARE(client->auth()->currentUser()->email, QStringLiteral("cashier@shop.example"));
    awaitTask(client->from("products").select().execute());  // still sent as the user
  }

  void refusedTokenIsRenewedAndTheRequestSentOnceMore() {
    // The fixture signs in by itself, outside the client under test, which is then built from that
    // account with an expired token.
    const LocalBackendFixture::Account account = m_fixture.backend.signIn("cashier@shop.example");
    auto store = std::make_shared<MemoryCredentialStore>();
    auto client = m_fixture.clientWithExpiredToken(account, store);

    QSignalSpy events(client->auth(), &AuthClient::authStateChanged);
    QStringList sent;
    // Logs path and status of each finished request, so that the order of refusal, renewal and
    // repeat can be compared exactly.
    connect(client->transport()->network(), &QNetworkAccessManager::finished, this, [&](QNetworkReply* reply) {
      sent << QStringLiteral("%1 %2")
                  .arg(reply->url().path())
                  .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    });
    const QJsonObject row{{"id", "renewed-write"}, {"name", "after renewal"}};
    awaitTask(client->from("products").insert(row).execute());
    // The insert is refused with 401, the token is renewed, and the same insert goes out once more
    // and gives 201. A fourth entry would mean a further repeat.
    QCOMPARE(sent, (QStringList{"/rest/v1/products 401", "/auth/v1/token 200", "/rest/v1/products 201"}));
    QCOMPARE(eventsOf(events), QList<AuthEvent>{AuthEvent::TokenRefreshed});
    // The write took effect once, although it was sent twice.
    QCOMPARE(awaitTask(client->from("products").select().eq("id", "renewed-write").execute()).size(), 1);
    // The renewed session is the one kept.
    QVERIFY(store->entries.value(client->auth()->storageKey()).contains(client->auth()->session()->refreshToken));
    QVERIFY(client->auth()->session()->refreshToken != account.refreshToken);
  }

  // Only a refusal of the token by its status and code renews the session: never words in a message, a missing
  // key or a row refused to an unauthenticated caller.
  void expiredTokenRefusalsByStatusAndCode_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("expired");
    QTest::newRow("REST, current") << 401 << "PGRST303"
                                   << "JWT expired" << true;
    QTest::newRow("REST, older") << 401 << "PGRST301"
                                 << "JWT expired" << true;
    QTest::newRow("authentication") << 403 << "bad_jwt"
                                    << "invalid JWT: token is expired" << true;
    // The status alone does not decide: this 400 counts as an expired token because of its code,
    // while the next row, also 400, does not.
    QTest::newRow("storage") << 400 << "InvalidJWT"
                             << "jwt expired" << true;
    // Carries the same words as the first row, so a check that looked at the message would wrongly
    // renew.
    QTest::newRow("words in a refusal") << 400 << "P0001"
                                        << "JWT expired" << false;
    QTest::newRow("missing key") << 401 << ""
                                 << "No API key found in request" << false;
    QTest::newRow("row refused as anonymous") << 401 << "42501"
                                              << "permission denied for table sales" << false;
    // Status 0 stands for a request that got no answer, which says nothing about the token.
    QTest::newRow("no answer") << 0 << ""
                               << "expired" << false;
  }

  void expiredTokenRefusalsByStatusAndCode() {
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, expired);
    QCOMPARE(AuthClient::isExpiredTokenRefusal(BackendError(message, code, status)), expired);
  }

  void newClientRecoversTheKeptSessionAndSignOutForgetsIt() {
    // Passing the same keychain to all three clients is what lets one find what another stored.
    auto first = m_fixture.client(m_keychain);
    awaitTask(first->auth()->signInWithPassword("cashier@shop.example", "secret-pass"));
    const QString userId = first->auth()->currentUser()->id;

    auto second = m_fixture.client(m_keychain);  // the next start of the program
    QSignalSpy events(second->auth(), &AuthClient::authStateChanged);
    awaitTask(second->auth()->recoverSession());
    // Recovery reports InitialSession alone: no SignedIn, and no renewal, since the token is still
    // fresh.
    QCOMPARE(eventsOf(events), QList<AuthEvent>{AuthEvent::InitialSession});
    QVERIFY(second->auth()->session());
    QCOMPARE(second->auth()->currentUser()->id, userId);
    QCOMPARE(awaitTask(second->auth()->getUser()).email, QStringLiteral("cashier@shop.example"));

    awaitTask(second->auth()->signOut());
    QCOMPARE(eventsOf(events).last(), AuthEvent::SignedOut);
    QVERIFY(!second->auth()->session());
    // Sign-out has to remove the stored entry as well; otherwise the third client would bring the
    // session back.
    QVERIFY(!awaitTask(m_keychain->read(second->auth()->storageKey())));
    auto third = m_fixture.client(m_keychain);
    awaitTask(third->auth()->recoverSession());
    QVERIFY(!third->auth()->session());
    // The server ended the session too: its renewal token is refused, which ends the first client's session.
    try {
      // The first client still holds its session in memory and has not heard of the sign-out, so
      // only the server can refuse it here.
      awaitTask(first->auth()->refreshSession());
      QFAIL("a signed-out session was renewed");
    } catch (const BackendError& error) {
      QCOMPARE(error.status(), 400);
    }
    QVERIFY(!first->auth()->session());
  }

  void withoutCredentialStoreTheSessionLivesInMemory() {
    auto store = std::make_shared<MemoryCredentialStore>();
    // Makes the store fail to answer, as on a machine without a credential service.
    store->unavailable = true;
    LogCapture log;
    auto client = m_fixture.client(store);
    awaitTask(client->auth()->recoverSession());
    awaitTask(client->auth()->signInWithPassword("cashier@shop.example", "secret-pass"));
    awaitTask(client->from("products").select().execute());
    awaitTask(client->auth()->refreshSession());
    // Recovery, sign-in and renewal each have reason to use the store, yet the log may mention its
    // absence only once.
    QCOMPARE(log.linesStartingWith("[AuthClient] no credential store answers").size(), 1);

    // A second client on the same store starts signed out, which shows that the session lived in
    // the first client alone.
    auto next = m_fixture.client(store);
    awaitTask(next->auth()->recoverSession());
    QVERIFY(!next->auth()->session());
  }

  void signUpAndPasswordRecoveryThroughTheMailedCode() {
    auto client = m_fixture.client();
    QSignalSpy events(client->auth(), &AuthClient::authStateChanged);
    const SignUpResult signedUp =
        awaitTask(client->auth()->signUp("new-owner@shop.example", "first-pass", {{"phone", "01012345678"}},
                                         m_fixture.backend.url() + "/login-callback"));
    // Signing up gives a session at once, so the sign-out below is needed before the password can
    // be recovered as a signed-out user.
    QVERIFY(signedUp.session);
    QCOMPARE(signedUp.user->userMetadata.value("phone").toString(), QStringLiteral("01012345678"));
    awaitTask(client->auth()->signOut());

    awaitTask(
        client->auth()->resetPasswordForEmail("new-owner@shop.example", m_fixture.backend.url() + "/login-callback"));
    // The code comes from the address the mailed link redirects to, not from the mail itself.
    const QString code = QUrlQuery(openMailLink("recovery").query()).queryItemValue("code");
    QVERIFY(!code.isEmpty());
    // The client that asked for the mail is also the one that exchanges the code; the session this
    // gives is what allows the password change.
    awaitTask(client->auth()->exchangeCodeForSession(code));
    awaitTask(client->auth()->updateUser({{"password", "second-pass"}}));
    // The exchange reports PasswordRecovery rather than SignedIn, so a listener can tell it from
    // an ordinary sign-in.
    QCOMPARE(eventsOf(events), (QList<AuthEvent>{AuthEvent::SignedIn, AuthEvent::SignedOut, AuthEvent::PasswordRecovery,
                                                 AuthEvent::UserUpdated}));
    // The new password leads to the same user id, so recovery changed the account and did not make
    // another.
    QCOMPARE(m_fixture.backend.signIn("new-owner@shop.example", "second-pass").id, signedUp.user->id);

    try {
      awaitTask(client->auth()->signInWithPassword("new-owner@shop.example", "first-pass"));
      QFAIL("an old password signed in");
    } catch (const BackendError& error) {
      QCOMPARE(error.code(), QStringLiteral("invalid_credentials"));
      QCOMPARE(error.message(), QStringLiteral("Invalid login credentials"));
    }
  }

 private:
  // Opens the newest mailed link of `type` as a browser would, without following its redirect.
  QUrl openMailLink(const QString& type) {
    QString link;
    // Keeps overwriting the link, so the last match wins; that is the newest as long as the outbox
    // lists the oldest first.
    for (const QJsonObject& mail : m_fixture.backend.outbox()) {
      if (mail.value("type").toString() == type) link = mail.value("link").toString();
    }
    const HttpReply reply = m_fixture.backend.request("GET", link.mid(m_fixture.backend.url().size()));
    return QUrl(QString::fromUtf8(reply.header("location")));
  }

  BackendClientFixture m_fixture;
  // Made in initTestCase, and only after the check that a credential store can be used.
  std::shared_ptr<KeychainCredentialStore> m_keychain;
};

QTEST_GUILESS_MAIN(BackendSessionTest)
#include "tst_backend_session.moc"
