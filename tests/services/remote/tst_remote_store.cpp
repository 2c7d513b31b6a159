/*
 * Checks the remote services by what they leave behind: tests seed tables directly with insert,
 * call a service through awaitTask, then read the backend back with rows or stockOf and, where a
 * mirror matters, the local cache. Before a test, init signs up a new owner, opens a new cache
 * file and builds the services on both; cleanup drops the services ahead of the client and cache
 * they point into, then empties the tables. The services share one client, and some also take a
 * closure that reports the signed-in store, so a test can sign out by clearing a single member.
 * Refusals come back as optional text, with nullopt for success.
 */
#include <QJsonArray>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "services/localdb/local_db_service.h"
#include "services/remote/device_registry_service.h"
#include "services/remote/shared_settings_service.h"
#include "services/remote/stock_transfer_service.h"
#include "services/remote/store_reset_service.h"
#include "services/remote/warehouse_service.h"

namespace {

// Pairs a signed-in client with its user's id, which is also the key of the owner's profile row.
// The unique_ptr makes the pair movable but not copyable.
struct Store {
  std::unique_ptr<BackendClient> client;
  QString id;
};

// Keeps the order of the list, so a comparison checks the sorting as well as the contents.
QStringList namesOf(const QList<WarehouseModel>& warehouses) {
  QStringList names;
  for (const WarehouseModel& warehouse : warehouses) names << warehouse.name;
  return names;
}

}  // namespace

// The remote store's services against the real local backend, with a real record cache for their mirrors.
class RemoteStoreTest : public QObject {
  Q_OBJECT

