#include <QUuid>
#include <QtTest>

#include "await_task.h"
#include "core/errors.h"
#include "platform/keychain_credential_store.h"

// The operating system's credential store through the real Secret Service that scripts/test starts. Without one
// these tests fail: a pass must mean secrets were really kept.
class KeychainCredentialStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void keepsReplacesAndRemovesSecrets() {
    KeychainCredentialStore store(QStringLiteral("Zelmora Pro tests ") + QUuid::createUuid().toString());
    const QString key = QStringLiteral("session:http://127.0.0.1:54321");
    try {
      QVERIFY(!awaitTask(store.read(key)));
      awaitTask(store.write(key, QStringLiteral("{\"refresh_token\":\"r-1\",\"name\":\"محمد\"}")));
      QCOMPARE(awaitTask(store.read(key)), QStringLiteral("{\"refresh_token\":\"r-1\",\"name\":\"محمد\"}"));
      awaitTask(store.write(key, QStringLiteral("second")));
      QCOMPARE(awaitTask(store.read(key)), QStringLiteral("second"));
      awaitTask(store.remove(key));
      QVERIFY(!awaitTask(store.read(key)));
      awaitTask(store.remove(key));  // already gone: not an error
    } catch (const CredentialStoreError& error) {
      QFAIL(qPrintable(
          QStringLiteral("No Secret Service answered (%1); run the tests through scripts/test.").arg(error.message())));
    }
  }
};

QTEST_GUILESS_MAIN(KeychainCredentialStoreTest)
#include "tst_keychain_credential_store.moc"
