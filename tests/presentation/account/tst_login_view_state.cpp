/*
 * Drives the login form through its named properties and its coroutines, then checks the messages,
 * the busy flag and what is kept afterwards. The tables of rules run on an OfflineAccount and a
 * faked host look-up, so a submission that passes the checks ends in a refusal made on this
 * machine. The tests that really sign in use an AuthDevice against one local backend, which
 * initTestCase starts and fills with accounts before the other slots run. That backend is shared
 * by the whole class, so what one test changes there is still there for the next.
 */
#include <QSignalSpy>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "fake_device_authentication.h"
#include "fake_host_resolver.h"
#include "memory_credential_store.h"
#include "presentation/account/login_view_state.h"
#include "services/biometric/biometric_service.h"
#include "services/network/network_service.h"
#include "test_account.h"

namespace {
const QString kIncomplete = QStringLiteral("يرجى إكمال جميع الحقول");
const QString kInvalidEmail = QStringLiteral("يرجى إدخال بريد إلكتروني صحيح");
const QString kPassword = QStringLiteral("secret-pass");
// The row reached the account service: with no backend configured it answers with this service's own refusal.
const QString kReachedBackend = QStringLiteral("<backend>");
// A machine without `.env`.
const QString kNoSettingsFile = QStringLiteral(
    "ملف إعدادات الخادم (.env) غير موجود، لذلك لا يمكن الاتصال بالخادم. البيانات محفوظة على هذا الجهاز.");

// An account service over a client of `config`, as the rows need it: unconfigured, or configured while the
// network says the device is offline.
struct OfflineAccount {
  explicit OfflineAccount(const SupabaseConfig& config)
      : client(std::make_unique<BackendClient>(config, std::make_shared<MemoryCredentialStore>())),
        auth(std::make_unique<AuthService>(*client, nullptr, nullptr, nullptr)) {}
  // Must stay declared before auth, which is built from a reference to it: members are made in
  // this order and destroyed in reverse, so the client outlives the service.
  std::unique_ptr<BackendClient> client;
  std::unique_ptr<AuthService> auth;
};

// The form's texts exactly as typed, blanks included, so that the same values can be compared with
// the form after the submission.
struct Entries {
  QString identifier;
  QString phone;
  QString password;
  QString confirmation;
};

// The properties are reached by name. A name the form does not declare would raise no error here:
// QObject keeps it as a dynamic property, and text() would read the same value back. A renamed
// property therefore has to be renamed in both places.
void fill(LoginViewState& form, const Entries& entries) {
  form.setProperty("identifier", entries.identifier);
  form.setProperty("phone", entries.phone);
  form.setProperty("password", entries.password);
  form.setProperty("confirmPassword", entries.confirmation);
}

QString text(const LoginViewState& form, const char* entry) {
  return form.property(entry).toString();
}
}  // namespace

// Lets QVariant carry Entries, which the test table's column and QFETCH rely on. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entries)

// The login screen's rules: which message each form gets (the first rule broken, in the order the user is told),
// that nothing is sent before the checks pass and nothing typed is lost, and how a kept sign-in by the device's
// check follows the account that signs in (against the real local backend).
class LoginViewStateTest : public QObject {
  Q_OBJECT

 private:
  // Fetches the expected text from the service instead of repeating it here. The temporary account
  // lives until the end of the full expression, so the task is finished before the account goes.
  // The result is dereferenced unchecked, which requires that an unconfigured login gives back a
  // message.
  QString backendRefusal() {
    return *awaitTask(UnconfiguredAccount().auth.login(QStringLiteral("a@b.co"), QStringLiteral("x")));
  }

