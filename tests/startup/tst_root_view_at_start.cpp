#include <QCoroSignal>
#include <QtTest>

#include "auth_device.h"
#include "await_task.h"
#include "memory_credential_store.h"
#include "presentation/frame/startup_state.h"
#include "presentation/frame/zelmora_app.h"
#include "services/auth/profile_cache.h"

namespace {

const QString kPassword = QStringLiteral("secret-pass");

// The credential store of a machine whose keyring is slow to answer: while `held`, each read waits for release().
class SlowCredentialStore : public QObject, public MemoryCredentialStore {
  Q_OBJECT

 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    if (held) co_await qCoro(this, &SlowCredentialStore::released);
    co_return co_await MemoryCredentialStore::read(key);
  }
  void release() {
    held = false;
    emit released();
  }

  bool held = false;

 signals:
  void released();
};

// Every screen the root view chose, in order, from the one it starts on.
class ShownViews {
 public:
  explicit ShownViews(ZelmoraApp& app) : m_app(app) {
    views << app.homeView();
    QObject::connect(&app, &ZelmoraApp::homeChanged, &app, [this] { views << m_app.homeView(); });
  }
  QStringList views;

 private:
  ZelmoraApp& m_app;
};

}  // namespace

// The root view at a start with a kept session, against the real local backend and the account service: it shows no
// screen it leaves at once. The account's step may run out of its budget while the kept profile is still being read
// (a keyring slow to answer on a loaded machine); the splash then stays until the profile decides the screen.
class RootViewAtStartTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void cleanup() {
    StartupState::instance().setServicesReady(false);
    if (m_backendStopped) QVERIFY(m_fixture.backend.restartServer({}));
    m_backendStopped = false;
  }

  void showsTheSplashUntilTheProfileDecides_data() {
    QTest::addColumn<bool>("storeSetUp");
    QTest::addColumn<bool>("profileKept");
    QTest::addColumn<bool>("backendInReach");
    QTest::addColumn<bool>("readyBeforeTheProfile");
    QTest::addColumn<QStringList>("views");

    const QStringList toMain{"SplashView", "MainView"};
    QTest::newRow("kept profile, read before the services are ready") << true << true << true << false << toMain;
    QTest::newRow("kept profile, services ready while it is read") << true << true << true << true << toMain;
    QTest::newRow("offline, kept profile, services ready while it is read") << true << true << false << true << toMain;
    QTest::newRow("store not set up yet, services ready while its profile is read")
        << false << true << true << true << QStringList{"SplashView", "SetupStoreView"};
    // Nothing kept and no backend: the read ends in its error, and the account's store is not known.
    QTest::newRow("offline, nothing kept")
        << true << false << false << true << QStringList{"SplashView", "SetupStoreView"};
  }

  void showsTheSplashUntilTheProfileDecides() {
    QFETCH(bool, storeSetUp);
    QFETCH(bool, profileKept);
    QFETCH(bool, backendInReach);
    QFETCH(bool, readyBeforeTheProfile);
    QFETCH(QStringList, views);

    const QString email = QStringLiteral("till%1@shop.example").arg(++m_accounts);
    m_fixture.backend.signUp(email, kPassword);
    auto credentials = std::make_shared<SlowCredentialStore>();
    AuthDevice till(m_fixture, credentials);
    QCOMPARE(till.startSignedIn(email, kPassword), std::nullopt);
    const QString phone = QStringLiteral("010998877%1").arg(m_accounts, 2, 10, QLatin1Char('0'));
    if (storeSetUp)
      QCOMPARE(awaitTask(till.auth->updateStoreProfile("صاحب المحل", phone, "بقالة النور")), std::nullopt);
    if (!profileKept) {
      for (const QString& key : till.preferences->keys())
        if (key.startsWith(QLatin1String(ProfileCache::kKeyPrefix))) till.preferences->remove(key);
    }
    if (!backendInReach) {
      m_fixture.backend.stopServer();
      m_backendStopped = true;
    }

    // The next start: the kept session taken back, then the account's step.
    till.rebuild();
    awaitTask(till.client->auth()->recoverSession());
    ZelmoraApp app({});
    app.watch(till.auth.get(), nullptr, nullptr);
    ShownViews shown(app);
    credentials->held = true;
    QCoro::Task<void> account = till.auth->init();
    if (readyBeforeTheProfile) {
      StartupState::instance().setServicesReady(true);
      QCOMPARE(shown.views, QStringList{"SplashView"});
      credentials->release();
      awaitTask(std::move(account));
    } else {
      credentials->release();
      awaitTask(std::move(account));
      StartupState::instance().setServicesReady(true);
    }
    QTRY_COMPARE(shown.views, views);
  }

 private:
  BackendClientFixture m_fixture;
  int m_accounts = 0;
  bool m_backendStopped = false;
};

QTEST_MAIN(RootViewAtStartTest)
#include "tst_root_view_at_start.moc"
