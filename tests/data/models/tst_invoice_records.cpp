/*
 * Builds sale, purchase and line records from JSON with fromMap, checks the fields that come out
 * and writes them back with toMap. The usual path is literal text, jsonObject, fromMap, field
 * checks, toMap, then a second fromMap and toMap whose result must equal the first. Other tests
 * use tiny maps or records built directly to pin the rules for defaults, refusals, invoice numbers
 * and payment types. A function ending in _data fills the table whose rows the function of the
 * same name fetches one at a time. The state they share is the time of Clock, fixed before each
 * row and reset after it.
 */
#include <QTest>

#include "core/clock.h"
#include "core/errors.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "json_fixture.h"

namespace {
// A sale row as the backend returns it: offsets, six fractional digits, numbers as integers and as text, the
// owner's id and the embedded creator row.
const char* kBackendSale = R"({
  "id": "5f0c1c1e-8d43-4b4e-9a55-0f3c3a1d2b77", "user_id": "owner-1", "serial_number": 17,
  "date": "2024-03-05T14:07:09.120456+00:00", "total": "150.5", "discount": 0, "items_count": 3.0,
  "customer_id": "c-1", "payment_type": "partial", "payment_method": "بطاقة", "amount_paid": 100,
  "is_quotation": false, "is_return": false, "is_points_sale": false, "validity_days": null,
  "updated_at": "2024-03-05T14:08:00+00:00", "is_deleted": false, "created_by": "staff-1",
  "created_by_name": "stored", "creator": {"full_name": " Mona ", "email": "mona@shop.example"},
  "warehouse_id": "w-1", "device_prefix": "AB"
})";

// A sale as this device caches it: local times, balance snapshot, no embedded rows.
const char* kCachedSale = R"({
  "id": "s-2", "serial_number": 4, "date": "2024-03-05T16:07:09.120", "total": 90.0, "discount": 10.0,
  "items_count": 1, "customer_id": null, "payment_type": "cash", "payment_method": "نقداً", "amount_paid": 90.0,
  "is_quotation": false, "is_return": false, "is_points_sale": false, "validity_days": 0,
  "updated_at": "2024-03-05T16:07:09.120", "is_deleted": false, "created_by_name": "Ali", "warehouse_id": null,
  "device_prefix": null, "previous_balance": 12.5, "balance_after": 12.5
})";
}  // namespace

class InvoiceRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before each test function and again before each data row. A fixed time lets
  // a date filled in by fromMap or toMap equal a later DateTime::now() in the test; with a running
  // clock the two could differ by a millisecond.
  void init() { Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)); }
  void cleanup() { Clock::reset(); }

  // Follows a backend row through reading and writing. The text "150.5" becomes the number 150.5,
  // 3.0 becomes the count 3 and a null validity_days becomes 0. The embedded creator's " Mona " is
  // trimmed and takes precedence over the stored name.
  void backendSaleRoundTrip() {
    const SaleModel sale = SaleModel::fromMap(jsonObject(kBackendSale));
    QCOMPARE(sale.serialNumber, 17);
    QCOMPARE(sale.total, 150.5);
    QCOMPARE(sale.itemsCount, 3);
    QCOMPARE(sale.validityDays, 0);
    QCOMPARE(sale.createdByName, u"Mona");
    QVERIFY(sale.date.isUtc());
    QVERIFY(!sale.previousBalance);

    const QJsonObject written = sale.toMap();
    // The offset +00:00 is written as Z. All six fractional digits survive, while a time without a
    // fraction gets three zeros, as updated_at shows.
    QCOMPARE(written.value("date").toString(), u"2024-03-05T14:07:09.120456Z");
    QCOMPARE(written.value("updated_at").toString(), u"2024-03-05T14:08:00.000Z");
    // The creator row itself is not written, so the name taken from it has to be stored under this
    // key; otherwise the second read could not find it.
    QCOMPARE(written.value("created_by_name").toString(), u"Mona");
    QVERIFY(!written.contains("user_id"));
    QVERIFY(!written.contains("creator"));
    // QJsonValue() is null, whereas value() gives undefined for a missing key, and the two are
    // unequal. The check therefore proves that the key is written even when the balance is unset.
    QCOMPARE(written.value("previous_balance"), QJsonValue());
    // The backend row also has 22 keys: user_id and creator go, previous_balance and balance_after
    // are added.
    QCOMPARE(written.size(), 22);
    QCOMPARE(SaleModel::fromMap(written).toMap(), written);
  }

  // The cached form has to survive unchanged, key for key: times without an offset stay local and
  // gain no Z, unset texts are written as null, and no created_by appears because the input has
  // none.
  void cachedSaleRoundTrip() {
    const QJsonObject cached = jsonObject(kCachedSale);
    const SaleModel sale = SaleModel::fromMap(cached);
    QVERIFY(!sale.date.isUtc());
    QCOMPARE(sale.previousBalance, 12.5);
    QCOMPARE(sale.toMap(), cached);
  }

  // An empty map is no error: the date becomes the clock's time, the serial number 0 and the texts
  // their default words, while the id stays unset.
  void emptySale() {
    const SaleModel sale = SaleModel::fromMap({});
    QVERIFY(!sale.id);
    QCOMPARE(sale.serialNumber, 0);
    QCOMPARE(sale.date, DateTime::now());
    QCOMPARE(sale.paymentType, u"cash");
    QCOMPARE(sale.paymentMethod, QStringLiteral("نقداً"));
    QCOMPARE(sale.createdByName, QStringLiteral("المدير"));
    const QJsonObject written = sale.toMap();
    // Of the 22 keys of a full sale, id and created_by are left out when unset, which leaves 20.
    // Other unset fields are still written, as null or as their default.
    QCOMPARE(written.size(), 20);
    QVERIFY(!written.contains("id") && !written.contains("created_by"));
    QCOMPARE(written.value("updated_at").toString(), DateTime::now().toIsoString());
    // A time filled in from the clock is local, even though the clock was fixed in UTC, so it
    // carries no Z.
    QVERIFY(!written.value("date").toString().endsWith(u'Z'));
  }

  // Values of the wrong kind that are read without an error. The flags differ: is_quotation and
  // is_return take only a JSON true, so 1 and "true" count as false, while is_deleted of a sale
  // line also takes 1. An unusable updated_at on a line becomes no date.
  void lenientSaleValues() {
    QCOMPARE(SaleModel::fromMap({{"total", "abc"}}).total, 0.0);
    QCOMPARE(SaleModel::fromMap({{"is_quotation", 1}}).isQuotation, false);
    QCOMPARE(SaleModel::fromMap({{"is_return", "true"}}).isReturn, false);
    QCOMPARE(SaleItemModel::fromMap({{"is_deleted", 1}}).isDeleted, true);
    QCOMPARE(SaleItemModel::fromMap({}).priceType, u"retail");
    QCOMPARE(SaleItemModel::fromMap({{"updated_at", "not a date"}}).updatedAt, std::nullopt);
    QCOMPARE(PurchaseItemModel::fromMap({{"updated_at", 5}}).updatedAt, std::nullopt);
  }

  // A factor that is null, zero or not numeric becomes 1. The decimal 12.9 is cut to 12, not
  // rounded to 13, and -2 passes unchanged because it is a usable number other than zero.
  void purchaseLineFactor_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("factor");
    // The key is present with a null value here, since the test inserts conversion_factor for each
    // row. A key that is truly missing is covered by linesRoundTrip and gives 1 as well.
    QTest::newRow("absent") << QJsonValue() << 1;
    QTest::newRow("zero") << QJsonValue(0) << 1;
    QTest::newRow("not numeric") << QJsonValue("box") << 1;
    QTest::newRow("decimal") << QJsonValue(12.9) << 12;
    QTest::newRow("negative") << QJsonValue(-2) << -2;
    QTest::newRow("text") << QJsonValue("24") << 24;
  }

  void purchaseLineFactor() {
    QFETCH(QJsonValue, value);
    QFETCH(int, factor);
    QCOMPARE(PurchaseItemModel::fromMap({{"conversion_factor", value}}).conversionFactor, factor);
  }

  // Inputs that must stop the read with DataFormatError instead of turning into a default.
  // Strictness belongs to the field of a given record, not to the value: is_deleted 1 is refused
  // for a sale, yet lenientSaleValues reads it as true on a sale line.
  void strictReadsFail_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QJsonObject>("map");
    QTest::newRow("sale is_deleted 1") << "sale" << QJsonObject{{"is_deleted", 1}};
    QTest::newRow("sale payment_type number") << "sale" << QJsonObject{{"payment_type", 1}};
    QTest::newRow("sale created_by number") << "sale" << QJsonObject{{"created_by", 7}};
    // A missing date becomes the current time, as emptySale shows, but an empty text does not
    // count as missing and fails.
    QTest::newRow("sale date empty") << "sale" << QJsonObject{{"date", ""}};
    QTest::newRow("sale date number") << "sale" << QJsonObject{{"date", 1709647629}};
    QTest::newRow("sale updated_at not a date") << "sale" << QJsonObject{{"updated_at", "soon"}};
    QTest::newRow("line product_name number") << "sale_item" << QJsonObject{{"product_name", 12}};
    QTest::newRow("line is_sub_unit text") << "sale_item" << QJsonObject{{"is_sub_unit", "false"}};
    QTest::newRow("purchase updated_at not a date") << "purchase" << QJsonObject{{"updated_at", "x"}};
    QTest::newRow("purchase is_deleted text") << "purchase" << QJsonObject{{"is_deleted", "true"}};
    QTest::newRow("purchase line is_sub_unit 0") << "purchase_item" << QJsonObject{{"is_sub_unit", 0}};
  }

  // The record text picks the model to read. It must be one of the four names below, because a row
  // with another name would run no check and still pass.
  void strictReadsFail() {
    QFETCH(QString, record);
    QFETCH(QJsonObject, map);
    if (record == u"sale") QVERIFY_THROWS_EXCEPTION(DataFormatError, SaleModel::fromMap(map));
    if (record == u"sale_item") QVERIFY_THROWS_EXCEPTION(DataFormatError, SaleItemModel::fromMap(map));
    if (record == u"purchase") QVERIFY_THROWS_EXCEPTION(DataFormatError, PurchaseModel::fromMap(map));
    if (record == u"purchase_item") QVERIFY_THROWS_EXCEPTION(DataFormatError, PurchaseItemModel::fromMap(map));
  }

  // Takes a sale line and a purchase line through a read, a write and a second pass. The sale
  // line's numeric product id becomes the text "42", its price is given as text, and its time has
  // a blank and a short offset.
  void linesRoundTrip() {
    const QJsonObject saleLine = jsonObject(R"({
      "id": "l-1", "sale_id": "s-1", "product_id": 42, "product_name": "شاي", "price": "120", "cost_price": 90,
      "quantity": 2, "category": "مشروبات", "unit": "كرتونة", "barcode": "622", "updated_at": "2024-03-05 14:07:09+00",
      "returned_quantity": 0.5, "is_deleted": 0, "price_type": "wholesale", "is_sub_unit": true,
      "unit_name": "كرتونة", "warehouse_id": "w-1", "user_id": "owner-1"})");
    const SaleItemModel line = SaleItemModel::fromMap(saleLine);
    QCOMPARE(line.productId, u"42");
    QCOMPARE(line.price, 120.0);
    QCOMPARE(line.updatedAt->toIsoString(), u"2024-03-05T14:07:09.000Z");
    const QJsonObject written = line.toMap();
    // The input has 18 keys too: user_id is dropped and the missing conversion_factor is added.
    QCOMPARE(written.size(), 18);
    QCOMPARE(written.value("conversion_factor").toInt(), 1);  // absent reads as one base unit per carton
    QCOMPARE(SaleItemModel::fromMap(written).toMap(), written);

    const PurchaseItemModel purchaseLine = PurchaseItemModel::fromMap(jsonObject(R"({
      "purchase_id": "p-1", "product_name": "سكر", "cost_price": 10.25, "sale_price": 12, "quantity": 3,
      "conversion_factor": 12, "is_sub_unit": false})"));
    const QJsonObject purchaseWritten = purchaseLine.toMap();
    QCOMPARE(purchaseWritten.size(), 15);  // without an id
    QCOMPARE(purchaseWritten.value("conversion_factor").toInt(), 12);
    // The input has no updated_at, so toMap fills in the current time. The second pass reads that
    // text back and must write the same one.
    QCOMPARE(purchaseWritten.value("updated_at").toString(), DateTime::now().toIsoString());
    QCOMPARE(PurchaseItemModel::fromMap(purchaseWritten).toMap(), purchaseWritten);
  }

  // A return's stamp travels with the invoice; an invoice returned before returns were stamped is dated by its last
  // change, and one never returned has no return date.
  void returnDates_data() {
    // An empty returnDate means that returnDate() must give nothing.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("returnDate");
    // The stamp of 6 March wins over the later change of 7 March.
    QTest::newRow("stamped") << R"({"is_return": true, "returned_at": "2024-03-06T09:00:00",
                                   "updated_at": "2024-03-07T09:00:00"})"
                             << "2024-03-06T09:00:00.000";
    // The stamp is enough for a date; is_return is absent here and not needed.
    QTest::newRow("partly returned") << R"({"returned_at": "2024-03-06T09:00:00"})"
                                     << "2024-03-06T09:00:00.000";
    QTest::newRow("returned twice, each recorded") << R"({"returned_at": "2024-03-06T09:00:00", "returns": [
                {"at": "2024-03-05T09:00:00", "value": 45, "profit": 25, "paid": 5, "full": false},
                {"at": "2024-03-06T09:00:00", "value": 45, "profit": 25, "paid": 45, "full": false}]})"
                                                   << "2024-03-06T09:00:00.000";
    // Without returned_at, a true is_return lets updated_at stand in. The next row lacks the flag,
    // so the same updated_at yields no date.
    QTest::newRow("returned before the stamp") << R"({"is_return": true, "updated_at": "2024-03-07T09:00:00"})"
                                               << "2024-03-07T09:00:00.000";
    QTest::newRow("never returned") << R"({"updated_at": "2024-03-07T09:00:00"})"
                                    << "";
  }

  // Runs one row through a sale and a purchase, which must agree on the date. The expected number
  // of returns comes from searching the row's text for "returns"; neither is_return nor
  // returned_at contains that word, so only the row with the list expects 2.
  void returnDates() {
    QFETCH(QString, row);
    QFETCH(QString, returnDate);
    // The bytes made by toUtf8 live until the end of the statement, which covers the parse. A
    // pointer from constData kept in a variable would dangle.
    const SaleModel sale = SaleModel::fromMap(jsonObject(row.toUtf8().constData()));
    const PurchaseModel purchase = PurchaseModel::fromMap(jsonObject(row.toUtf8().constData()));
    // A null QString equals an empty one in Qt, so an absent date matches the empty text in the
    // table.
    QCOMPARE(sale.returnDate() ? sale.returnDate()->toIsoString() : QString(), returnDate);
    QCOMPARE(purchase.returnDate() ? purchase.returnDate()->toIsoString() : QString(), returnDate);
    QCOMPARE(SaleModel::fromMap(sale.toMap()).toMap(), sale.toMap());
    QCOMPARE(PurchaseModel::fromMap(purchase.toMap()).toMap(), purchase.toMap());
    // Each return recorded travels with the invoice.
    QCOMPARE(sale.returns.size(), row.contains("returns") ? 2 : 0);
    // Comparing maps would not reveal a toMap that left the list out, as both sides would lack it.
    // The entries are therefore compared after a write and a read.
    QCOMPARE(PurchaseModel::fromMap(purchase.toMap()).returns, purchase.returns);
    QCOMPARE(SaleModel::fromMap(sale.toMap()).returns, sale.returns);
  }

  // The date is moved to UTC, from 14:07:09.5 at -05:00 to 19:07:09.500Z. A null full_name lets
  // the e-mail supply the name, cut before the @ to "owner".
  void purchaseRoundTrip() {
    const QJsonObject row = jsonObject(R"({
      "id": "p-1", "reference_number": "INV-9", "date": "2024-03-05T14:07:09.5-05:00", "total": 200, "discount": 5,
      "amount_paid": "50", "items_count": 2, "supplier_id": "sup-1", "is_return": false, "payment_type": "credit",
      "updated_at": "2024-03-05T19:07:09.500000Z", "is_deleted": false, "created_by": "owner-1",
      "creator": {"full_name": null, "email": "owner@shop.example"}, "warehouse_id": "w-1"})");
    const PurchaseModel purchase = PurchaseModel::fromMap(row);
    QCOMPARE(purchase.date.toIsoString(), u"2024-03-05T19:07:09.500Z");
    QCOMPARE(purchase.createdByName, u"owner");
    QCOMPARE(purchase.amountPaid, 50.0);
    const QJsonObject written = purchase.toMap();
    // The input has 15 keys, so toMap also writes fields that the row did not give.
    QCOMPARE(written.size(), 17);
    QCOMPARE(PurchaseModel::fromMap(written).toMap(), written);
  }

  // The name is sought in the creator map first and then in created_by_name, with a fixed word as
  // the last resort. A full_name that is present but blank leads to that word in these rows, even
  // beside a stored name; without a full_name, the e-mail and then the stored name get their turn.
  void creatorName_data() {
    QTest::addColumn<QJsonObject>("map");
    QTest::addColumn<QString>("name");
    QTest::newRow("blank full name, no e-mail, stored name unused")
        << QJsonObject{{"creator", QJsonObject{{"full_name", "  "}}}, {"created_by_name", "Ali"}} << "المدير";
    QTest::newRow("creator not a map, padded stored name")
        << QJsonObject{{"creator", "x"}, {"created_by_name", "  Ali "}} << "Ali";
    // The text before the first @ is " sara ", which is then trimmed; the second @ plays no part.
    QTest::newRow("e-mail before first @") << QJsonObject{{"creator", QJsonObject{{"email", " sara @a@b"}}}} << "sara";
    QTest::newRow("e-mail without @ gives no name, stored used")
        << QJsonObject{{"creator", QJsonObject{{"email", "nobody"}}}, {"created_by_name", "Ali"}} << "Ali";
    QTest::newRow("empty full name and e-mail without @")
        << QJsonObject{{"creator", QJsonObject{{"full_name", ""}, {"email", "nobody"}}}, {"created_by_name", "Ali"}}
        << "المدير";
    QTest::newRow("creator wins over stored")
        << QJsonObject{{"creator", QJsonObject{{"full_name", "Mona"}}}, {"created_by_name", "Ali"}} << "Mona";
    QTest::newRow("creator without names, stored used")
        << QJsonObject{{"creator", QJsonObject()}, {"created_by_name", "Ali"}} << "Ali";
    QTest::newRow("nothing") << QJsonObject() << "المدير";
    QTest::newRow("blank stored") << QJsonObject{{"created_by_name", " "}} << "المدير";
  }

  void creatorName() {
    QFETCH(QJsonObject, map);
    QFETCH(QString, name);
    QCOMPARE(SaleModel::fromMap(map).createdByName, name);
    QCOMPARE(PurchaseModel::fromMap(map).createdByName, name);
  }

  // The number is the serial if one is set, else the first eight characters of the id, else "---".
  // A prefix that is not empty goes in front with a dash, so "AB" and 17 give "AB-17".
  void saleInvoiceNumber_data() {
    QTest::addColumn<std::optional<int>>("serial");
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<std::optional<QString>>("prefix");
    QTest::addColumn<QString>("shown");
    // A value streamed into a row must have exactly the type of its column, so a bare std::nullopt
    // or 5 would not do.
    const std::optional<QString> none;
    QTest::newRow("serial, empty prefix") << std::optional<int>(5) << none << std::optional<QString>("") << "5";
    // Serial 0 is a set value and wins over the id; a test for non-zero would show "abc" instead.
    QTest::newRow("serial 0") << std::optional<int>(0) << std::optional<QString>("abc") << none << "0";
    QTest::newRow("short id with prefix")
        << std::optional<int>() << std::optional<QString>("abc") << std::optional<QString>("X") << "X-abc";
    QTest::newRow("long id") << std::optional<int>() << std::optional<QString>("5f0c1c1e-8d43") << none << "5f0c1c1e";
    QTest::newRow("nothing") << std::optional<int>() << none << none << "---";
    QTest::newRow("prefix and serial") << std::optional<int>(17) << none << std::optional<QString>("AB") << "AB-17";
  }

  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  void saleInvoiceNumber() {
    QFETCH(std::optional<int>, serial);
    QFETCH(std::optional<QString>, id);
    QFETCH(std::optional<QString>, prefix);
    QFETCH(QString, shown);
    QCOMPARE((SaleModel{.id = id, .serialNumber = serial, .devicePrefix = prefix}.displayInvoiceNumber()), shown);
  }

  // A blank reference number counts as given and is shown untrimmed, while an empty one gives way
  // to the first eight characters of the id. A shorter id is shown whole. With nothing set the
  // text is empty, unlike the "---" of a sale.
  void purchaseInvoiceNumber() {
    QCOMPARE(PurchaseModel{.referenceNumber = " "}.displayInvoiceNumber(), u" ");
    QCOMPARE((PurchaseModel{.id = "12345678-9", .referenceNumber = ""}.displayInvoiceNumber()), u"12345678");
    QCOMPARE(PurchaseModel{.id = "1234567"}.displayInvoiceNumber(), u"1234567");
    QCOMPARE(PurchaseModel{}.displayInvoiceNumber(), u"");
  }

  // With a total above zero, the amount paid decides: nothing is credit, less than the total is
  // partial, and the total or more is cash. The stored type matters in two cases: partial stays
  // partial when paid in full, and a zero total keeps the stored type.
  void effectivePaymentType_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("paid");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cash, part paid") << "cash" << 100.0 << 0.0 << 40.0 << "partial";
    QTest::newRow("cash, nothing paid") << "cash" << 100.0 << 0.0 << 0.0 << "credit";
    QTest::newRow("cash, paid in full") << "cash" << 100.0 << 0.0 << 100.0 << "cash";
    QTest::newRow("credit, paid in full") << "credit" << 100.0 << 0.0 << 100.0 << "cash";
    QTest::newRow("credit, overpaid") << "credit" << 100.0 << 0.0 << 120.0 << "cash";
    QTest::newRow("credit, nothing paid") << "credit" << 100.0 << 0.0 << 0.0 << "credit";
    QTest::newRow("partial, paid in full") << "partial" << 100.0 << 0.0 << 100.0 << "partial";
    QTest::newRow("zero total, credit") << "credit" << 0.0 << 0.0 << 0.0 << "credit";
    QTest::newRow("zero total, cash") << "cash" << 0.0 << 0.0 << 0.0 << "cash";
    QTest::newRow("unknown type, nothing paid") << "card" << 50.0 << 0.0 << 0.0 << "credit";
    // The total is already net of the discount: 85 paid on a total of 90 is a partial payment.
    QTest::newRow("discounted, underpaid") << "cash" << 90.0 << 10.0 << 85.0 << "partial";
    QTest::newRow("discounted, paid the total") << "credit" << 90.0 << 10.0 << 90.0 << "cash";
    // 80 is 90 minus 10 but still below the total of 90; taking the discount off a second time
    // would give cash.
    QTest::newRow("discounted, paid total minus discount") << "credit" << 90.0 << 10.0 << 80.0 << "partial";
  }

  void effectivePaymentType() {
    QFETCH(QString, stored);
    QFETCH(double, total);
    QFETCH(double, discount);
    QFETCH(double, paid);
    QFETCH(QString, shown);
    // Designated initialisers must follow the order in which the fields are declared. The two
    // models declare amountPaid and paymentType in opposite order, so these two lists cannot be
    // made alike.
    const SaleModel sale{.total = total, .discount = discount, .paymentType = stored, .amountPaid = paid};
    const PurchaseModel purchase{.total = total, .discount = discount, .amountPaid = paid, .paymentType = stored};
    QCOMPARE(sale.effectivePaymentType(), shown);
    QCOMPARE(purchase.effectivePaymentType(), shown);
  }

  void saleCopyWith() {
    const SaleModel sale{
        .id = "s-1", .serialNumber = 17, .total = 100, .customerId = "c-1", .devicePrefix = "AB", .previousBalance = 5};
    // An unset field in the changes means "keep", so std::nullopt cannot clear the customer: the
    // copy still has "c-1". The last check shows that a given value does replace it.
    const SaleModel copy = sale.copyWith({.total = 80, .customerId = std::nullopt});
    QCOMPARE(copy.total, 80.0);
    QCOMPARE(copy.customerId, u"c-1");
    QCOMPARE(copy.serialNumber, 17);
    QCOMPARE(copy.devicePrefix, u"AB");
    QCOMPARE(copy.previousBalance, 5.0);
    QCOMPARE(copy.date, sale.date);
    QCOMPARE(sale.copyWith({.id = "s-2", .customerId = "c-2"}).customerId, u"c-2");
  }
};

// Supplies a main with a QCoreApplication, which needs no display. The .moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(InvoiceRecordsTest)
#include "tst_invoice_records.moc"
