/*
 * Checks where the server's configuration is looked for and what happens when there is none. The
 * first test puts a `.env` where the README says and loads it; the second makes sure no searched
 * path exists, opens the window and follows the failure through a service and the client. Both
 * change the working directory and environment variables of the whole process, so each sets what
 * it needs before loading.
 */
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "core/service_locator.h"
#include "presentation/frame/root_window.h"
#include "root_window_fixture.h"
#include "services/backend/backend_client.h"
#include "services/backend/supabase_service.h"
#include "services/remote/warehouse_service.h"

// A machine without `.env`: the program starts, its window opens, and a backend call fails with the Arabic
// configuration message instead of a crash or a silent nothing. A user who puts `.env` where the README says is
// read.
class StartupWithoutConfigurationTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheFolderTheReadmeNames() {
    QFile readme(QStringLiteral(ZELMORA_SOURCE_DIR "/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    // Captures what stands between `~/` and the closing backtick, so the folder comes from the
    // README's text and a change there is tested too.
    static const QRegularExpression linuxFolder(QStringLiteral("`~/([^`]+)` on Linux"));
    const QRegularExpressionMatch named = linuxFolder.match(QString::fromUtf8(readme.readAll()));
    QVERIFY2(named.hasMatch(), "the README names no Linux folder for .env");

    QTemporaryDir home, working;
    // An empty working directory keeps a developer's own `.env` from being picked up.
    QDir::setCurrent(working.path());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    // XDG_CONFIG_HOME takes precedence over the `.config` folder under HOME, so it has to go for
    // the temporary home to count.
    qunsetenv("XDG_CONFIG_HOME");
    prepareAppearance();  // the program's names, which choose its configuration folder
    QVERIFY(QDir(home.path()).mkpath(named.captured(1)));
    QFile env(QDir(home.filePath(named.captured(1))).filePath(QStringLiteral(".env")));
    QVERIFY(env.open(QIODevice::WriteOnly));
    env.write("SUPABASE_URL=https://readme.example\nSUPABASE_ANON_KEY=k\n");
    env.close();

    const SupabaseConfig config = SupabaseConfig::load();
    // Put back before the checks on `config`, because a failing QVERIFY leaves the function at
    // once.
    qputenv("HOME", oldHome);
    if (!oldConfig.isNull()) qputenv("XDG_CONFIG_HOME", oldConfig);
    QVERIFY2(config.isValid(), qPrintable(config.error));
    QCOMPARE(config.sourcePath, env.fileName());
    QCOMPARE(config.url, QStringLiteral("https://readme.example"));
  }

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
    // The same missing configuration surfaces in three ways: the write above returns a message,
    // this read gives an empty list, and the bare client throws.
    QVERIFY(awaitTask(warehouses.getWarehouses()).isEmpty());
    QVERIFY_THROWS_EXCEPTION(BackendConfigurationError, awaitTask(client->from("products").select().execute()));
  }
};

QTEST_MAIN(StartupWithoutConfigurationTest)
#include "tst_startup_without_configuration.moc"
