/*
 * Writes settings through one store, ends it and reads them back through a second on the same
 * path, then checks that the default path follows the data folder.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "platform/key_value_store.h"

// The preferences file: what one instance writes, the next start reads back; removed keys stay removed.
class KeyValueStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void valuesSurviveARestart() {
    QTemporaryDir folder;
    const QString path = folder.filePath("preferences.ini");
    {
      // The scope ends this store before the second opens the same path, so the two never overlap.
      KeyValueStore store(path);
      QVERIFY(!store.contains("last_pull_products"));
      QVERIFY(!store.value("last_pull_products").isValid());
      store.setValue("last_pull_products", "2025-03-01T08:15:00.000Z");
      store.setValue("isDarkMode", true);
      store.setValue("cached_profile_9f1c", "{\"shop_name\":\"متجر الأمل\",\"role\":\"user\"}");
      store.setValue("gone", 5);
      store.remove("gone");
    }
    KeyValueStore reopened(path);
    QCOMPARE(reopened.value("last_pull_products").toString(), "2025-03-01T08:15:00.000Z");
    // toBool() also accepts the text "true", so this checks the value and not its stored type.
    QCOMPARE(reopened.value("isDarkMode").toBool(), true);
    QCOMPARE(reopened.value("cached_profile_9f1c").toString(), "{\"shop_name\":\"متجر الأمل\",\"role\":\"user\"}");
    QVERIFY(!reopened.contains("gone"));
    // Sorted so that the order of keys() does not matter; the exact list also rejects any extra
    // key.
    QStringList keys = reopened.keys();
    keys.sort();
    QCOMPARE(keys, (QStringList{"cached_profile_9f1c", "isDarkMode", "last_pull_products"}));
  }

  void defaultFileFollowsTheDataFolder() {
    QTemporaryDir folder;
    qputenv("ZELMORA_DATA_DIR", folder.path().toUtf8());
    QCOMPARE(KeyValueStore::defaultFilePath(), folder.filePath("zelmora.preferences.ini"));
    qunsetenv("ZELMORA_DATA_DIR");
  }
};

QTEST_GUILESS_MAIN(KeyValueStoreTest)
#include "tst_key_value_store.moc"
