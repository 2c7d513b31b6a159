/*
 * Checks the account service end to end: one local backend serves the whole run, and each test
 * signs its own device in against it. The first slot starts that backend and registers the account
 * with a phone number that the lookup, phone sign-in and refusal tests rely on. Most checks await
 * a call, where an empty optional means success and a text is the message shown to the user, and
 * then look at the service, the client's session or the database. Accounts stay on the server from
 * one test to the next, so a new test needs e-mail addresses of its own.
 */
#include <QJsonArray>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"

namespace {

// Handed to the server at its first start and again at both restarts in the confirmation test,
// because the mailed links are expected to lead back to this address.
const QString kRedirects = QStringLiteral("ZELMORA_BACKEND_REDIRECT_URLS=") + AuthService::kAuthRedirectUrl;
const QString kPassword = QStringLiteral("secret-pass");
// Registered in initTestCase with this WhatsApp number.
const QString kPhoneOwner = QStringLiteral("phone-owner@shop.example");
// The form in which the profile holds the number typed as 010 1234 5678: spaces and the leading 0
// go and 20 comes in front, which gives 201012345678.
const QString kPhoneDigits = QStringLiteral("201012345678");

}  // namespace

// Signing in (by e-mail or phone number), signing up, recovering and changing a password, and signing out, with the
// account service against the real local backend.
class AuthSignInTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots. If the backend does not start or this sign-up
  // fails, the tests that look up, sign in with or collide with the phone owner have nothing to
  // work on.
  void initTestCase() {
    QVERIFY2(m_fixture.start({kRedirects}), qPrintable(m_fixture.backend.error()));
    AuthDevice device(m_fixture);
    device.start();
    QCOMPARE(awaitTask(device.auth->registerAccount(kPhoneOwner, kPassword, "010 1234 5678")), std::nullopt);
  }

  // A server that confirms accounts at once leaves nothing to wait for: the new owner is signed in and its store
  // announced, as after a sign-in.
  void signUpConfirmedAtOnceSignsIn() {
    AuthDevice device(m_fixture);
    device.start();
    // The spy has to exist before the call, since a signal sent during the sign-up would otherwise
    // go uncounted.
    QSignalSpy stores(device.auth.get(), &AuthService::storeSignedIn);
    // The number already has its country code, so only the plus sign and the spaces go: +966 55
    // 123 4567 is stored as 966551234567.
    QCOMPARE(awaitTask(device.auth->registerAccount("new-owner@shop.example", kPassword, "+966 55 123 4567")),
             std::nullopt);
    QVERIFY(device.auth->isLoggedIn());
    QVERIFY(device.auth->isOwner());
    QCOMPARE(device.auth->currentUser()->email, QStringLiteral("new-owner@shop.example"));
    QCOMPARE(stores.size(), 1);
    // The server confirms at once here, so the profile row was made with the number, which now belongs to it.
    QCOMPARE(
        m_fixture.backend.sql("select p.role || ' ' || p.phone from public.profiles p join auth.users u using (id) "
                              "where u.email = 'new-owner@shop.example'"),
        QStringLiteral("user 966551234567"));
  }

  void firstSignInLoadsTheProfileAndAnnouncesTheStore() {
    m_fixture.backend.signUp("first@shop.example");
    AuthDevice device(m_fixture);
    device.start();
    QSignalSpy stores(device.auth.get(), &AuthService::storeSignedIn);
    QSignalSpy accounts(device.auth.get(), &AuthService::accountSignedIn);
    QCOMPARE(awaitTask(device.auth->login("first@shop.example", kPassword)), std::nullopt);

    // Falling back to an empty string lets a missing user fail in the comparisons below instead of
    // dereferencing an empty optional.
    const QString id = device.auth->currentUserId().value_or(QString());
    QVERIFY(device.auth->isLoggedIn());
    QVERIFY(device.auth->isOwner());
    QCOMPARE(device.auth->activeUserId(), id);
    QCOMPARE(stores.size(), 1);
    // For an owner the store id is the account's own id, so both signals carry the same value
    // here.
    QCOMPARE(stores.first().first().toString(), id);
    QCOMPARE(accounts.size(), 1);
    QCOMPARE(accounts.first().first().toString(), id);
    const QJsonObject& profile = device.auth->profile();
    QCOMPARE(profile.value("role").toString(), QStringLiteral("user"));
    QCOMPARE(profile.value("email").toString(), QStringLiteral("first@shop.example"));
    QCOMPARE(profile.value("shop_name").toString(), QString());
    // Compared as a JSON value on purpose: toBool() would also give false for a missing key, while
    // this passes only if the profile really holds false.
    QCOMPARE(profile.value("tax_enabled"), QJsonValue(false));
    QVERIFY(!profile.contains("error"));
    // Asked of the database itself, because the sign-in has to leave its mark on the server's row;
    // PostgreSQL prints a true boolean as t.
    QCOMPARE(m_fixture.backend.sql("select last_active_at is not null from public.profiles where id = '" + id + "'"),
             QStringLiteral("t"));
  }

  void phoneNumbersResolveToTheirAccount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("email");
    // How many network requests the lookup may finish: none where the typed text alone settles the
    // answer, one where the server has to be asked for the number.
    QTest::addColumn<int>("requests");
    // The outer spaces are dropped but the capitals stay as typed.
    QTest::newRow("e-mail as typed") << " Sara@Shop.example "
                                     << "Sara@Shop.example" << 0;
    QTest::newRow("Arabic-Indic digits") << "٠١٠ ١٢٣٤ ٥٦٧٨" << kPhoneOwner << 1;
    QTest::newRow("international form") << "+20 10 1234 5678" << kPhoneOwner << 1;
    // Eight digits are too few for a phone number, so the lookup gives no address and asks the
    // server nothing.
    QTest::newRow("fewer than 9 digits") << "١٢٣٤٥٦٧٨"
                                         << "" << 0;
    // A number nobody registered still yields an address, built from its full form: 0555 123 999
    // loses the 0, gains 966 and becomes 966555123999 before the domain. Signing in with it is
    // then refused like any wrong password, as a row of refusalsInArabic shows.
    QTest::newRow("unknown number") << "0555 123 999"
                                    << QStringLiteral("966555123999") + AuthService::kPhoneAccountEmailDomain << 1;
  }

  void phoneNumbersResolveToTheirAccount() {
    QFETCH(QString, typed);
    // The device is never started or signed in, so the lookup has to work for a user who has no
    // session yet.
    AuthDevice device(m_fixture);
    int requests = 0;
    // Counts at the client's own network manager, which reports every finished reply, so a
    // needless request shows up even when the address is right.
    connect(device.client->transport()->network(), &QNetworkAccessManager::finished, this,
            [&](QNetworkReply*) { ++requests; });
    QTEST(awaitTask(device.auth->resolveEmailFromPhoneOrEmail(typed)).value_or(QString()), "email");
    QTEST(requests, "requests");
  }

  void signInByPhoneNumber() {
    AuthDevice device(m_fixture);
    device.start();
    // Phone sign-in takes two steps: login() is given an e-mail address, so the number is resolved
    // to one first.
    const std::optional<QString> email = awaitTask(device.auth->resolveEmailFromPhoneOrEmail("٠١٠١٢٣٤٥٦٧٨"));
    QCOMPARE(awaitTask(device.auth->login(email.value_or(QString()), kPassword)), std::nullopt);
    QCOMPARE(device.auth->profile().value("email").toString(), kPhoneOwner);
    QCOMPARE(device.auth->profile().value("phone").toString(), kPhoneDigits);
  }

  void refusalsInArabic_data() {
    // Chooses between registerAccount() and login(); the phone column matters only for sign-ups.
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    const QString wrongCredentials = QStringLiteral("بيانات الدخول غير صحيحة");
    QTest::newRow("wrong password") << false << kPhoneOwner << "wrong-pass"
                                    << "" << wrongCredentials;
    QTest::newRow("unknown account") << false << "nobody@shop.example" << kPassword << "" << wrongCredentials;
    // The address the lookup makes up for an unregistered number gets the same answer as a wrong
    // password.
    QTest::newRow("unknown phone number's address")
        << false << QStringLiteral("966555123999") + AuthService::kPhoneAccountEmailDomain << kPassword << ""
        << wrongCredentials;
    QTest::newRow("short password") << true << "short@shop.example"
                                    << "12345"
                                    << ""
                                    << "كلمة المرور يجب أن تكون 6 أحرف على الأقل";
    // The limit is in bytes, not characters: U+0643 takes two bytes in UTF-8, so these 40 letters
    // make 80 bytes and pass 72.
    QTest::newRow("password past 72 bytes") << true << "long@shop.example" << QString(40, QChar(0x0643)) << ""
                                            << "كلمة المرور طويلة جداً، يرجى اختيار كلمة مرور أقصر";
    // Upper case does not make a different account: the address still counts as registered.
    QTest::newRow("registered e-mail") << true << kPhoneOwner.toUpper() << kPassword << ""
                                       << "هذا البريد الإلكتروني مسجل بالفعل";
    // The same number as the phone owner's in Arabic-Indic digits, so the clash is found on the
    // normalised number and not on the text typed.
    QTest::newRow("registered phone number") << true << "other@shop.example" << kPassword << "٠١٠١٢٣٤٥٦٧٨"
                                             << "رقم الهاتف هذا مسجل بالفعل بحساب آخر";
  }

  void refusalsInArabic() {
    QFETCH(bool, signUp);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, phone);
    AuthDevice device(m_fixture);
    device.start();
    const std::optional<QString> message = signUp ? awaitTask(device.auth->registerAccount(email, password, phone))
                                                  : awaitTask(device.auth->login(email, password));
    // An unexpected success becomes an empty string, which no row expects, so it fails here as
    // well.
    QTEST(message.value_or(QString()), "message");
    QVERIFY(!device.auth->isLoggedIn());
  }

  void passwordsAreNeverTrimmed() {
    AuthDevice device(m_fixture);
    device.start();
    const QString spaced = QStringLiteral("  spaced pass  ");
    QCOMPARE(awaitTask(device.auth->registerAccount("spaced@shop.example", spaced, "")), std::nullopt);
    // Without its outer spaces the password must be refused; had sign-up or sign-in trimmed it,
    // this attempt would succeed.
    QCOMPARE(awaitTask(device.auth->login("spaced@shop.example", spaced.trimmed())),
             QStringLiteral("بيانات الدخول غير صحيحة"));
    QCOMPARE(awaitTask(device.auth->login("spaced@shop.example", spaced)), std::nullopt);
  }

  void signUpWaitsForTheMailedConfirmation() {
    QVERIFY(m_fixture.backend.restartServer({kRedirects, "ZELMORA_BACKEND_CONFIRM_SIGNUPS=1"}));
    // Set up right after the restart because a failing check returns from the test early; without
    // the guard the later tests would meet a server that still holds sign-ups back for
    // confirmation.
    const auto confirmationOff = qScopeGuard([this] { QVERIFY(m_fixture.backend.restartServer({kRedirects})); });
    AuthDevice device(m_fixture);
    device.start();
    QCOMPARE(awaitTask(device.auth->registerAccount("confirm@shop.example", kPassword, "")), std::nullopt);
    // Sign-up reports success although nobody is signed in yet, so the missing session is what
    // tells this case from an account confirmed at once.
    QVERIFY(!device.client->auth()->session());
    QCOMPARE(awaitTask(device.auth->login("confirm@shop.example", kPassword)),
             QStringLiteral("يرجى تأكيد البريد الإلكتروني من الرسالة المرسلة إليك أولاً"));

    // Requesting the link is what confirms the account on the server; the program takes no part,
    // and the user signs in afterwards as usual.
    const QUrl landing = openMailLink("signup", "confirm@shop.example");
    QCOMPARE(landing.toString(QUrl::RemoveQuery), QString::fromLatin1(AuthService::kAuthRedirectUrl));
    QCOMPARE(awaitTask(device.auth->login("confirm@shop.example", kPassword)), std::nullopt);
    QVERIFY(device.auth->isLoggedIn());
  }

  void passwordRecoveryThroughTheMailedLink() {
    m_fixture.backend.signUp("forgetful@shop.example");
    AuthDevice device(m_fixture);
    device.start();
    QSignalSpy recovery(device.auth.get(), &AuthService::isPasswordRecoveryChanged);
    QCOMPARE(awaitTask(device.auth->sendPasswordResetEmail("forgetful@shop.example")), std::nullopt);
    const QUrl landing = openMailLink("recovery", "forgetful@shop.example");
    QCOMPARE(landing.toString(QUrl::RemoveQuery), QString::fromLatin1(AuthService::kAuthRedirectUrl));

    // The program opened by the link hands its code to the backend client, which reports the recovery.
    awaitTask(device.client->auth()->exchangeCodeForSession(QUrlQuery(landing).queryItemValue("code")));
    // Exchanging the code both signs the user in and switches recovery on, with a single change
    // signal.
    QCOMPARE(recovery.size(), 1);
    QVERIFY(device.auth->isPasswordRecovery());
    QVERIFY(device.auth->isLoggedIn());
    QCOMPARE(device.auth->currentUser()->email, QStringLiteral("forgetful@shop.example"));

    // A refused password leaves the recovery session usable, so the next attempt goes through
    // without a new link.
    QCOMPARE(awaitTask(device.auth->forceSetPassword("12345")),
             QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"));
    QCOMPARE(awaitTask(device.auth->forceSetPassword("renewed-pass")), std::nullopt);
    awaitTask(device.auth->logout());  // the restart after the new password
    QVERIFY(!device.auth->isPasswordRecovery());
    QVERIFY(!device.auth->isLoggedIn());
    QCOMPARE(awaitTask(device.auth->login("forgetful@shop.example", kPassword)),
             QStringLiteral("بيانات الدخول غير صحيحة"));
    QCOMPARE(awaitTask(device.auth->login("forgetful@shop.example", "renewed-pass")), std::nullopt);
  }

  void passwordChangeAndCheck() {
    m_fixture.backend.signUp("changer@shop.example");
    AuthDevice device(m_fixture);
    QCOMPARE(device.startSignedIn("changer@shop.example", kPassword), std::nullopt);
    QVERIFY(!awaitTask(device.auth->verifyPassword("wrong-pass")));
    QVERIFY(awaitTask(device.auth->verifyPassword(kPassword)));
    // Checking a password, even a wrong one, must not end the running session.
    QVERIFY(device.auth->isLoggedIn());

    // The backend's own text, as the settings screen shows it.
    QCOMPARE(awaitTask(device.auth->changePassword("12345")),
             QStringLiteral("Password should be at least 6 characters."));
    QCOMPARE(awaitTask(device.auth->changePassword("changed-pass")), std::nullopt);
    // A second device signs in from nothing, which proves that the server took the new password
    // and not just this session.
    AuthDevice other(m_fixture);
    QCOMPARE(other.startSignedIn("changer@shop.example", "changed-pass"), std::nullopt);
  }

  void logoutEmptiesTheDeviceAfterItsSignOutSteps() {
    m_fixture.backend.signUp("leaver@shop.example");
    AuthDevice device(m_fixture);
    QCOMPARE(device.startSignedIn("leaver@shop.example", kPassword), std::nullopt);
    const QString id = *device.auth->currentUserId();
    // An unsent sale, a cached product and the cached profile are put in place or checked first,
    // so that the empty results after the sign-out mean something.
    awaitTask(device.localDb->enqueueOperation("sales", "insert", "s1", {{"id", "s1"}}));
    awaitTask(device.localDb->cacheRecords("products", {QJsonObject{{"id", "p1"}, {"name", "شاي"}}}));
    QVERIFY(device.preferences->contains("cached_profile_" + id));
    bool signedInDuringStep = false;
    device.auth->addSignOutStep([&]() -> QCoro::Task<void> {
      // Records whether the session still exists while the step runs: steps come before the
      // session is dropped, so they can still act for the account.
      signedInDuringStep = device.client->auth()->session().has_value();
      co_return;
    });

    awaitTask(device.auth->logout());
    QVERIFY(signedInDuringStep);
    QVERIFY(!device.auth->isLoggedIn());
    QVERIFY(!device.auth->currentUser());
    QVERIFY(device.auth->profile().isEmpty());
    QCOMPARE(device.auth->activeUserId(), QString());
    QVERIFY(!device.client->auth()->session());
    // A sign-out the user asks for discards even the unsent operation.
    QCOMPARE(awaitTask(device.localDb->getPendingCount()), 0);
    QVERIFY(awaitTask(device.localDb->getCachedRecords("products")).isEmpty());
    QVERIFY(!device.preferences->contains("cached_profile_" + id));
  }

 private:
  // Opens the newest mailed link of `type` to `email` as a browser would, without following its redirect; where it
  // leads.
  QUrl openMailLink(const QString& type, const QString& email) {
    QString link;
    // No break on a match: later mails overwrite earlier ones, so the last match in the outbox
    // wins.
    for (const QJsonObject& mail : m_fixture.backend.outbox()) {
      if (mail.value("type").toString() == type && mail.value("email").toString() == email)
        link = mail.value("link").toString();
    }
    // With no such mail the URL is empty, and the caller's comparison with the redirect address
    // fails.
    if (link.isEmpty()) return {};
    // The link is absolute while request() is given a path, so the backend's own URL is cut off
    // the front.
    const HttpReply reply = m_fixture.backend.request("GET", link.mid(m_fixture.backend.url().size()));
    return QUrl(QString::fromUtf8(reply.header("location")));
  }

  BackendClientFixture m_fixture;
};

QTEST_GUILESS_MAIN(AuthSignInTest)
#include "tst_auth_sign_in.moc"
