/*
 * Reads account and stock records from JSON maps with fromMap() and checks the fields, the
 * defaults and the errors that come out. Several tests also write a record with toMap() and read
 * the result again, which must give the same map, so nothing drifts when a row goes back and
 * forth. The readers differ on purpose in what they accept: one turns a number into text where
 * another throws DataFormatError, and the tests pin this down field by field. The tests share only
 * the clock, which stands still while each one runs.
 */
#include <QJsonArray>
#include <QSet>
#include <QTest>

#include "core/clock.h"
#include "core/errors.h"
#include "data/models/accounts/app_notification_model.h"
#include "data/models/accounts/app_release_model.h"
#include "data/models/accounts/profile_model.h"
#include "data/models/accounts/user_device_model.h"
#include "data/models/stock/stock_transfer_model.h"
#include "data/models/stock/supplier_sales_report.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "json_fixture.h"

class WarehouseAccountRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and each row of its table, so a default taken
  // from the clock can be compared exactly.
  void init() { Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)); }
  // Runs after a failed check too, so the fixed time does not outlast the test that set it.
  void cleanup() { Clock::reset(); }

  void warehouseRoundTrip() {
    const QJsonObject row = jsonObject(R"({"id": "w-1", "user_id": "owner-1", "name": "الرئيسي", "code": 1,
      "address": null, "is_default": true, "is_active": true, "is_deleted": false,
      "created_at": "2024-03-05T14:07:09.120456+00:00", "updated_at": "2024-03-05T14:07:09+00:00"})");
    const WarehouseModel warehouse = WarehouseModel::fromMap(row);
    // The row holds the number 1; a code is kept as text.
    QCOMPARE(warehouse.code, u"1");
    const QJsonObject written = warehouse.toMap();
    // The row has ten keys and nine are written, so the count notices a key added to or dropped
    // from toMap().
    QCOMPARE(written.size(), 9);
    // The offset +00:00 becomes Z, and all six fraction digits stay, finer than the milliseconds a
    // QDateTime can hold.
    QCOMPARE(written.value("created_at").toString(), u"2024-03-05T14:07:09.120456Z");
    // The maps are compared, not the models: two warehouses with the same id are equal even if
    // other fields differ, so == would miss a lost field.
    QCOMPARE(WarehouseModel::fromMap(written).toMap(), written);
  }

  void warehouseActiveFlag_data() {
    QTest::addColumn<QJsonObject>("map");
    QTest::addColumn<bool>("active");
    QTest::newRow("isActive wins") << QJsonObject{{"isActive", false}, {"is_active", true}} << false;
    // A null counts as absent. The fallback is false here because true would look the same as the
    // default of the next row.
    QTest::newRow("null isActive falls back") << QJsonObject{{"isActive", QJsonValue()}, {"is_active", false}} << false;
    QTest::newRow("neither") << QJsonObject() << true;
  }

  void warehouseActiveFlag() {
    QFETCH(QJsonObject, map);
    QFETCH(bool, active);
    const WarehouseModel warehouse = WarehouseModel::fromMap(map);
    QCOMPARE(warehouse.isActive, active);
    const QJsonObject written = warehouse.toMap();
    QCOMPARE(written.value("is_active").toBool(), active);
    QVERIFY(!written.contains("isActive"));
    // value() gives an undefined value for a missing key, which is not equal to the null of
    // QJsonValue(), so the key must be there and hold null.
    QCOMPARE(written.value("updated_at"), QJsonValue());  // no current-time default
  }

  // The rows spell out the rule: two saved warehouses are compared by id, two unsaved ones by
  // name, and a saved one never equals an unsaved one.
  void warehouseEquality_data() {
    QTest::addColumn<WarehouseModel>("first");
    QTest::addColumn<WarehouseModel>("second");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same id, other names")
        << WarehouseModel{.id = "w-1", .name = "A"} << WarehouseModel{.id = "w-1", .name = "B"} << true;
    QTest::newRow("other ids, same name")
        << WarehouseModel{.id = "w-1", .name = "A"} << WarehouseModel{.id = "w-2", .name = "A"} << false;
    QTest::newRow("unsaved, same name") << WarehouseModel{.name = "A"} << WarehouseModel{.name = "A"} << true;
    QTest::newRow("unsaved, other names") << WarehouseModel{.name = "A"} << WarehouseModel{.name = "B"} << false;
    QTest::newRow("unsaved and saved, same name")
        << WarehouseModel{.name = "A"} << WarehouseModel{.id = "w-1", .name = "A"} << false;
    // Guards against comparing "the id or else the name" as one key, which would give "w-1" on
    // both sides.
    QTest::newRow("unsaved named as a saved one's id")
        << WarehouseModel{.name = "w-1"} << WarehouseModel{.id = "w-1", .name = "A"} << false;
  }

  // Equality is symmetric and agrees with the hash, so a set finds exactly the warehouses that compare equal.
  void warehouseEquality() {
    QFETCH(WarehouseModel, first);
    QFETCH(WarehouseModel, second);
    QFETCH(bool, equal);
    QCOMPARE(first == second, equal);
    QCOMPARE(second == first, equal);
    // Only equal values must share a hash, and only under the same seed; different ones may
    // collide, so nothing is asked of them.
    if (equal) QCOMPARE(qHash(first, 7), qHash(second, 7));
    QCOMPARE(QSet<WarehouseModel>{first}.contains(second), equal);
    QCOMPARE(QSet<WarehouseModel>{second}.contains(first), equal);
    // The outer parentheses keep the macro from taking the comma between first and second as the
    // end of its argument.
    QCOMPARE((QSet<WarehouseModel>{first, second}).size(), equal ? 1 : 2);
  }

  void warehouseStockRow() {
    const WarehouseStockModel stock = WarehouseStockModel::fromMap(jsonObject(
        R"({"id": "x", "warehouse_id": "w-1", "product_id": 5, "stock": "12.5", "min_stock_alert": 3,
            "updated_at": "bad"})"));
    QCOMPARE(stock.productId, u"5");
    QCOMPARE(stock.stock, 12.5);
    // Text that is no date reads as no date here, while a device's last_login throws on it.
    QVERIFY(!stock.updatedAt);
    // The wrong type is still refused: a number under the same key throws.
    QVERIFY_THROWS_EXCEPTION(DataFormatError, WarehouseStockModel::fromMap({{"updated_at", 5}}));
  }

  void transferFromBackend() {
    const StockTransferModel transfer = StockTransferModel::fromMap(jsonObject(R"({
      "id": "t-1", "transfer_number": 7.0, "from_warehouse_id": "w-1", "to_warehouse_id": "w-2",
      "date": "2024-03-05T14:07:09.120456+00:00", "notes": null, "created_by": "owner-1", "is_deleted": false,
      "updated_at": null, "from_warehouse": {"name": "الرئيسي"}, "to_warehouse": {"name": null},
      "items": [{"id": "i-1", "transfer_id": "t-1", "product_id": "p-1", "quantity": "24",
                 "created_at": "2024-03-05T14:07:09+00:00", "product": {"name": "شاي"}}]})"));
    QCOMPARE(transfer.transferNumber, 7);
    // The row has no status, so this is the default.
    QCOMPARE(transfer.status, u"completed");
    QCOMPARE(transfer.fromWarehouseName, QStringLiteral("الرئيسي"));
    // A joined warehouse whose name is null gives no name, not an empty one.
    QVERIFY(!transfer.toWarehouseName);
    QCOMPARE(transfer.items.size(), 1);
    QCOMPARE(transfer.items.first().quantity, 24.0);
    QCOMPARE(transfer.items.first().productName, QStringLiteral("شاي"));

    const QJsonObject written = transfer.toMap();
    QCOMPARE(written.size(), 10);  // all but sync_id
    // The joined parts are read but not written, so reading the written map again gives a transfer
    // without items; the round trip below therefore compares maps.
    QVERIFY(!written.contains("items") && !written.contains("from_warehouse"));
    QCOMPARE(written.value("transfer_number"), QJsonValue(7));
    QCOMPARE(StockTransferModel::fromMap(written).toMap(), written);
    const QJsonObject itemWritten = transfer.items.first().toMap();
    QCOMPARE(itemWritten.size(), 5);
    QVERIFY(!itemWritten.contains("product"));
  }

  void transferWithoutOptionalParts() {
    const StockTransferModel transfer = StockTransferModel::fromMap({{"from_warehouse_id", "w-1"}});
    QVERIFY(transfer.items.isEmpty());
    QVERIFY(!transfer.transferNumber);
    // An unset number leaves its key out, unlike a warehouse's updated_at, which is written as
    // null.
    QVERIFY(!transfer.toMap().contains("transfer_number"));
  }

  // Each map holds a single bad value, so that value is what the reader must object to.
  void strictReadsFail_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QJsonObject>("map");
    QTest::newRow("warehouse is_default 1") << "warehouse" << QJsonObject{{"is_default", 1}};
    // Text under isActive throws; it does not fall back to is_active as a null does.
    QTest::newRow("warehouse isActive text") << "warehouse" << QJsonObject{{"isActive", "no"}};
    QTest::newRow("warehouse created_at number") << "warehouse" << QJsonObject{{"created_at", 0}};
    QTest::newRow("transfer from_warehouse text") << "transfer" << QJsonObject{{"from_warehouse", "A"}};
    QTest::newRow("transfer items map") << "transfer" << QJsonObject{{"items", QJsonObject()}};
    QTest::newRow("transfer item not a map") << "transfer" << QJsonObject{{"items", QJsonArray{1}}};
    QTest::newRow("transfer date empty") << "transfer" << QJsonObject{{"date", ""}};
    // The bad value sits three levels down, at the name of the first item's product, and must
    // still fail the whole transfer.
    QTest::newRow("transfer item product name number")
        << "transfer" << QJsonObject{{"items", QJsonArray{QJsonObject{{"product", QJsonObject{{"name", 1}}}}}}};
    QTest::newRow("profile permissions list") << "profile" << QJsonObject{{"permissions", QJsonArray()}};
    QTest::newRow("profile deleted ids numbers") << "profile" << QJsonObject{{"deleted_notifications", QJsonArray{1}}};
    // Refused here, whereas a notification turns the numeric id 3 into "3".
    QTest::newRow("profile id number") << "profile" << QJsonObject{{"id", 1}};
    QTest::newRow("device last_login not a date") << "device" << QJsonObject{{"last_login", "yesterday"}};
    QTest::newRow("device user_id number") << "device" << QJsonObject{{"user_id", 5}};
    QTest::newRow("notification created_at empty") << "notification" << QJsonObject{{"created_at", ""}};
    // Refused even though it spells a number; a stock of "12.5" is accepted.
    QTest::newRow("release build number text") << "release" << QJsonObject{{"build_number", "12"}};
  }

  void strictReadsFail() {
    QFETCH(QString, record);
    QFETCH(QJsonObject, map);
    // The record text alone picks the reader, so a new kind of record in the table needs its own
    // branch here.
    if (record == u"warehouse") QVERIFY_THROWS_EXCEPTION(DataFormatError, WarehouseModel::fromMap(map));
    if (record == u"transfer") QVERIFY_THROWS_EXCEPTION(DataFormatError, StockTransferModel::fromMap(map));
    if (record == u"profile") QVERIFY_THROWS_EXCEPTION(DataFormatError, ProfileModel::fromMap(map));
    if (record == u"device") QVERIFY_THROWS_EXCEPTION(DataFormatError, UserDeviceModel::fromMap(map));
    if (record == u"notification") QVERIFY_THROWS_EXCEPTION(DataFormatError, AppNotificationModel::fromMap(map));
    if (record == u"release") QVERIFY_THROWS_EXCEPTION(DataFormatError, AppReleaseModel::fromMap(map));
  }

  void profilePrefix() {
    const ProfileModel profile = ProfileModel::fromMap(jsonObject(R"({"id": "u-1", "role": "employee",
      "owner_id": "o-1", "invoice_prefix": "  ", "permissions": {"invoice_prefix": " ab ", "can_sell": true},
      "deleted_notifications": ["n-1"], "last_active_at": "2024-03-05T14:07:09.120456+00:00"})"));
    // The top-level prefix is blank, so the one in permissions counts: " ab " is trimmed and put
    // in capitals.
    QCOMPARE(profile.invoicePrefix, u"AB");
    QCOMPARE(profile.deletedNotifications, QStringList{"n-1"});

    const QJsonObject written = profile.toMap();
    QCOMPARE(written.size(), 17);
    // The prefix is written only inside permissions, in its tidied form, and the next read finds
    // it there.
    QVERIFY(!written.contains("invoice_prefix"));
    QCOMPARE(written.value("permissions").toObject(), (QJsonObject{{"invoice_prefix", "AB"}, {"can_sell", true}}));
    QCOMPARE(written.value("last_active_at").toString(), u"2024-03-05T14:07:09.120456Z");
    QCOMPARE(ProfileModel::fromMap(written).invoicePrefix, u"AB");
    QCOMPARE(ProfileModel::fromMap(written).toMap(), written);
  }

  void profileDefaults() {
    const ProfileModel profile = ProfileModel::fromMap({{"invoice_prefix", "xy"}});
    QCOMPARE(profile.role, u"user");
    QCOMPARE(profile.invoicePrefix, u"XY");
    // A prefix read from the top level is not copied into permissions by the read.
    QVERIFY(profile.permissions.isEmpty());
    QVERIFY(!ProfileModel::fromMap({}).invoicePrefix);
    QCOMPARE(ProfileModel{}.toMap().value("permissions").toObject(), QJsonObject());
  }

  void deviceLastLogin() {
    const UserDeviceModel device = UserDeviceModel::fromMap(jsonObject(
        R"({"id": "d-1", "user_id": "o-1", "device_id": "abc", "last_login": "2024-03-05T14:07:09.120Z",
            "device_prefix": "K"})"));
    // The text is in UTC, but the device keeps the moment in local time; toMap() turns it back to
    // UTC with the Z.
    QVERIFY(!device.lastLogin->isUtc());
    QCOMPARE(device.lastLogin, DateTime::parse(u"2024-03-05T14:07:09.120Z"));
    const QJsonObject written = device.toMap();
    QCOMPARE(written.size(), 6);
    QCOMPARE(written.value("last_login").toString(), u"2024-03-05T14:07:09.120Z");
    QCOMPARE(UserDeviceModel{}.toMap().value("last_login"), QJsonValue());
  }

  void notificationsAndReleases() {
    const AppNotificationModel notification = AppNotificationModel::fromMap(
        jsonObject(R"({"id": 3, "title": "مرحبا", "body": "نص", "target_user_id": null})"));
    QCOMPARE(notification.id, u"3");
    // The row has no created_at, so the time of reading is used; both sides agree because init()
    // stopped the clock. An empty created_at throws instead.
    QCOMPARE(notification.createdAt, DateTime::now());

    const AppReleaseModel release = AppReleaseModel::fromMap(
        jsonObject(R"({"id": 1, "version": "2.1.0", "build_number": 12, "is_mandatory": "true", "is_active": null})"));
    QCOMPARE(release.title, QStringLiteral("تحديث جديد متوفر للتطبيق"));
    // The text "true" is not a boolean and reads as false, without an error.
    QVERIFY(!release.isMandatory);
    QVERIFY(release.isActive);
    QVERIFY(!AppReleaseModel::fromMap({{"is_active", false}}).isActive);
    // Only a real false switches a release off; null and the number 0 leave it active.
    QVERIFY(AppReleaseModel::fromMap({{"is_active", 0}}).isActive);
  }

  void supplierReport() {
    // A supplier id of nothing but spaces counts as none.
    QVERIFY(SupplierSalesReportGroup{.supplierId = "  "}.isWithoutSupplier());
    QVERIFY(SupplierSalesReportGroup{}.isWithoutSupplier());
    const SupplierSalesReportGroup group{
        .supplierId = "s-1",
        .items = {{.name = "a", .quantity = 4, .sales = 100, .profit = 20}, {.name = "b", .quantity = 0}}};
    QVERIFY(!group.isWithoutSupplier());
    QCOMPARE(group.totalSales(), 100.0);
    QCOMPARE(group.totalQuantity(), 4.0);
    QCOMPARE(group.items.first().avgSalePrice(), 25.0);
    // Cost is sales less profit, per unit: (100 - 20) / 4 = 20.
    QCOMPARE(group.items.first().avgCost(), 20.0);
    // Item b has a quantity of 0, for which the average is 0 and not the result of a division by
    // zero.
    QCOMPARE(group.items.last().avgCost(), 0.0);
  }
};

QTEST_GUILESS_MAIN(WarehouseAccountRecordsTest)
#include "tst_warehouse_account_records.moc"