  // Offline by a failed look-up of both the backend's host and the fallback resolver.
  std::unique_ptr<NetworkService> network(bool connected) {
    auto resolver = std::make_unique<FakeHostResolver>();
    // The outcome has to be set before the resolver is moved into the service, because the pointer
    // is empty after that.
    if (connected) resolver->outcomes["backend.example"] = {FakeHostResolver::answers({QHostAddress::LocalHost})};
    auto service = std::make_unique<NetworkService>(std::move(resolver), QStringLiteral("backend.example"),
                                                    QStringLiteral("1.1.1.1"));
    // Waiting for the check here means that a form given this service finds the connection state
    // already settled.
    awaitTask(service->checkRealConnection(true));
    return service;
  }

 private slots:
  // Qt Test runs this once before the other slots, and skips them all if it fails, so none of them
  // has to check that the backend is up.
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    // kept and other are the two sides of the test about following the account; quick belongs to
    // the fingerprint test alone.
    for (const char* email : {"kept@shop.example", "other@shop.example", "quick@shop.example"})
      m_fixture.backend.signUp(QString::fromLatin1(email), kPassword);
  }

  void submitTellsTheFirstRuleBroken_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("message");

    // The empty entries would also earn kIncomplete, so the expected text shows that the
    // connection is looked at first.
    QTest::newRow("offline comes first, even with empty entries")
        << false << false << Entries{} << LoginViewState::kNoConnection;
    // Just as offline as the row above; the test body recognises this message and gives the row an
    // empty configuration, which is what changes the answer.
    QTest::newRow("no settings file: said instead of offline")
        << false << false << Entries{"owner@shop.example", "", kPassword, ""} << kNoSettingsFile;
    QTest::newRow("offline in sign-up") << false << true << Entries{"owner@shop.example", "", "", ""}
                                        << LoginViewState::kNoConnection;
    QTest::newRow("empty identifier") << true << false << Entries{"", "", kPassword, ""} << kIncomplete;
    QTest::newRow("identifier of blanks") << true << false << Entries{"   ", "", kPassword, ""} << kIncomplete;
    QTest::newRow("empty password") << true << false << Entries{"owner@shop.example", "", "", ""} << kIncomplete;
    // An entry with an @ is refused as an e-mail, while the bare digits of the next row get the
    // message that names both kinds of identifier.
    QTest::newRow("login e-mail without a domain")
        << true << false << Entries{"owner@shop", "", kPassword, ""} << kInvalidEmail;
    QTest::newRow("login phone too short to resolve") << true << false << Entries{"12345", "", kPassword, ""}
                                                      << QStringLiteral("يرجى إدخال بريد إلكتروني أو رقم هاتف صحيح");
    // Blanks and capitals do not stop the submission, and the test body also checks that the entry
    // still has them afterwards.
    QTest::newRow("login e-mail with blanks around it")
        << true << false << Entries{"  Owner@Shop.example ", "", kPassword, ""} << kReachedBackend;
    QTest::newRow("login phone number") << true << false << Entries{"01012345678", "", kPassword, ""}
                                        << kReachedBackend;
    QTest::newRow("a password of blanks is a password")
        << true << false << Entries{"owner@shop.example", "", "   ", ""} << kReachedBackend;

    // Two rules are broken at once, the empty phone and the differing passwords; the expected
    // message fixes which one is told.
    QTest::newRow("sign-up: WhatsApp missing beats differing passwords")
        << true << true << Entries{"owner@shop.example", "", kPassword, "other-pass"}
        << QStringLiteral("يرجى إدخال رقم هاتف الواتساب");
    QTest::newRow("sign-up: WhatsApp of blanks")
        << true << true << Entries{"owner@shop.example", "  ", kPassword, kPassword}
        << QStringLiteral("يرجى إدخال رقم هاتف الواتساب");
    // The confirmation is empty as well, so this also places the phone's format ahead of the check
    // for a confirmation, which the next row reaches with a valid number.
    QTest::newRow("sign-up: WhatsApp invalid")
        << true << true << Entries{"owner@shop.example", "0101234", kPassword, ""}
        << QStringLiteral("يرجى إدخال رقم هاتف واتساب صحيح (مثال: 01012345678)");
    QTest::newRow("sign-up: confirmation empty")
        << true << true << Entries{"owner@shop.example", "01012345678", kPassword, ""} << kIncomplete;
    QTest::newRow("sign-up: passwords differ")
        << true << true << Entries{"owner@shop.example", "01012345678", kPassword, "other-pass"}
        << QStringLiteral("كلمتا المرور غير متطابقتين");
    QTest::newRow("sign-up: passwords differ by a trailing blank")
        << true << true << Entries{"owner@shop.example", "01012345678", kPassword, kPassword + " "}
        << QStringLiteral("كلمتا المرور غير متطابقتين");
    QTest::newRow("sign-up: identifier is a phone number")
        << true << true << Entries{"01012345678", "01012345678", kPassword, kPassword}
        << QStringLiteral("يرجى إدخال بريد إلكتروني صحيح لإنشاء الحساب");
    // The phone is 01012345678 in Arabic-Indic digits, which has to pass the same check as the
    // Latin digits, and the e-mail passes with blanks around it.
    QTest::newRow("sign-up: everything right")
        << true << true << Entries{" owner@shop.example ", "٠١٠١٢٣٤٥٦٧٨", kPassword, kPassword} << kReachedBackend;
  }

  void submitTellsTheFirstRuleBroken() {
    QFETCH(bool, connected);
    QFETCH(bool, signUp);
    QFETCH(Entries, entries);
    QFETCH(QString, message);
    // Offline rows run on a configured machine, but for the one without a settings file.
    const OfflineAccount account(connected || message == kNoSettingsFile ? SupabaseConfig::load({})
                                                                         : m_fixture.config());
    const std::unique_ptr<NetworkService> reachability = network(connected);
    // The form is given bare pointers, so it is declared after the account and the network service
    // and is destroyed before them.
    LoginViewState form(account.auth.get(), nullptr, reachability.get(), nullptr);
    form.setProperty("isSignUp", signUp);
    fill(form, entries);
    // The spies start after the form is filled, so they count just what the submission itself
    // emits.
    QSignalSpy shown(&form, &LoginViewState::messageShown);
    QSignalSpy loading(&form, &LoginViewState::isLoadingChanged);

    awaitTask(form.handleSubmit());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0][0].toString(), QStringLiteral("خطأ"));
    QCOMPARE(shown[0][1].toString(), message == kReachedBackend ? backendRefusal() : message);
    // The busy flag is raised only around the call itself, and is down before the message shows.
    QCOMPARE(loading.size(), message == kReachedBackend ? 2 : 0);
    QVERIFY(!form.isLoading());
    // Nothing typed is lost, and the mode stays.
    QCOMPARE(text(form, "identifier"), entries.identifier);
    QCOMPARE(text(form, "phone"), entries.phone);
    QCOMPARE(text(form, "password"), entries.password);
    QCOMPARE(text(form, "confirmPassword"), entries.confirmation);
    QCOMPARE(form.property("isSignUp").toBool(), signUp);
  }

  // Enter pressed again while a sign-in runs starts no second one.
  void enterDuringASignInIsIgnored() {
    AuthDevice device(m_fixture);
    device.start();
    LoginViewState form(device.auth.get(), nullptr, nullptr, nullptr);
    fill(form, {"other@shop.example", "", kPassword, ""});
    QSignalSpy signedIn(device.auth.get(), &AuthService::accountSignedIn);
    QSignalSpy loading(&form, &LoginViewState::isLoadingChanged);
    // A QCoro task starts running when it is called and goes on to its first suspension, so the
    // flag is already up on the next line although nothing has been awaited.
    QCoro::Task<void> first = form.handleSubmit();
    QVERIFY(form.isLoading());
    // Awaited while the first task is still held: the repeated call has to end by itself, without
    // a sign-in of its own.
    awaitTask(form.handleSubmit());
    awaitTask(std::move(first));
    QCOMPARE(signedIn.size(), 1);
    // One rise and one fall belong to the first call; a second sign-in would have added its own
    // pair.
    QCOMPARE(loading.size(), 2);
    QVERIFY(device.auth->isLoggedIn());
  }

  // Where no credential store answers, the login screen says once in the program's run that the session cannot be
  // kept; where one answers, it says nothing.
  void saysOnceThatTheSessionCannotBeKept_data() {
    QTest::addColumn<bool>("storeAnswers");
    QTest::newRow("no credential store") << false;
    QTest::newRow("a credential store") << true;
  }

  void saysOnceThatTheSessionCannotBeKept() {
    QFETCH(bool, storeAnswers);
    auto credentials = std::make_shared<MemoryCredentialStore>();
    // Set before the client is built, so that the recovery below already meets a store that does
    // not answer.
    credentials->unavailable = !storeAnswers;
    BackendClient client(m_fixture.config(), credentials);
    awaitTask(client.auth()->recoverSession());
    AuthService auth(client, nullptr, nullptr, nullptr);
    QStringList told;
    for (int shown = 0; shown < 2; ++shown) {
      // A new form for each pass shows that the message is remembered beyond a single form. As it
      // is told once in a run, another test in this program that provoked it earlier would leave
      // nothing for this one to see.
      LoginViewState form(&auth, nullptr, nullptr, nullptr);
      connect(&form, &LoginViewState::messageShown, this,
              [&told](const QString&, const QString& text) { told << text; });
      form.tellWhenTheSessionCannotBeKept();
    }
    QCOMPARE(told, storeAnswers ? QStringList() : QStringList{LoginViewState::kUnkeptSession});
  }

  void forgotPasswordTellsTheFirstRuleBroken_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("message");
    QTest::newRow("offline") << false << "owner@shop.example" << LoginViewState::kNoConnection;
    // A single blank counts as nothing typed.
    QTest::newRow("nothing typed") << true << " " << QStringLiteral("يرجى إدخال البريد الإلكتروني أو رقم الهاتف أولاً");
    QTest::newRow("e-mail without a domain") << true << "owner@shop" << kInvalidEmail;
    // Unlike the login form, which calls a short number invalid, this path answers that no account
    // goes with it.
    QTest::newRow("phone too short") << true << "0101"
                                     << QStringLiteral("لم يتم العثور على حساب مرتبط برقم الهاتف المدخل");
    QTest::newRow("e-mail") << true << "owner@shop.example" << kReachedBackend;
  }

  void forgotPasswordTellsTheFirstRuleBroken() {
    QFETCH(bool, connected);
    QFETCH(QString, identifier);
    QFETCH(QString, message);
    const OfflineAccount account(connected ? SupabaseConfig::load({}) : m_fixture.config());
    const std::unique_ptr<NetworkService> reachability = network(connected);
    LoginViewState form(account.auth.get(), nullptr, reachability.get(), nullptr);
    form.setProperty("identifier", identifier);
    QSignalSpy shown(&form, &LoginViewState::messageShown);
    awaitTask(form.handleForgotPassword());
    QCOMPARE(shown.size(), 1);
    // The refusal is fetched from the reset call itself and not from backendRefusal(), so the test
    // does not assume that the two operations word it alike.
    const QString expected =
        message == kReachedBackend ? *awaitTask(UnconfiguredAccount().auth.sendPasswordResetEmail("a@b.co")) : message;
    QCOMPARE(shown[0][1].toString(), expected);
    QVERIFY(!form.isLoading());
    QCOMPARE(text(form, "identifier"), identifier);
  }

  void aKeptQuickSignInFollowsTheAccount_data() {
    QTest::addColumn<QString>("signingIn");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the same account, typed in other letters") << "Kept@Shop.example" << true;
    QTest::newRow("another account") << "other@shop.example" << false;
  }

  void aKeptQuickSignInFollowsTheAccount() {
    QFETCH(QString, signingIn);
    QFETCH(bool, kept);
    AuthDevice device(m_fixture);
    device.start();
    FakeDeviceAuthentication platform;
    platform.supported = false;  // no offer: only what is kept is under test
    auto store = std::make_shared<MemoryCredentialStore>();
    BiometricService biometric(platform, store, *device.client->auth());
    QCOMPARE(awaitTask(device.auth->login(QStringLiteral("kept@shop.example"), kPassword)), std::nullopt);
    awaitTask(biometric.saveCredentials());
    awaitTask(device.auth->logout());
    // Signing out drops the pair; it is put back as a till that enabled the check keeps it between sessions.
    store->entries.insert(BiometricService::kEmailKey, QStringLiteral("kept@shop.example"));
    // Deliberately not a token of any session, so finding another value at the end proves that the
    // sign-in replaced it.
    store->entries.insert(BiometricService::kTokenKey, QStringLiteral("an-old-token"));
    // Has to come after the two inserts: this is where the service takes up the stored pair and
    // becomes enabled.
    awaitTask(biometric.init());
    QVERIFY(biometric.isEnabled());

    LoginViewState form(device.auth.get(), &biometric, nullptr, nullptr);
    QVERIFY(form.canUseBiometric());
    form.setProperty("identifier", signingIn);
    form.setProperty("password", kPassword);
    awaitTask(form.handleSubmit());
    QVERIFY(device.auth->isLoggedIn());
    QCOMPARE(biometric.isEnabled(), kept);
    // The form has to follow the service within its own lifetime, since it offered the check
    // before this sign-in.
    QCOMPARE(form.canUseBiometric(), kept);
    if (kept)  // renewed with this session's token, so the next quick sign-in works
      QCOMPARE(store->entries.value(BiometricService::kTokenKey), device.client->auth()->session()->refreshToken);
    else
      QVERIFY(store->entries.isEmpty());
  }

  void theFingerprintSignsInAgainWithTheKeptToken() {
    // Signs in at the backend directly, which yields a refresh token while the device under test
    // is still signed out.
    const LocalBackendFixture::Account account =
        m_fixture.backend.signIn(QStringLiteral("quick@shop.example"), kPassword);
    AuthDevice device(m_fixture);
    device.start();
    FakeDeviceAuthentication platform;
    platform.supported = false;
    auto store = std::make_shared<MemoryCredentialStore>();
    store->entries.insert(BiometricService::kEmailKey, QStringLiteral("quick@shop.example"));
    store->entries.insert(BiometricService::kTokenKey, account.refreshToken);
    BiometricService biometric(platform, store, *device.client->auth());
    awaitTask(biometric.init());
    LoginViewState form(device.auth.get(), &biometric, nullptr, nullptr);

    // A check that is not confirmed must leave no trace: no sign-in, and no address filled in from
    // the stored pair.
    platform.confirms = false;
    awaitTask(form.handleBiometricLogin());
    QVERIFY(!device.auth->isLoggedIn());
    QCOMPARE(text(form, "identifier"), QString());

    platform.confirms = true;
    form.setProperty("isSignUp", true);  // the mode does not matter: the kept account signs in
    QSignalSpy shown(&form, &LoginViewState::messageShown);
    awaitTask(form.handleBiometricLogin());
    QVERIFY(shown.isEmpty());
    QVERIFY(device.auth->isLoggedIn());
    QCOMPARE(device.auth->currentUser()->email, QStringLiteral("quick@shop.example"));
    QCOMPARE(text(form, "identifier"), QStringLiteral("quick@shop.example"));
    QVERIFY(biometric.isEnabled());
    // The pair started with the token from the direct sign-in; afterwards it must hold the one
    // belonging to the session now open.
    QCOMPARE(store->entries.value(BiometricService::kTokenKey), device.client->auth()->session()->refreshToken);
  }

 private:
  BackendClientFixture m_fixture;
};

QTEST_GUILESS_MAIN(LoginViewStateTest)
#include "tst_login_view_state.moc"
