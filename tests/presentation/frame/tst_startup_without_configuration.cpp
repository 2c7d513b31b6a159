#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "root_window_fixture.h"
#include "services/backend/backend_client.h"
#include "services/backend/supabase_service.h"
#include "services/remote/warehouse_service.h"

// A machine without `.env`: the program starts, its window opens, and a backend call fails with the Arabic
// configuration message instead of a crash or a silent nothing.
class StartupWithoutConfigurationTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOfflineAndSaysWhy() {
    QTemporaryDir home;
    QDir::setCurrent(home.path());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    for (const QString& path : SupabaseConfig::searchPaths()) QVERIFY2(!QFile::exists(path), qPrintable(path));

    awaitTask(SupabaseService::init());
    RootWindowFixture root;
    QVERIFY(root.open());

    BackendClient* client = ServiceLocator::find<BackendClient>();
    QVERIFY(!client->config().isValid());
    WarehouseService warehouses(
        client, [] { return QStringLiteral("owner-1"); }, nullptr);
    const std::optional<QString> message = awaitTask(warehouses.upsertWarehouse(WarehouseModel{.name = "الرئيسي"}));
    QVERIFY(message);
    QVERIFY2(message->contains(QStringLiteral("ملف إعدادات الخادم (.env) غير موجود")), qPrintable(*message));
    QVERIFY(awaitTask(warehouses.getWarehouses()).isEmpty());
    QVERIFY_THROWS_EXCEPTION(BackendConfigurationError, awaitTask(client->from("products").select().execute()));
  }
};

QTEST_MAIN(StartupWithoutConfigurationTest)
#include "tst_startup_without_configuration.moc"