 private slots:
  // A failed check here makes QtTest skip the test functions, so none of them runs without a
  // backend.
  void initTestCase() { QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error())); }

  void init() {
    // QtTest calls init before each data row too, so the counter moves on for rows as well as
    // tests. It gives every run its own account and cache file; cleanup does not truncate
    // profiles, so a repeated address would meet the rows of an earlier run.
    static int stores = 0;
    m_store = owner(QStringLiteral("owner-%1@shop.example").arg(++stores));
    m_localDb = std::make_unique<LocalDbService>(m_folder.filePath(QStringLiteral("cache-%1.sqlite").arg(stores)));
    m_localDb->init();
    m_signedInStore = m_store.id;
    // Reads the member when called instead of copying the id now, so a test that changes
    // m_signedInStore changes what the services already built will see.
    const auto store = [this] { return m_signedInStore; };
    BackendClient* client = m_store.client.get();
    // The services get raw pointers to the client and the cache and own neither, so both must
    // exist before this point and outlive the services.
    m_warehouses = std::make_unique<WarehouseService>(client, store, m_localDb.get());
    m_transfers = std::make_unique<StockTransferService>(client, m_localDb.get());
    m_registry = std::make_unique<DeviceRegistryService>(client, store);
    m_shared = std::make_unique<SharedSettingsService>(client, store);
    m_reset = std::make_unique<StoreResetService>(client, store);
  }

  // Tears down in the reverse of init's order: services first, then the cache and the client they
  // point to. The truncate goes through the fixture's own SQL access and so still works with the
  // client gone; its cascade also empties tables that refer to the listed ones, such as the
  // transfer items.
  void cleanup() {
    m_reset.reset();
    m_shared.reset();
    m_registry.reset();
    m_transfers.reset();
    m_warehouses.reset();
    m_localDb.reset();
    m_store = {};
    // Ids are unique across stores, so every test starts from empty tables.
    m_fixture.backend.sql(QStringLiteral(
        "truncate public.warehouses, public.products, public.persons, public.sales, public.item_movements, "
        "public.warehouse_stocks, public.stock_transfers, public.system_settings, public.user_devices, "
        "public.applied_stock_operations cascade"));
  }

  void warehousesDefaultFirstThenNameDescending() {
    seedWarehouses();
    // The rows go in as A, B, C. A leads because it is the default, and C before B shows the
    // descending order of the rest.
    QCOMPARE(namesOf(awaitTask(m_warehouses->getWarehouses())), (QStringList{"A", "C", "B"}));
    QCOMPARE(awaitTask(m_warehouses->getDefaultWarehouse())->id, QStringLiteral("wa"));
  }

  // Without a row the default warehouse holds the product's total less the other rows, any other nothing; reading
  // it writes no row.
  void stockWithoutARowIsTheWarehousesShare() {
    seedWarehouses();
    insert("products", {QJsonObject{{"id", "p7"}, {"name", "Seven"}, {"stock", 7}},
                        QJsonObject{{"id", "p0"}, {"name", "None"}, {"stock", 0}}});
    // The product has 7 in total, but wb is not the default and has no row, so it reports 0 and
    // not the total.
    QCOMPARE(awaitTask(m_warehouses->getProductStockInWarehouse("p7", "wb")), 0.0);
    QCOMPARE(awaitTask(m_warehouses->getProductStockInWarehouse("p0", "wa")), 0.0);
    QCOMPARE(awaitTask(m_warehouses->getProductStockInWarehouse("p7", "wa")), 7.0);
    QCOMPARE(rows("warehouse_stocks").size(), 0);
    // Once wb has a row of 3, the default's share shrinks to 7 - 3 = 4 although wa still has no
    // row of its own.
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wb"}, {"product_id", "p7"}, {"stock", 3}}});
    QCOMPARE(awaitTask(m_warehouses->getProductStockInWarehouse("p7", "wa")), 4.0);
    QCOMPARE(awaitTask(m_warehouses->getProductStockInWarehouse("p7", "wb")), 3.0);
    // The one row is the one inserted above; reading wa's computed share has not stored it.
    QCOMPARE(rows("warehouse_stocks").size(), 1);
  }

  void transferMovesStockAndWritesBothMovements() {
    seedWarehouses();
    // The product's total and wa's row agree at 8, so the source is covered by a stored row here
    // and not by a computed share.
    insert("products", {QJsonObject{{"id", "px"}, {"name", "شاي"}, {"stock", 8}}});
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wa"}, {"product_id", "px"}, {"stock", 8}}});
    StockTransferModel transfer{.fromWarehouseId = "wa", .toWarehouseId = "wb"};
    transfer.items = {StockTransferItemModel{.productId = "px", .quantity = 5}};
    // The id is set by the caller, which lets the same transfer be sent a second time below and be
    // recognised as a repeat.
    transfer.id = QStringLiteral("t-1");
    QCOMPARE(awaitTask(m_transfers->createStockTransfer(transfer)), std::nullopt);

    // 8 - 5 leaves 3 in the source. The target had no row before, so its 5 comes from the transfer
    // alone.
    QCOMPARE(stockOf("wa", "px"), 3.0);
    QCOMPARE(stockOf("wb", "px"), 5.0);
    // Sorting by date puts the outgoing movement first; the checks by index below depend on that
    // order.
    const QJsonArray movements = rows("item_movements", "date");
    QCOMPARE(movements.size(), 2);
    QCOMPARE(movements[0]["quantity"].toDouble(), -5.0);
    QCOMPARE(movements[0]["warehouse_id"].toString(), QStringLiteral("wa"));
    // The number in the note is the transfer's own number, 1 for the first transfer of a new
    // store, and the same number is expected in the listing below.
    QCOMPARE(movements[0]["notes"].toString(), QStringLiteral("تحويل مخزني #1 (صادر)"));
    QCOMPARE(movements[1]["quantity"].toDouble(), 5.0);
    QCOMPARE(movements[1]["notes"].toString(), QStringLiteral("تحويل مخزني #1 (وارد)"));
    for (const QJsonValue& movement : movements) {
      QCOMPARE(movement["type"].toString(), QStringLiteral("transfer"));
      // Looking the movement up by its backend id shows that the cache holds the same record and
      // not a local one with another id.
      QVERIFY(awaitTask(m_localDb->getCachedRecordById("item_movements", movement["id"].toString())));
    }
    // Both the reduced source row and the newly made target row must reach the cache.
    QCOMPARE(awaitTask(m_localDb->getCachedRecords("warehouse_stocks")).size(), 2);

    const QList<StockTransferModel> listed = awaitTask(m_transfers->getStockTransfers());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].transferNumber, 1);
    // The names of the warehouses and the product were not set on the transfer that was sent, so
    // the listing has to fill them in from the ids.
    QCOMPARE(listed[0].fromWarehouseName, QStringLiteral("A"));
    QCOMPARE(listed[0].toWarehouseName, QStringLiteral("B"));
    // QList::value gives a default item for an empty list, so a lost item fails the comparison
    // instead of reading out of range.
    QCOMPARE(listed[0].items.value(0).productName, QStringLiteral("شاي"));

    // Sent again (a lost reply): nothing moves twice.
    QCOMPARE(awaitTask(m_transfers->createStockTransfer(transfer)), std::nullopt);
    QCOMPARE(stockOf("wa", "px"), 3.0);
    QCOMPARE(rows("item_movements").size(), 2);

    // A new transfer of 5 from a source that holds 3 now is refused under the row's lock.
    transfer.id = QStringLiteral("t-2");
    QCOMPARE(awaitTask(m_transfers->createStockTransfer(transfer)),
             QStringLiteral("الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (3)"));
    QCOMPARE(stockOf("wa", "px"), 3.0);
    QCOMPARE(stockOf("wb", "px"), 5.0);
  }

  // Refused before anything is written: quantities that are not above 0, a product named twice, and stock the
  // source does not hold, its share included (the default warehouse without a row holds the product's total less
  // the other rows; another warehouse without a row holds nothing).
  void transfersTheSourceCannotCoverAreRefused_data() {
    // The numbers rest on the seed in the test body: a total of 10 with 4 in wb and no other row.
    // That gives the default wa a share of 10 - 4 = 6 and wc nothing. An empty failure text stands
    // for an accepted transfer.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<double>>("quantities");
    QTest::addColumn<QString>("failure");
    const QString tooMuch = QStringLiteral("الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (%1)");
    QTest::newRow("zero") << "wa" << QList<double>{0} << "يرجى إدخال كمية صحيحة أكبر من صفر";
    QTest::newRow("below zero") << "wa" << QList<double>{-1} << "يرجى إدخال كمية صحيحة أكبر من صفر";
    // The two lines add up to 2, well within the 6 available, so the refusal can come only from
    // the repetition and not from the stock.
    QTest::newRow("named twice") << "wa" << QList<double>{1, 1} << "لا يمكن تكرار الصنف في نفس التحويل";
    // 7 is one above the share of 6, and the row further down takes exactly 6, so the two rows pin
    // both sides of the limit. The message carries the amount available, not the amount asked for.
    QTest::newRow("above the default's share") << "wa" << QList<double>{7} << tooMuch.arg(6);
    QTest::newRow("from a warehouse without a row") << "wc" << QList<double>{1} << tooMuch.arg(0);
    QTest::newRow("within the default's share") << "wa" << QList<double>{6} << "";
  }

  void transfersTheSourceCannotCoverAreRefused() {
    QFETCH(QString, source);
    QFETCH(QList<double>, quantities);
    QFETCH(QString, failure);
    seedWarehouses();
    insert("products", {QJsonObject{{"id", "px"}, {"name", "X"}, {"stock", 10}}});
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wb"}, {"product_id", "px"}, {"stock", 4}}});
    // The target must differ from the source, or the refusal for equal warehouses would hide the
    // one under test. wb is left out because its stored 4 is part of the share calculation.
    StockTransferModel transfer{.fromWarehouseId = source, .toWarehouseId = source == "wa" ? "wc" : "wa"};
    for (double quantity : quantities)
      transfer.items << StockTransferItemModel{.productId = "px", .quantity = quantity};
    const std::optional<QString> answer = awaitTask(m_transfers->createStockTransfer(transfer));
    // A null QString equals an empty one, so nullopt matches the empty failure text of the
    // accepted row.
    QCOMPARE(answer.value_or(QString()), failure);
    QCOMPARE(rows("stock_transfers").size(), failure.isEmpty() ? 1 : 0);
    if (failure.isEmpty()) {
      // The whole share of 6 moves from wa to wc, and wb's 4 is untouched, so the total stays 10.
      QCOMPARE(stockOf("wa", "px"), 0.0);
      QCOMPARE(stockOf("wc", "px"), 6.0);
    }
  }

  void transferToTheSameWarehouseSendsNothing() {
    int requests = 0;
    // Counts replies that finish on the client's own network manager. A count of zero after the
    // refusal shows that it was decided on the device, which is also why no warehouses or products
    // are seeded here.
    connect(m_store.client->transport()->network(), &QNetworkAccessManager::finished, this, [&] { ++requests; });
    StockTransferModel transfer{.fromWarehouseId = "wa", .toWarehouseId = "wa"};
    transfer.items = {StockTransferItemModel{.productId = "px", .quantity = 1}};
    QCOMPARE(awaitTask(m_transfers->createStockTransfer(transfer)), QStringLiteral("لا يمكن التحويل لنفس المخزن"));
    QCOMPARE(requests, 0);
  }

  void transferWithAMissingProductLeavesNothing() {
    seedWarehouses();
    insert("products", {QJsonObject{{"id", "px"}, {"name", "X"}, {"stock", 10}}});
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wa"}, {"product_id", "px"}, {"stock", 10}}});
    StockTransferModel transfer{.fromWarehouseId = "wa", .toWarehouseId = "wb"};
    // The first line could be covered, 4 out of 10, and the second names an unknown product. The
    // order matters: the good line comes first, so any part of it that stayed behind would show in
    // the checks below.
    transfer.items = {StockTransferItemModel{.productId = "px", .quantity = 4},
                      StockTransferItemModel{.productId = "no-such-product", .quantity = 1}};
    const std::optional<QString> failure = awaitTask(m_transfers->createStockTransfer(transfer));
    // An unknown product is reported as a shortage with 0 available, not with a message of its
    // own.
    QCOMPARE(failure, QStringLiteral("الكمية المطلوبة أكبر من الرصيد المتاح في المخزن المصدر (0)"));
    QCOMPARE(rows("stock_transfers").size(), 0);
    QCOMPARE(rows("stock_transfer_items").size(), 0);
    QCOMPARE(rows("item_movements").size(), 0);
    QCOMPARE(stockOf("wa", "px"), 10.0);
    // The single row is the seeded one for wa; a second would mean that the target's row had
    // outlived the refused transfer.
    QCOMPARE(rows("warehouse_stocks").size(), 1);
    QVERIFY(awaitTask(m_localDb->getCachedRecords("item_movements")).isEmpty());
  }

  void warehouseStockChangesAddUp() {
    seedWarehouses();
    insert("products", {QJsonObject{{"id", "px"}, {"name", "X"}, {"stock", 10}}});
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wa"}, {"product_id", "px"}, {"stock", 10}}});
    // The amount is a change, not a new level. The first call has no row to start from and gives
    // 4; the second gives 4 - 1.5 = 2.5.
    awaitTask(m_warehouses->updateWarehouseStock("px", "wb", 4));
    awaitTask(m_warehouses->updateWarehouseStock("px", "wb", -1.5));
    QCOMPARE(stockOf("wb", "px"), 2.5);
    const QList<QJsonObject> cached = awaitTask(m_localDb->getCachedRecords("warehouse_stocks"));
    QCOMPARE(cached.size(), 1);  // the row changed here, mirrored
    QCOMPARE(cached.first()["stock"].toDouble(), 2.5);
  }

  void theDefaultWarehouseIsNeverDeleted() {
    seedWarehouses();
    // Caches wb by hand, as the seed goes straight to the backend. Without this the last check
    // would pass even if the deletion left the cache alone.
    awaitTask(m_localDb->cacheRecords("warehouses", {QJsonObject{{"id", "wb"}, {"name", "B"}, {"is_deleted", false}}}));
    QCOMPARE(awaitTask(m_warehouses->deleteWarehouse("wa")), QStringLiteral("لا يمكن حذف المخزن الرئيسي الافتراضي"));
    QCOMPARE(awaitTask(m_warehouses->deleteWarehouse("wb")), std::nullopt);
    QCOMPARE(namesOf(awaitTask(m_warehouses->getWarehouses())), (QStringList{"A", "C"}));
    QVERIFY(!awaitTask(m_localDb->getCachedRecordById("warehouses", "wb")));
  }

  void savingADefaultClearsTheOthersInTheBackendAndTheCache() {
    seedWarehouses();
    // Copies the backend's rows into the cache first, so the cache starts with wa as its default
    // and the clearing of that old flag can be observed.
    QList<QJsonObject> cached;
    for (const QJsonValue& row : rows("warehouses")) cached << row.toObject();
    awaitTask(m_localDb->cacheRecords("warehouses", cached));

    // Sorted by id, the rows are wa, wb, wc, so index 2 is wc; the next line guards that
    // assumption.
    WarehouseModel c = WarehouseModel::fromMap(rows("warehouses", "id").at(2).toObject());
    QCOMPARE(c.id, QStringLiteral("wc"));
    c.isDefault = true;
    c.name = QStringLiteral("C main");
    QCOMPARE(awaitTask(m_warehouses->upsertWarehouse(c)), std::nullopt);

    QStringList backendDefaults;
    for (const QJsonValue& row : rows("warehouses", "id"))
      if (row["is_default"].toBool()) backendDefaults << row["id"].toString();
    // The list holds the ids of all flagged rows, so it fails both when wa keeps its flag and when
    // wc does not get one.
    QCOMPARE(backendDefaults, QStringList{"wc"});
    QStringList cachedDefaults;
    for (const QJsonObject& row : awaitTask(m_localDb->getCachedRecords("warehouses")))
      if (row["is_default"].toBool()) cachedDefaults << row["id"].toString();
    QCOMPARE(cachedDefaults, QStringList{"wc"});
    // The new name shows that the whole saved record is mirrored and not just the default flag.
    QCOMPARE(awaitTask(m_localDb->getCachedRecordById("warehouses", "wc"))->value("name").toString(),
             QStringLiteral("C main"));
  }

  void settingsAndDevices() {
    QCOMPARE(awaitTask(m_shared->getSetting("currency")), std::nullopt);
    QCOMPARE(awaitTask(m_shared->saveSetting("currency", "ج.م")), SharedSettingsService::Saved::Yes);
    // A second save under the same key replaces the value, so the read below returns the later
    // one.
    QCOMPARE(awaitTask(m_shared->saveSetting("currency", "ر.س")), SharedSettingsService::Saved::Yes);
    QCOMPARE(awaitTask(m_shared->getSetting("currency")), QStringLiteral("ر.س"));

    UserDeviceModel device{.userId = m_store.id, .deviceId = "device-1", .deviceName = "كاشير 1"};
    awaitTask(m_registry->registerDevice(device));
    device.deviceName = QStringLiteral("كاشير الفرع");
    // The same device id with another name must update the existing entry; a count of 1 with the
    // new name proves it.
    awaitTask(m_registry->registerDevice(device));
    const QList<UserDeviceModel> devices = awaitTask(m_registry->getUserDevices(m_store.id));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().deviceName, QStringLiteral("كاشير الفرع"));
    awaitTask(m_registry->unregisterDevice("device-1"));
    QVERIFY(awaitTask(m_registry->getUserDevices(m_store.id)).isEmpty());

    m_signedInStore.clear();  // nobody signed in: nothing is sent
    // The currency was saved above and still exists, so the empty answer comes from the missing
    // store id. Saving in that state reports NotSent, which callers can tell apart from Yes.
    QCOMPARE(awaitTask(m_shared->getSetting("currency")), std::nullopt);
    QCOMPARE(awaitTask(m_shared->saveSetting("currency", "$")), SharedSettingsService::Saved::NotSent);
  }

  void resetRemovesTheChosenGroups_data() {
    // The seeded balance of 80 is the opening 50 plus one sale of 30, so removing transactions
    // alone brings it back to 50. When persons are chosen too, the person is no longer live and
    // the balance stays at 80. Choosing products also takes the live warehouses from 2 to 1.
    QTest::addColumn<bool>("persons");
    QTest::addColumn<bool>("products");
    QTest::addColumn<bool>("transactions");
    // What is left afterwards: live persons, the person's balance, live sales, movements, live products, live
    // warehouses.
    QTest::addColumn<QList<double>>("left");
    QTest::newRow("transactions") << false << false << true << QList<double>{1, 50, 0, 0, 1, 2};
    QTest::newRow("persons and transactions") << true << false << true << QList<double>{0, 80, 0, 0, 1, 2};
    QTest::newRow("products") << false << true << false << QList<double>{1, 80, 1, 1, 0, 1};
    QTest::newRow("persons") << true << false << false << QList<double>{0, 80, 1, 1, 1, 2};
    QTest::newRow("nothing: only the stamp") << false << false << false << QList<double>{1, 80, 1, 1, 1, 2};
  }

  void resetRemovesTheChosenGroups() {
    QFETCH(bool, persons);
    QFETCH(bool, products);
    QFETCH(bool, transactions);
    QFETCH(QList<double>, left);
    insert("warehouses", {QJsonObject{{"id", "wa"}, {"name", "A"}, {"is_default", true}},
                          QJsonObject{{"id", "wb"}, {"name", "B"}, {"is_default", false}}});
    insert("persons", {QJsonObject{{"id", "c1"}, {"name", "عميل"}, {"opening_balance", 50}, {"balance", 80}}});
    insert("products", {QJsonObject{{"id", "p1"}, {"name", "X"}, {"stock", 4}}});
    insert("sales", {QJsonObject{{"id", "s1"}, {"total", 30}, {"customer_id", "c1"}}});
    insert("item_movements", {QJsonObject{{"id", "m1"}, {"product_id", "p1"}, {"quantity", -1}}});
    insert("warehouse_stocks", {QJsonObject{{"warehouse_id", "wa"}, {"product_id", "p1"}, {"stock", 4}}});

    QCOMPARE(awaitTask(m_reset->resetAllData(persons, products, transactions)), std::nullopt);
    const auto live = [this](const char* table) { return double(rows(table, "id", true).size()); };
    // Persons, sales, products and warehouses are counted by their live rows. The balance is read
    // without that filter, because a removed person stays in the table as a flagged row. Movements
    // are counted unfiltered, so a 0 there means that the rows are really gone.
    const QList<double> found{live("persons"),  rows("persons").first()["balance"].toDouble(),
                              live("sales"),    double(rows("item_movements").size()),
                              live("products"), live("warehouses")};
    QCOMPARE(found, left);
    // Stock rows go with the products and stay in the other cases, even when transactions are
    // removed.
    QCOMPARE(rows("warehouse_stocks").size(), products ? 0 : 1);
    // The stamp is expected in all data rows, including the one where no group is chosen.
    QVERIFY(!m_fixture.backend.sql("select last_data_reset from public.profiles where id = '" + m_store.id + "'")
                 .isEmpty());
  }

  void staffMayNotResetTheStore() {
    const QJsonObject staff{{"staff_email", "staff@shop.example"},
                            {"staff_password", "staff-pass"},
                            {"staff_permissions", QJsonObject{}},
                            {"staff_owner_id", m_store.id},
                            {"staff_full_name", "موظف"}};
    awaitTask(m_store.client->rpc("create_staff_user", staff));
    insert("products", {QJsonObject{{"id", "p1"}, {"name", "X"}}});
    // A second client gives the staff member a session of their own, while m_store.client stays
    // signed in as the owner and can still read the tables afterwards.
    auto staffClient = m_fixture.client();
    awaitTask(staffClient->auth()->signInWithPassword("staff@shop.example", "staff-pass"));
    // A staff member works in the owner's store.
    StoreResetService staffReset(staffClient.get(), [this] { return m_store.id; });

    // All three groups are asked for, so a reset that got through would remove the product counted
    // below.
    const std::optional<QString> refusal = awaitTask(staffReset.resetAllData(true, true, true));
    QCOMPARE(refusal, QStringLiteral("حذف بيانات المتجر متاح لصاحب المتجر فقط"));
    QCOMPARE(rows("products", "id", true).size(), 1);
  }

  void personsAreReadById() {
    insert("persons", {QJsonObject{{"id", "c1"}, {"name", "أحمد"}, {"phone", "0100"}}});
    QCOMPARE(awaitTask(m_warehouses->getPerson("c1"))->name, QStringLiteral("أحمد"));
    // An unknown id gives an empty result and not a person with blank fields.
    QVERIFY(!awaitTask(m_warehouses->getPerson("c2")));
  }

 private:
  // The client must be signed in before its user id can be read. The profile is inserted under
  // that same id, and the reset test later looks for its stamp in this row.
  Store owner(const QString& email) {
    Store store;
    store.client = m_fixture.ownerClient(email);
    store.id = store.client->auth()->currentUser()->id;
    const QJsonObject profile{{"id", store.id}, {"email", email}, {"shop_name", "متجر"}};
    awaitTask(store.client->from("profiles").insert(profile).execute());
    return store;
  }

  // Has exactly one default, and ids and names sort alike. Tests rely on both: wa is the source
  // whose share is computed, and wc is the last row by id.
  void seedWarehouses() {
    insert("warehouses", {QJsonObject{{"id", "wa"}, {"name", "A"}, {"is_default", true}},
                          QJsonObject{{"id", "wb"}, {"name", "B"}, {"is_default", false}},
                          QJsonObject{{"id", "wc"}, {"name", "C"}, {"is_default", false}}});
  }

  // Writes through the client and bypasses the services, so the local cache learns nothing of
  // these rows. The wait ends the insert before the test goes on.
  void insert(const char* table, const QList<QJsonObject>& records) {
    QJsonArray array;
    for (const QJsonObject& record : records) array.append(record);
    awaitTask(m_store.client->from(table).insert(array).execute());
  }

  // Returns the backend's rows, not the cached ones, and includes those flagged as deleted unless
  // liveOnly is set. The table must have the order column, and is_deleted as well when liveOnly is
  // used.
  QJsonArray rows(const char* table, const char* order = "id", bool liveOnly = false) {
    TableQuery query = m_store.client->from(table).select().order(order);
    // The result is dropped, so this depends on eq changing the query in place.
    if (liveOnly) query.eq("is_deleted", false);
    return awaitTask(query.execute());
  }

  // Warehouse and product together identify one stock row, which is why a single record is
  // requested. It reads the stored stock, not the share that the service computes for a missing
  // row.
  double stockOf(const char* warehouse, const char* product) {
    return awaitTask(m_store.client->from("warehouse_stocks")
                         .select()
                         .eq("warehouse_id", warehouse)
                         .eq("product_id", product)
                         .single())
        .value("stock")
        .toDouble();
  }

  // Members are destroyed from the last to the first, so services go before the cache and client,
  // the cache before the folder with its file, and the fixture last.
  BackendClientFixture m_fixture;
  QTemporaryDir m_folder;
  Store m_store;
  std::unique_ptr<LocalDbService> m_localDb;
  QString m_signedInStore;
  std::unique_ptr<WarehouseService> m_warehouses;
  std::unique_ptr<StockTransferService> m_transfers;
  std::unique_ptr<DeviceRegistryService> m_registry;
  std::unique_ptr<SharedSettingsService> m_shared;
  std::unique_ptr<StoreResetService> m_reset;
};

QTEST_GUILESS_MAIN(RemoteStoreTest)
#include "tst_remote_store.moc"
