#include "backend_client_fixture.h"
#include "backup_fixture.h"
#include "core/errors.h"
#include "fake_host_resolver.h"
#include "platform/key_value_store.h"
#include "services/invoices/invoice_payment_rows.h"
#include "services/network/network_service.h"
#include "startup/service_registration.h"
#include "services/sync/sync_service.h"
#include "store_documents.h"

namespace {

QList<QJsonObject> where(const QList<QJsonObject>& documents, const QString& key, const QString& value) {
  QList<QJsonObject> found;
  for (const QJsonObject& document : documents)
    if (document.value(key).toVariant().toString() == value) found.append(document);
  return found;
}

}  // namespace

// A backup taken in one store and restored while signed in to another: every record carries the new store and a
// new id, every reference inside the backup follows its record, and the other store's rows on the backend, which
// share the old ids, are never touched: the upload of the restored records is refused nowhere.
class BackupOtherStoreTest : public QObject, public BackupFixture {
  Q_OBJECT

 private:
  BackendClientFixture m_server;
  std::unique_ptr<BackendClient> m_first;
  std::unique_ptr<BackendClient> m_second;
  // The sync engine's reachability (in reach until a check says otherwise; none is made here) and its stamps.
  NetworkService m_network{std::make_unique<FakeHostResolver>(), QStringLiteral("backend.test"),
                           QStringLiteral("resolver.test")};
  KeyValueStore m_preferences{temporary.filePath(QStringLiteral("preferences.ini"))};

  void signInAs(BackendClient& client) {
    const QString id = client.auth()->currentUser()->id;
    account.signIn(BackendUser{id, {}, {}}, {{"id", id}, {"shop_name", "متجر الأمل"}});
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    m_first = m_server.ownerClient(QStringLiteral("first@shop.example"));
    m_second = m_server.ownerClient(QStringLiteral("second@shop.example"));
    setUpRepository();
  }

  void restoredUnderNewIdsAndUploadedWithoutRefusal() {
    // The first store's records are on the backend and in its backup, where the sale names its creator.
    const QString firstStore = m_first->auth()->currentUser()->id;
    auto original = StoreDocuments::documents(firstStore);
    resetRepository();
    setUpBackup();
    signInAs(*m_first);
    for (auto it = original.begin(); it != original.end(); ++it) {
      seed(it.key(), it.value());
      for (const QJsonObject& document : it.value())
        awaitTask(db->enqueueOperation(it.key(), "upsert", document.value("id").toVariant().toString(), document));
    }
    SyncService firstDevice(*db, *m_first, storeAccountOf(*auth), m_network, m_preferences);
    awaitTask(firstDevice.pushPendingOperations());
    QCOMPARE(firstDevice.failedCount(), 0);
    QCOMPARE(awaitTask(db->getPendingCount()), 0);
    original["sales"][0].insert("created_by", firstStore);
    seed("sales", {original["sales"][0]});
    QCOMPARE(awaitTask(backup->exportFullDatabaseJson()), std::nullopt);
    chooser.file = QDir(sharing.picked.path()).filePath(sharedFiles().value(0));

    // The second store's device restores it, and its sync engine carries the restored records up.
    resetRepository();
    SyncService secondDevice(*db, *m_second, storeAccountOf(*auth), m_network, m_preferences);
    setUpBackup(nullptr, &secondDevice);
    signInAs(*m_second);
    const QString secondStore = m_second->auth()->currentUser()->id;
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);

    QSet<QString> originalIds;
    for (const QList<QJsonObject>& documents : original)
      for (const QJsonObject& document : documents) originalIds.insert(document.value("id").toVariant().toString());
    QHash<QString, QList<QJsonObject>> restored;
    for (auto it = original.begin(); it != original.end(); ++it) {
      restored[it.key()] = cachedTable(it.key());
      QCOMPARE(restored[it.key()].size(), it.value().size());
      for (const QJsonObject& document : restored[it.key()]) {
        QCOMPARE(document.value("user_id").toString(), secondStore);
        QVERIFY2(!originalIds.contains(document.value("id").toString()), qPrintable(it.key()));
      }
    }

