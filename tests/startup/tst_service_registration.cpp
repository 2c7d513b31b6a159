#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "memory_credential_store.h"
#include "platform/key_value_store.h"
#include "platform/package_information.h"
#include "services/auth/auth_service.h"
#include "services/backend/backend_client.h"
#include "services/biometric/biometric_service.h"
#include "services/devices/device_service.h"
#include "services/remote/warehouse_service.h"
#include "services/repository/local_repository.h"
#include "startup/service_registration.h"
#include "services/settings/currency_service.h"
#include "services/settings/settings_service.h"
#include "services/settings/theme_service.h"
#include "services/updates/app_update_service.h"
#include "temporary_store.h"
#include "test_account.h"

// The services as the application registers them: each built at its first lookup from the services it needs. The
// library hides what it does not export, so a registration must be found across its boundary both ways: what a
// test puts is found by the library's factories, and what they build is found by the test.
class ServiceRegistrationTest : public QObject {
  Q_OBJECT

 private slots:
  void factoriesAndTestsFindEachOthersServices() {
    TemporaryStore store;
    ServiceLocator::put(store.service.get());
    ServiceLocator::put(new KeyValueStore(store.folder.filePath(QStringLiteral("preferences.ini")), this));
    ServiceLocator::put(new BackendClient(SupabaseConfig::load({}), std::make_shared<MemoryCredentialStore>(), this));
    ServiceLocator::put(new WarehouseService(
        nullptr, [] { return QString(); }, store.service.get(), this));
    TestAccount account;
    ServiceLocator::put(&account.auth);
    registerServices();

    LocalRepository* repository = ServiceLocator::find<LocalRepository>();
    QCOMPARE(ServiceLocator::find<LocalDbService>(), store.service.get());
    account.signIn(BackendUser{"user-1", "sara@shop.example"});
    awaitTask(repository->addExpense(ExpenseModel{.title = QStringLiteral("كهرباء"), .amount = 120}));

    const QList<QJsonObject> expenses = awaitTask(store.service->getCachedRecords(QStringLiteral("expenses")));
    QCOMPARE(expenses.size(), 1);
    QCOMPARE(expenses.first().value("created_by").toString(), QStringLiteral("user-1"));
    QVERIFY(ServiceLocator::remove<LocalRepository>());

    // The shell's services, built on the preferences file put first and the platform's own facilities.
    const QString deviceId = ServiceLocator::find<DeviceService>()->deviceId();
    QCOMPARE(ServiceLocator::find<KeyValueStore>()->value(QStringLiteral("unique_device_id")).toString(), deviceId);
    QVERIFY(ServiceLocator::find<SettingsService>()->is24Hour());  // not loaded yet: start-up loads it
    QVERIFY(!ServiceLocator::find<ThemeService>()->isDarkMode());
    QCOMPARE(ServiceLocator::find<CurrencyService>()->currencyCode(), QStringLiteral("EGP"));
    QVERIFY(!ServiceLocator::find<BiometricService>()->isEnabled());
    QCOMPARE(ServiceLocator::find<AppUpdateService>()->currentVersion(), buildVersion());
  }
};

QTEST_GUILESS_MAIN(ServiceRegistrationTest)
#include "tst_service_registration.moc"
