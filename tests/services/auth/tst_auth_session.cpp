#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "core/clock.h"
#include "log_capture.h"
#include "test_keychain.h"

namespace {

const QString kPassword = QStringLiteral("secret-pass");
const QString kNotSent = QStringLiteral(
    "على هذا الجهاز عمليات لم تُرفع بعد لمتجر آخر. سجّل الدخول بحساب ذلك المتجر حتى تُرفع، ثم أعد المحاولة.");

}  // namespace

// The session across starts of the program, with the real local backend and credential store: an offline till
// stays signed in on its signed profile cache, a cache edited by hand grants nothing, and an end of session the
// user did not ask for keeps the unsent sales for their store.
class AuthSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    const QString unavailable = keychainUnavailable();
    QVERIFY2(unavailable.isEmpty(), qPrintable(unavailable));
  }

  void cleanup() {
    Clock::reset();
    if (m_backendStopped) QVERIFY(m_fixture.backend.restartServer({}));
    m_backendStopped = false;
  }

  void offlineStartKeepsTheAccountUntilTheBackendAnswers() {
    m_fixture.backend.signUp("till@shop.example");
    AuthDevice till(m_fixture, testKeychain());
    QCOMPARE(till.startSignedIn("till@shop.example", kPassword), std::nullopt);
    QCOMPARE(awaitTask(till.auth->updateStoreProfile("Till Owner", "01099887766", "بقالة النور")), std::nullopt);
    const QString id = *till.auth->currentUserId();
    const QString renewalToken = till.client->auth()->session()->refreshToken;
    AuthDevice leaving(m_fixture);
    QCOMPARE(leaving.startSignedIn("till@shop.example", kPassword), std::nullopt);
    awaitTask(leaving.localDb->enqueueOperation("sales", "insert", "s9", {{"id", "s9"}}));

    // Overnight with the backend down: the access token has expired by the morning.
    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(8 * 3600));
    stopBackend();
    LogCapture log;
    till.restart();
    QVERIFY(till.auth->isLoggedIn());
    QCOMPARE(till.auth->activeUserId(), id);
    QVERIFY(till.auth->isOwner());
    QCOMPARE(till.auth->profile().value("shop_name").toString(), QStringLiteral("بقالة النور"));
    // The renewal and the profile's reload went on after the start and failed for want of an answer.
    QTRY_VERIFY(till.auth->profile().contains("error"));
    QVERIFY(till.auth->isLoggedIn());
    QCOMPARE(till.client->auth()->session()->refreshToken, renewalToken);
    QVERIFY(log.linesStartingWith("[AuthService] User no longer exists").isEmpty());

    // A sign-out asked for offline still empties that device.
    awaitTask(leaving.auth->logout());
    QVERIFY(!leaving.auth->isLoggedIn());
    QCOMPARE(awaitTask(leaving.localDb->getPendingCount()), 0);

    startBackend();
    QSignalSpy stores(till.auth.get(), &AuthService::storeSignedIn);
    awaitTask(till.auth->refreshProfile());
    QVERIFY(till.auth->isLoggedIn());
    QVERIFY(!till.auth->profile().contains("error"));
    QVERIFY(till.client->auth()->session()->refreshToken != renewalToken);  // renewed, not signed in afresh
    QCOMPARE(till.auth->profile().value("full_name").toString(), QStringLiteral("Till Owner"));
    QVERIFY(stores.isEmpty());  // the store was announced at the offline start already
  }

  // The till starts overnight while the backend takes connections and answers nothing: the kept session comes back
  // with its renewal still waiting, and the account opens from the kept profile at once instead of waiting for it.
  void startDoesNotWaitForABackendThatDoesNotAnswer() {
    m_fixture.backend.signUp("silent@shop.example");
    AuthDevice till(m_fixture);
    QCOMPARE(till.startSignedIn("silent@shop.example", kPassword), std::nullopt);
    QCOMPARE(awaitTask(till.auth->updateStoreProfile("Silent Owner", "01099887711", "بقالة الصمت")), std::nullopt);
    const QString id = *till.auth->currentUserId();

    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(8 * 3600));
    stopBackend();
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, quint16(QUrl(m_fixture.backend.url()).port())));
    QList<QTcpSocket*> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
      while (QTcpSocket* socket = silent.nextPendingConnection()) held << socket;
    });
    till.rebuild();
    QCoro::Task<void> recovery = till.client->auth()->recoverSession();
    QTRY_VERIFY(till.client->auth()->session().has_value());
    QTRY_VERIFY(!held.isEmpty());  // the renewal is asked for and waits

    awaitTask(till.auth->init());
    QVERIFY(till.auth->isLoggedIn());
    QCOMPARE(till.auth->activeUserId(), id);
    QVERIFY(till.auth->isOwner());
    QCOMPARE(till.auth->profile().value("shop_name").toString(), QStringLiteral("بقالة الصمت"));

    // The backend drops the connections unanswered: the session is kept for a later renewal.
    for (QTcpSocket* socket : held) socket->abort();
    silent.close();
    awaitTask(std::move(recovery));
    QTRY_VERIFY(till.auth->profile().contains("error"));
    QVERIFY(till.auth->isLoggedIn());
    QVERIFY(till.client->auth()->session().has_value());
  }

  void keptSessionAtStart_data() {
    QTest::addColumn<bool>("revoked");
    QTest::newRow("renewed") << false;
    QTest::newRow("revoked on the server") << true;
  }

  // The program starts the next day with the backend up: a session the server still knows is renewed without a new
  // sign-in; one it revoked starts signed out. Either way the events that follow are handled once each.
  void keptSessionAtStart() {
    QFETCH(bool, revoked);
    const QString email = QStringLiteral("kept-%1@shop.example").arg(revoked);
    m_fixture.backend.signUp(email);
    AuthDevice till(m_fixture);
    QCOMPARE(till.startSignedIn(email, kPassword), std::nullopt);
    const QString id = *till.auth->currentUserId();
    const QString renewalToken = till.client->auth()->session()->refreshToken;
    if (revoked) m_fixture.backend.sql("delete from auth.refresh_tokens where user_id = '" + id + "'");

    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(26 * 3600));
    till.restart();
    QCOMPARE(till.auth->isLoggedIn(), !revoked);
    QCOMPARE(till.client->auth()->session().has_value(), !revoked);
    if (revoked) {
      QVERIFY(!till.auth->currentUser());
      QVERIFY(till.auth->profile().isEmpty());
      QCOMPARE(till.auth->activeUserId(), QString());
      QCOMPARE(awaitTask(till.auth->login(email, kPassword)), std::nullopt);
    } else {
      QCOMPARE(till.auth->activeUserId(), id);
      QVERIFY(till.auth->isOwner());
      QVERIFY(till.client->auth()->session()->refreshToken != renewalToken);
    }

    // A second init only reloads the profile: the server's end of the session below is followed once.
    awaitTask(till.auth->init());
    QVERIFY(till.auth->isLoggedIn());
    int signOutSteps = 0;
    till.auth->addSignOutStep([&]() -> QCoro::Task<void> {
      ++signOutSteps;
      co_return;
    });
    m_fixture.backend.sql("delete from auth.refresh_tokens where user_id = '" + id + "'");
    QVERIFY(failureOf(till.client->auth()->refreshSession()));
    QTRY_VERIFY(!till.auth->isLoggedIn());
    QCOMPARE(signOutSteps, 1);
  }

  void editedProfileCacheIsRemovedAndGrantsNothing() {
    AuthDevice owner(m_fixture);
    m_fixture.backend.signUp("boss@shop.example");
    QCOMPARE(owner.startSignedIn("boss@shop.example", kPassword), std::nullopt);
    QCOMPARE(awaitTask(owner.auth->createEmployee("clerk@shop.example", "Clerk", "", "clerk-pass", {{"sales", true}})),
             std::nullopt);
    AuthDevice clerk(m_fixture, testKeychain());
    QCOMPARE(clerk.startSignedIn("clerk@shop.example", "clerk-pass"), std::nullopt);
    QVERIFY(clerk.auth->isEmployee());
    const QString entryKey = QStringLiteral("cached_profile_") + *clerk.auth->currentUserId();

    // The cached role raised to owner by hand, its signature left as it was.
    QJsonObject entry = QJsonDocument::fromJson(clerk.preferences->value(entryKey).toString().toUtf8()).object();
    QJsonObject payload = QJsonDocument::fromJson(entry.value("payload").toString().toUtf8()).object();
    QJsonObject profile = payload.value("profile").toObject();
    QCOMPARE(profile.value("role").toString(), QStringLiteral("employee"));
    profile.insert("role", "user");
    profile.remove("owner_id");
    payload.insert("profile", profile);
    entry.insert("payload", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    clerk.preferences->setValue(entryKey, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));

    stopBackend();
    LogCapture log;
    clerk.restart();
    QCOMPARE(log.linesStartingWith("[AuthService] CACHE TAMPERING DETECTED FOR " + entryKey).size(), 1);
    QVERIFY(log.linesStartingWith("[AuthService] Signed in to store").isEmpty());
    QVERIFY(!clerk.preferences->contains(entryKey));
    QVERIFY(clerk.auth->isLoggedIn());
    QVERIFY(!clerk.auth->isOwner());
    QVERIFY(!clerk.auth->isEmployee());
    QCOMPARE(clerk.auth->grantedPermissions(), QStringList());

    startBackend();
    QSignalSpy stores(clerk.auth.get(), &AuthService::storeSignedIn);
    awaitTask(clerk.auth->refreshProfile());
    QVERIFY(clerk.auth->isEmployee());
    QCOMPARE(clerk.auth->grantedPermissions(), QStringList{"sales"});
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.first().first().toString(), *owner.auth->currentUserId());
  }

  // A validly signed entry of another account (the owner's, kept aside while the owner was signed in on this device)
  // copied over the staff member's grants nothing.
  void anotherAccountsEntryGrantsNothing() {
    m_fixture.backend.signUp("chief@shop.example");
    AuthDevice till(m_fixture, testKeychain());
    QCOMPARE(till.startSignedIn("chief@shop.example", kPassword), std::nullopt);
    const QString ownerEntry = till.preferences->value("cached_profile_" + *till.auth->currentUserId()).toString();
    QCOMPARE(awaitTask(till.auth->createEmployee("cashier@shop.example", "Cashier", "", "cashier-pass", {})),
             std::nullopt);
    awaitTask(till.auth->logout());
    QCOMPARE(awaitTask(till.auth->login("cashier@shop.example", "cashier-pass")), std::nullopt);
    QVERIFY(till.auth->isEmployee());
    const QString entryKey = "cached_profile_" + *till.auth->currentUserId();
    till.preferences->setValue(entryKey, ownerEntry);

    stopBackend();
    LogCapture log;
    till.restart();
    QCOMPARE(log.linesStartingWith("[AuthService] CACHE TAMPERING DETECTED FOR " + entryKey).size(), 1);
    QVERIFY(!till.preferences->contains(entryKey));
    QVERIFY(!till.auth->isOwner());
    QCOMPARE(till.auth->grantedPermissions(), QStringList());
  }

  // Entries of the earlier format (the payload the profile alone) are bound to the account of their own key at the
  // first start after the upgrade, so an offline start still works; one planted after that grants nothing.
  void entriesOfTheEarlierFormatAreBoundOnce() {
    m_fixture.backend.signUp("upgrade@shop.example");
    AuthDevice till(m_fixture, testKeychain());
    QCOMPARE(till.startSignedIn("upgrade@shop.example", kPassword), std::nullopt);
    const QString entryKey = "cached_profile_" + *till.auth->currentUserId();
    const QByteArray key =
        QByteArray::fromBase64(awaitTask(till.credentials->read("profile_cache_key")).value_or(QString()).toLatin1());
    QVERIFY(!key.isEmpty());
    const auto earlierEntry = [&key](QJsonObject profile) {
      const QByteArray payload = QJsonDocument(profile).toJson(QJsonDocument::Compact);
      const QByteArray hash = QMessageAuthenticationCode::hash(payload, key, QCryptographicHash::Sha256).toHex();
      return QString::fromUtf8(
          QJsonDocument(QJsonObject{{"payload", QString::fromUtf8(payload)}, {"hash", QString::fromLatin1(hash)}})
              .toJson(QJsonDocument::Compact));
    };
    const QJsonObject profile = till.auth->profile();
    till.preferences->setValue(entryKey, earlierEntry(profile));
    till.preferences->remove("profile_cache_bound");

    stopBackend();
    till.restart();
    QVERIFY(till.auth->isOwner());
    QVERIFY(till.preferences->value("profile_cache_bound").toBool());
    const QJsonObject bound = QJsonDocument::fromJson(till.preferences->value(entryKey).toString().toUtf8()).object();
    QCOMPARE(QJsonDocument::fromJson(bound.value("payload").toString().toUtf8()).object().value("account").toString(),
             *till.auth->currentUserId());

    till.preferences->setValue(entryKey, earlierEntry(profile));
    till.restart();
    QVERIFY(!till.auth->isOwner());
    QVERIFY(!till.preferences->contains(entryKey));
  }

  void serverEndedSessionKeepsTheUnsentSales() {
    m_fixture.backend.signUp("night@shop.example");
    AuthDevice till(m_fixture);
    QCOMPARE(till.startSignedIn("night@shop.example", kPassword), std::nullopt);
    const QString id = *till.auth->currentUserId();
    awaitTask(till.localDb->enqueueOperation("sales", "insert", "s1", {{"id", "s1"}}));
    bool stepRan = false;
    till.auth->addSignOutStep([&]() -> QCoro::Task<void> {
      stepRan = true;
      co_return;
    });

    // The account's sessions are revoked on the server; the next renewal is refused.
    m_fixture.backend.sql("delete from auth.refresh_tokens where user_id = '" + id + "'");
    Clock::setFixed(QDateTime::currentDateTimeUtc().addSecs(2 * 3600));
    awaitTask(till.auth->refreshProfile());
    QTRY_VERIFY(!till.auth->isLoggedIn());
    QVERIFY(!till.client->auth()->session());
    QVERIFY(stepRan);
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 1);

    Clock::reset();
    QSignalSpy stores(till.auth.get(), &AuthService::storeSignedIn);
    QCOMPARE(awaitTask(till.auth->login("night@shop.example", kPassword)), std::nullopt);
    QCOMPARE(stores.size(), 1);
    QCOMPARE(stores.first().first().toString(), id);
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 1);
  }

  void anotherStoreWaitsUntilTheUnsentSalesAreSent() {
    m_fixture.backend.signUp("first-store@shop.example");
    m_fixture.backend.signUp("second-store@shop.example");
    AuthDevice till(m_fixture);
    QCOMPARE(till.startSignedIn("first-store@shop.example", kPassword), std::nullopt);
    awaitTask(till.localDb->cacheRecords("products", {QJsonObject{{"id", "p1"}, {"name", "أرز"}}}));
    awaitTask(till.localDb->enqueueOperation("sales", "insert", "s1", {{"id", "s1"}}));
    // The session ends without the user asking (here: its renewal token is refused).
    m_fixture.backend.sql("delete from auth.refresh_tokens where user_id = '" + *till.auth->currentUserId() + "'");
    QVERIFY(failureOf(till.client->auth()->refreshSession()));
    QTRY_VERIFY(!till.auth->isLoggedIn());

    QSignalSpy stores(till.auth.get(), &AuthService::storeSignedIn);
    QCOMPARE(awaitTask(till.auth->login("second-store@shop.example", kPassword)), kNotSent);
    QVERIFY(!till.auth->isLoggedIn());
    QVERIFY(!till.client->auth()->session());
    QVERIFY(stores.isEmpty());
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 1);

    // Once the first store's sales went out, the other store takes the device over and sees nothing of the first.
    const QList<SyncQueueData> pending = awaitTask(till.localDb->getPendingOperations());
    awaitTask(till.localDb->markOperationSynced(pending.first().id));
    QCOMPARE(awaitTask(till.auth->login("second-store@shop.example", kPassword)), std::nullopt);
    QCOMPARE(stores.size(), 1);
    QVERIFY(awaitTask(till.localDb->getCachedRecords("products")).isEmpty());
  }

  // A platform administrator never claimed the local data, so its sign-out leaves a store's unsent sales and the
  // claim for that store's next account.
  void anAdministratorsSignOutKeepsAStoresUnsentSales() {
    m_fixture.backend.signUp("corner@shop.example");
    m_fixture.backend.signUp("platform@zelmora.example");
    QVERIFY(m_fixture.backend.makeAdmin("platform@zelmora.example"));
    AuthDevice till(m_fixture);
    QCOMPARE(till.startSignedIn("corner@shop.example", kPassword), std::nullopt);
    const QString store = till.auth->activeUserId();
    awaitTask(till.localDb->enqueueOperation("sales", "insert", "s1", {{"id", "s1"}}));
    m_fixture.backend.sql("delete from auth.refresh_tokens where user_id = '" + store + "'");
    QVERIFY(failureOf(till.client->auth()->refreshSession()));
    QTRY_VERIFY(!till.auth->isLoggedIn());

    QCOMPARE(awaitTask(till.auth->login("platform@zelmora.example", kPassword)), std::nullopt);
    QVERIFY(till.auth->isAdmin());
    awaitTask(till.auth->logout());
    QVERIFY(!till.auth->isLoggedIn());
    QCOMPARE(awaitTask(till.localDb->getPendingCount()), 1);
    QCOMPARE(till.preferences->value("local_data_store_id").toString(), store);
  }

 private:
  void stopBackend() {
    m_fixture.backend.stopServer();
    m_backendStopped = true;
  }
  void startBackend() {
    QVERIFY(m_fixture.backend.restartServer({}));
    m_backendStopped = false;
  }

  BackendClientFixture m_fixture;
  bool m_backendStopped = false;
};

QTEST_GUILESS_MAIN(AuthSessionTest)
#include "tst_auth_session.moc"