    // Each sale's lines and customer are found again under their new ids, with their own contents.
    const QList<QJsonObject> persons = restored["persons"];
    for (const QJsonObject& sale : restored["sales"]) {
      const QList<QJsonObject> lines = where(restored["sale_items"], "sale_id", sale.value("id").toString());
      QCOMPARE(lines.size(), sale.value("is_deleted").toBool() ? 0 : 1);
      if (sale.value("is_deleted").toBool()) continue;
      QCOMPARE(where(persons, "id", sale.value("customer_id").toString()).value(0).value("name").toString(),
               QString("أحمد علي"));
      const QJsonObject product = where(restored["products"], "id", lines[0].value("product_id").toString()).value(0);
      QCOMPARE(product.value("name").toString(), QString("شاي"));
      QCOMPARE(lines[0].value("warehouse_id"), sale.value("warehouse_id"));
      QCOMPARE(sale.value("created_by"), QJsonValue(QJsonValue::Null));
      QCOMPARE(sale.value("created_by_name").toString(), QString("سارة"));
    }
    const QJsonObject tea = where(restored["products"], "name", "شاي").value(0);
    const QJsonObject warehouse = restored["warehouses"].value(0);
    QCOMPARE(tea.value("supplier_id").toString(), where(persons, "name", "شركة النور").value(0).value("id").toString());
    const QJsonObject stockRow = restored["warehouse_stocks"].value(0);
    QCOMPARE(stockRow.value("product_id"), tea.value("id"));
    QCOMPARE(stockRow.value("warehouse_id"), warehouse.value("id"));
    const QJsonObject movement = restored["item_movements"].value(0);
    QCOMPARE(movement.value("product_id"), tea.value("id"));
    QCOMPARE(movement.value("warehouse_id"), warehouse.value("id"));
    const QJsonObject purchaseLine = restored["purchase_items"].value(0);
    QCOMPARE(purchaseLine.value("purchase_id"), restored["purchases"].value(0).value("id"));
    QCOMPARE(purchaseLine.value("product_id"), tea.value("id"));
    QVERIFY(restored["categories"].value(0).value("id").toString() != "7");

    // The payment rows still name their invoices, as the invoice editors look for them.
    const QList<SaleModel> sales = awaitTask(repo->getSales());
    const QList<PurchaseModel> purchases = awaitTask(repo->getPurchases());
    for (const QJsonObject& row : restored["vault_transactions"]) {
      const VaultTransactionModel payment = VaultTransactionModel::fromMap(row);
      const qsizetype invoice = payment.type == "sale" ? InvoicePaymentRows::ofSales(sales).invoiceOf(payment)
                                                       : InvoicePaymentRows::ofPurchases(purchases).invoiceOf(payment);
      QVERIFY2(invoice >= 0, qPrintable(payment.title));
      if (payment.type == "sale") QCOMPARE(payment.notes, sales[invoice].id);
      if (payment.type == "purchase") QCOMPARE(payment.title, "فاتورة شراء #" + purchases[invoice].id->left(8));
      QCOMPARE(where(persons, "id", *payment.personId).size(), 1);
    }

    // The first store's rows are where the old ids point: uploading the backup as it was would be refused.
    QJsonObject collision = original["products"][0];
    collision.insert("user_id", secondStore);
    QVERIFY_THROWS_EXCEPTION(BackendError, awaitTask(m_second->from("products").upsert(collision).execute()));

    // The restored records went up as the second store without a refusal, and the first store's stay as they were.
    QTRY_COMPARE(awaitTask(db->getPendingCount()), 0);
    QCOMPARE(secondDevice.failedCount(), 0);
    QCOMPARE(awaitTask(m_second->from("sales").select("id").execute()).size(), 2);
    QCOMPARE(awaitTask(m_second->from("warehouse_stocks").select("stock").execute()),
             (QJsonArray{QJsonObject{{"stock", 10}}}));
    const QJsonArray firstSale =
        awaitTask(m_first->from("sales").select("customer_id").eq("id", StoreDocuments::kSale).execute());
    QCOMPARE(firstSale, (QJsonArray{QJsonObject{{"customer_id", StoreDocuments::kCustomer}}}));
  }
};

QTEST_MAIN(BackupOtherStoreTest)
#include "tst_backup_other_store.moc"
