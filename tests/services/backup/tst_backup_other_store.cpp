#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

#include "backend_client_fixture.h"
#include "backup_fixture.h"
#include "core/errors.h"
#include "fake_host_resolver.h"
#include "platform/key_value_store.h"
#include "services/backup/backend_columns.h"
#include "services/invoices/invoice_payment_rows.h"
#include "services/network/network_service.h"
#include "services/sync/sync_service.h"
#include "services/sync/sync_tables.h"
#include "startup/service_registration.h"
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
    QSignalSpy reloads(&secondDevice, &SyncService::tablesPulled);
    QCOMPARE(awaitTask(backup->restoreFromBackup()), std::nullopt);
    // The screens showing the restored tables reload at once, from the cache.
    QCOMPARE(reloads.size(), 1);
    QCOMPARE(reloads.first().first().toStringList(), SyncTables::dataTables());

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
    // A whole cycle followed the push: its pulls brought the store's rows back, and the screens reloaded again.
    QTRY_VERIFY(secondDevice.lastSyncTime().isValid());
    QTRY_COMPARE(reloads.size(), 2);
    QCOMPARE(awaitTask(m_second->from("sales").select("id").execute()).size(), 2);
    QCOMPARE(awaitTask(m_second->from("warehouse_stocks").select("stock").execute()),
             (QJsonArray{QJsonObject{{"stock", 10}}}));
    const QJsonArray firstSale =
        awaitTask(m_first->from("sales").select("customer_id").eq("id", StoreDocuments::kSale).execute());
    QCOMPARE(firstSale, (QJsonArray{QJsonObject{{"customer_id", StoreDocuments::kCustomer}}}));
  }

  // A backup of another store whose documents name records it does not hold: a line whose sale was left out, a
  // sale's customer, a stock row's product. Those ids are the other store's rows on the backend, which refuses a row
  // naming them for good; the restore clears such a reference where the column may be null and leaves the record
  // out otherwise, so everything it keeps goes up.
  void referencesToRecordsNotRestoredAreClearedOrLeftOut() {
    const QString firstStore = m_first->auth()->currentUser()->id;
    m_server.backend.sql(QStringLiteral("insert into public.persons (id, user_id) values ('foreign-customer', '%1');"
                                        "insert into public.products (id, user_id) values ('foreign-product', '%1');"
                                        "insert into public.warehouses (id, user_id) values ('foreign-store', '%1');"
                                        "insert into public.sales (id, user_id) values ('foreign-sale', '%1');")
                             .arg(firstStore));
    const auto stamped = [&](QJsonObject document) {
      document.insert("user_id", firstStore);
      return document;
    };
    const QJsonObject data{{"sales", QJsonArray{stamped({{"id", "kept-sale"},
                                                         {"date", "2024-03-05T10:00:00.000"},
                                                         {"total", 5},
                                                         {"customer_id", "foreign-customer"},
                                                         {"warehouse_id", "foreign-store"}})}},
                           {"sale_items", QJsonArray{stamped({{"id", "kept-line"},
                                                              {"sale_id", "kept-sale"},
                                                              {"product_id", "foreign-product"},
                                                              {"product_name", "شاي"},
                                                              {"quantity", 1},
                                                              {"price", 5}}),
                                                     stamped({{"id", "orphan-line"},
                                                              {"sale_id", "foreign-sale"},
                                                              {"product_name", "شاي"},
                                                              {"quantity", 1},
                                                              {"price", 5}})}},
                           {"warehouse_stocks", QJsonArray{stamped({{"id", "orphan-stock"},
                                                                    {"warehouse_id", "foreign-store"},
                                                                    {"product_id", "foreign-product"},
                                                                    {"stock", 3}})}}};
    chooser.file = temporary.filePath(QStringLiteral("other-store.json"));
    QFile file(chooser.file);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"version", "1.0"}, {"data", data}}).toJson());
    file.close();

    resetRepository();
    SyncService device(*db, *m_second, storeAccountOf(*auth), m_network, m_preferences);
    setUpBackup(nullptr, &device);
    signInAs(*m_second);
    QCOMPARE(awaitTask(backup->restoreFromBackup()),
             QString("تمت استعادة النسخة الاحتياطية، لكن تم تخطي سجلات تالفة تعذرت قراءتها (عددها: 2)."));
    QVERIFY(cachedTable("warehouse_stocks").isEmpty());
    const QList<QJsonObject> lines = cachedTable("sale_items");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].value("product_id"), QJsonValue(QJsonValue::Null));
    QCOMPARE(lines[0].value("sale_id"), cachedTable("sales").value(0).value("id"));

    QTRY_COMPARE(awaitTask(db->getPendingCount()), 0);
    // The pull that follows the push ends before the device does.
    QTRY_VERIFY(!device.isSyncing());
    QCOMPARE(device.failedCount(), 0);
    QCOMPARE(awaitTask(m_second->from("sales").select("customer_id,warehouse_id").eq("total", 5).execute()),
             (QJsonArray{QJsonObject{{"customer_id", QJsonValue::Null}, {"warehouse_id", QJsonValue::Null}}}));
  }

  // The restore checks documents against the backend's columns as the schema makes them.
  void columnsAreTheBackendSchemas() {
    for (const QString& table : SyncTables::dataTables()) {
      const QString described = m_server.backend.sql(
          QStringLiteral("select string_agg(column_name || ' ' || data_type || ' ' || is_nullable, ',' order by "
                         "ordinal_position) from information_schema.columns where table_schema = 'public' and "
                         "table_name = '%1'")
              .arg(table));
      const auto typeName = [](BackendColumns::Kind kind) {
        switch (kind) {
          case BackendColumns::Kind::Text:
            return "text";
          case BackendColumns::Kind::Uuid:
            return "uuid";
          case BackendColumns::Kind::Number:
            return "double precision";
          case BackendColumns::Kind::Integer:
            return "integer";
          case BackendColumns::Kind::Boolean:
            return "boolean";
          case BackendColumns::Kind::Time:
            return "timestamp with time zone";
          case BackendColumns::Kind::List:
            return "jsonb";
        }
        return "";
      };
      QStringList expected;
      for (const QString& name : BackendColumns::columnsOf(table)) {
        const BackendColumns::Column column = *BackendColumns::of(table, name);
        expected << name + ' ' + typeName(column.kind) + (column.nullable ? " YES" : " NO");
      }
      QCOMPARE(described, expected.join(','));
    }
  }
};

QTEST_MAIN(BackupOtherStoreTest)
#include "tst_backup_other_store.moc"
