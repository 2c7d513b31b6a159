/*
 * Passes JSON maps through the fromMap and toMap functions of the catalogue records and checks
 * what is converted, defaulted, left out or refused. Maps come in two forms: backend rows with
 * mixed types and extra keys, and cached documents that must come back unchanged. For backend rows
 * the first toMap drops or normalises values, so the round trip is checked from the written map
 * onwards. The clock is fixed during each test, because missing timestamps are filled with the
 * current time.
 */
#include <QTest>

#include "core/clock.h"
#include "core/errors.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "json_fixture.h"

namespace {
// Mixes the forms a reader has to accept: a number as text in cost_price, a number as an id in
// supplier_id, a negative stock, a null, and an updated_at with microseconds and an offset.
const char* kBackendProduct = R"({
  "id": "p-1", "user_id": "owner-1", "name": "شاي", "price": 12, "cost_price": "9.5", "stock": -3,
  "category": "مشروبات", "unit": "علبة", "barcode": "6221", "supplier_id": 77, "image_url": null,
  "sync_id": "legacy-1", "updated_at": "2024-03-05T14:07:09.120456+00:00", "expiry_date": "2025-01-31",
  "is_deleted": false, "created_by": "owner-1", "creator": {"full_name": "Mona"}, "price_wholesale": 10,
  "price_half_wholesale": 11, "sub_unit_name": "كرتونة", "conversion_factor": 24, "is_sub_unit": false,
  "sub_unit_price": 280
})";
}  // namespace

class CatalogueRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  // Without a fixed clock, a timestamp filled in by a record and the later DateTime::now() in the
  // check could differ.
  void init() { Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)); }
  void cleanup() { Clock::reset(); }

  void productFromBackend() {
    const ProductModel product = ProductModel::fromMap(jsonObject(kBackendProduct));
    QCOMPARE(product.costPrice, 9.5);
    QCOMPARE(product.stock, -3.0);
    // A numeric supplier_id is accepted and turned into text, unlike a numeric barcode, which the
    // strict reads below refuse.
    QCOMPARE(product.supplierId, u"77");
    QCOMPARE(product.syncId, u"legacy-1");
    QCOMPARE(product.creatorName, u"Mona");
    // A date without a zone is read as local time, which is why it is written below as midnight
    // without a Z, while updated_at keeps its UTC mark and all six fraction digits.
    QVERIFY(!product.expiryDate->isUtc());

    const QJsonObject written = product.toMap();
    // The fixture has 23 keys; without sync_id, creator and user_id, 20 remain.
    QCOMPARE(written.size(), 20);
    QVERIFY(!written.contains("sync_id") && !written.contains("creator") && !written.contains("user_id"));
    QCOMPARE(written.value("expiry_date").toString(), u"2025-01-31T00:00:00.000");
    QCOMPARE(written.value("updated_at").toString(), u"2024-03-05T14:07:09.120456Z");
    // Compares the second writing with the first, not with the fixture, whose dropped keys could
    // not come back.
    QCOMPARE(ProductModel::fromMap(written).toMap(), written);
  }

  void productDefaults() {
    // A factor of 0 is replaced by 1, the same neutral value that leaves quantities unchanged.
    const ProductModel product = ProductModel::fromMap({{"conversion_factor", 0}});
    QCOMPARE(product.category, QStringLiteral("عام"));
    QCOMPARE(product.conversionFactor, 1);
    QVERIFY(!product.creatorName);
    const QJsonObject written = product.toMap();
    QCOMPARE(written.size(), 18);  // no id, no creator
    // A missing key would give an undefined value, which differs from the null compared here. The
    // key must therefore be written even when there is no date.
    QCOMPARE(written.value("expiry_date"), QJsonValue());
    QCOMPARE(written.value("updated_at").toString(), DateTime::now().toIsoString());
  }

  void productCopyWith() {
    const ProductModel product = ProductModel::fromMap(jsonObject(kBackendProduct));
    const ProductModel restocked = product.copyWith(40);
    QCOMPARE(restocked.stock, 40.0);
    QCOMPARE(restocked.toMap().value("stock"), QJsonValue(40.0));
    // Removing stock from both maps shows that nothing else changed. The sync id and creator name
    // are not part of toMap, so they need the separate checks below.
    QJsonObject withoutStock = restocked.toMap();
    withoutStock.remove("stock");
    QJsonObject originalWithoutStock = product.toMap();
    originalWithoutStock.remove("stock");
    QCOMPARE(withoutStock, originalWithoutStock);
    QCOMPARE(restocked.syncId, product.syncId);
    QCOMPARE(restocked.creatorName, product.creatorName);

    // An empty optional means "not given" here, so the old expiry date stays; this call cannot be
    // used to clear it.
    const ProductModel renamed = product.copyWith(1, {.expiryDate = std::nullopt, .name = "شاي أخضر", .price = 13});
    QCOMPARE(renamed.expiryDate, product.expiryDate);
    QCOMPARE(renamed.name, QStringLiteral("شاي أخضر"));
    QCOMPARE(renamed.price, 13.0);
  }

  void strictReadsFail_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QJsonObject>("map");
    // Each map has one key, so the offending value stands alone. Missing keys are no cause of
    // failure for products and persons, as their default tests show.
    QTest::newRow("product expiry_date empty") << "product" << QJsonObject{{"expiry_date", ""}};
    QTest::newRow("product is_deleted 1") << "product" << QJsonObject{{"is_deleted", 1}};
    QTest::newRow("product creator text") << "product" << QJsonObject{{"creator", "Mona"}};
    QTest::newRow("product creator name number")
        << "product" << QJsonObject{{"creator", QJsonObject{{"full_name", 5}}}};
    QTest::newRow("product barcode number") << "product" << QJsonObject{{"barcode", 6221}};
    QTest::newRow("person phone number") << "person" << QJsonObject{{"phone", 1012345678}};
    QTest::newRow("person updated_at empty") << "person" << QJsonObject{{"updated_at", ""}};
    QTest::newRow("category type number") << "category" << QJsonObject{{"type", 1}};
    QTest::newRow("expense date not a date") << "expense" << QJsonObject{{"date", "today"}};
    QTest::newRow("vault notes number") << "vault" << QJsonObject{{"notes", 5}};
    QTest::newRow("vault is_deleted text") << "vault" << QJsonObject{{"is_deleted", "false"}};
    QTest::newRow("movement created_at empty") << "movement" << QJsonObject{{"created_at", ""}};
  }

  void strictReadsFail() {
    QFETCH(QString, record);
    QFETCH(QJsonObject, map);
    // The record word picks the reader. A new word in the data rows needs its own line here, or
    // its rows would check nothing.
    if (record == u"product") QVERIFY_THROWS_EXCEPTION(DataFormatError, ProductModel::fromMap(map));
    if (record == u"person") QVERIFY_THROWS_EXCEPTION(DataFormatError, PersonModel::fromMap(map));
    if (record == u"category") QVERIFY_THROWS_EXCEPTION(DataFormatError, CategoryModel::fromMap(map));
    if (record == u"expense") QVERIFY_THROWS_EXCEPTION(DataFormatError, ExpenseModel::fromMap(map));
    if (record == u"vault") QVERIFY_THROWS_EXCEPTION(DataFormatError, VaultTransactionModel::fromMap(map));
    if (record == u"movement") QVERIFY_THROWS_EXCEPTION(DataFormatError, ItemMovementModel::fromMap(map));
  }

  void peopleAndCategories() {
    // Already in the form toMap writes, including the local time with three fraction digits, so
    // the map must come back exactly as it is.
    const QJsonObject cachedPerson = jsonObject(R"({"id": "c-1", "name": "سعيد", "phone": "201012345678",
      "type": "supplier", "address": null, "opening_balance": 100.0, "balance": 250.5,
      "updated_at": "2024-03-05T16:07:09.120", "is_deleted": false})");
    QCOMPARE(PersonModel::fromMap(cachedPerson).toMap(), cachedPerson);
    const PersonModel person = PersonModel::fromMap({{"balance", "12"}});
    QCOMPARE(person.type, u"customer");
    QCOMPARE(person.balance, 12.0);
    // The cached person above has 9 keys; without an id, that key is left out and 8 remain.
    QCOMPARE(person.toMap().size(), 8);

    const CategoryModel pulled = CategoryModel::fromMap(
        jsonObject(R"({"id": 15, "name": "مشروبات", "updated_at": "2024-03-05T14:07:09+00:00", "user_id": "o"})"));
    QCOMPARE(pulled.id, u"15");
    QCOMPARE(pulled.type, u"product");
    const QJsonObject written = pulled.toMap();
    QCOMPARE(written.size(), 5);
    QCOMPARE(CategoryModel::fromMap(written).toMap(), written);
  }

  void expenseRoundTripAndCopy() {
    const ExpenseModel expense = ExpenseModel::fromMap(jsonObject(R"({"id": "e-1", "title": "كهرباء",
      "amount": "350", "date": "2024-03-05T10:00:00.000", "created_by": "staff-1", "created_by_name": "Ali",
      "updated_at": "2024-03-05T08:00:00.000001Z", "user_id": "owner-1"})"));
    QCOMPARE(expense.amount, 350.0);
    QCOMPARE(expense.category, QStringLiteral("عام"));
    const QJsonObject written = expense.toMap();
    QCOMPARE(written.size(), 9);
    QCOMPARE(ExpenseModel::fromMap(written).toMap(), written);

    // Parsing gives an optional, and it is dereferenced unchecked because the literal is a valid
    // time.
    const DateTime later = *DateTime::parse(u"2024-03-06T10:00:00");
    // Fields not named here, such as the id and the creator's name, must be carried over from the
    // original.
    const ExpenseModel edited =
        expense.copyWith({.title = "ماء", .amount = 90, .category = "مرافق", .date = later, .updatedAt = later});
    QCOMPARE(edited.title, QStringLiteral("ماء"));
    QCOMPARE(edited.date, later);
    QCOMPARE(edited.id, expense.id);
    QCOMPARE(edited.createdByName, u"Ali");
  }

  void vaultRows() {
    const QJsonObject cached = jsonObject(R"({"id": "v-1", "title": "دفعة", "amount": -50.0,
      "date": "2024-03-05T10:00:00.000", "type": "supplier_payment", "notes": "p-1", "person_id": "s-1",
      "updated_at": "2024-03-05T10:00:00.000", "is_deleted": false, "created_by_name": "Ali",
      "previous_balance": 200.0, "balance_after": 150.0})");
    QCOMPARE(VaultTransactionModel::fromMap(cached).toMap(), cached);

    // The two balances are left out when unset instead of being written as null, unlike a
    // product's expiry_date.
    const QJsonObject withoutSnapshot = VaultTransactionModel{.title = "x"}.toMap();
    QVERIFY(!withoutSnapshot.contains("previous_balance") && !withoutSnapshot.contains("balance_after"));
    QCOMPARE(withoutSnapshot.value("type").toString(), u"deposit");
  }

  void voucherNumber_data() {
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<QString>("shown");
    QTest::newRow("uuid") << std::optional<QString>("5f0c1c1e-8d43-4b4e-9a55-0f3c3a1d2b77") << "#5F0C1C1E";
    QTest::newRow("short with hyphen") << std::optional<QString>("ab-c") << "#ABC";
    // Hyphens are removed before the first eight characters are taken: abc-defgh-ij becomes
    // abcdefghij and then ABCDEFGH. Cutting first would leave abc-defg and show just seven
    // letters. Shorter ids, such as ab-c, are shown whole.
    QTest::newRow("hyphen in first eight") << std::optional<QString>("abc-defgh-ij") << "#ABCDEFGH";
    // An empty id and a missing one give the same placeholder.
    QTest::newRow("empty") << std::optional<QString>("") << "#---";
    QTest::newRow("none") << std::optional<QString>() << "#---";
  }

  void voucherNumber() {
    QFETCH(std::optional<QString>, id);
    QFETCH(QString, shown);
    QCOMPARE(VaultTransactionModel{.id = id}.displayVoucherNumber(), shown);
  }

  void movements() {
    const ItemMovementModel movement =
        ItemMovementModel::fromMap(jsonObject(R"({"id": "m-1", "product_id": "p-1", "quantity": "-2",
          "price": 12, "date": "2024-03-05T10:00:00.000", "warehouse_id": "w-1", "is_deleted": true})"));
    QCOMPARE(movement.type, u"adjustment");
    QCOMPARE(movement.quantity, -2.0);
    const QJsonObject written = movement.toMap();
    QCOMPARE(written.size(), 9);
    // The input has no created_at, so the fixed clock supplies it.
    QCOMPARE(written.value("created_at").toString(), DateTime::now().toIsoString());
    // The input does carry is_deleted, yet it is not written, so the mark does not survive a round
    // trip.
    QVERIFY(!written.contains("updated_at") && !written.contains("is_deleted"));
  }
};

QTEST_GUILESS_MAIN(CatalogueRecordsTest)
#include "tst_catalogue_records.moc"
