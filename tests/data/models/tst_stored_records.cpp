/*
 * Compares two readers of the same stored JSON text, fromMap over Qt's parsed object and
 * fromStored over the fields of a StoredReader. The table kinds() pairs both readers for each
 * record kind, and outcome() turns what they give into a text, so that records and refusals
 * compare alike. The rows of sameAsTheMap are generated by altering the documents of
 * fullDocuments() one field at a time. The remaining tests cover the StoredReader itself: what it
 * refuses, how long its fields stay valid and how it shares repeated texts.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

#include "core/clock.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/catalogue/expense_model.h"
#include "data/models/catalogue/item_movement_model.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/stock/warehouse_model.h"
#include "data/models/stock/warehouse_stock_model.h"
#include "data/models/stored_fields.h"

namespace {

// What a record read as, written back as its map (with the fields only a read fills), or the reader's refusal.
using Outcome = QString;

// Serves the kinds whose toMap shows enough to compare. The specialisations below add or pick
// fields by hand, and a field that neither toMap nor a specialisation shows could differ between
// the readers without failing a test.
template <typename Record>
QJsonObject shown(const Record& record) {
  return record.toMap();
}

// Adds the sync id and the creator's name to the written map. The keys stand in parentheses so
// that they cannot overwrite a key from toMap.
template <>
QJsonObject shown(const ProductModel& product) {
  QJsonObject map = product.toMap();
  map.insert("(sync id)", product.syncId ? QJsonValue(*product.syncId) : QJsonValue());
  map.insert("(creator)", product.creatorName ? QJsonValue(*product.creatorName) : QJsonValue());
  return map;
}

// Builds the map from the four fields directly. An unset updated_at is shown as null, which keeps
// it distinct from any date text.
template <>
QJsonObject shown(const WarehouseStockModel& row) {
  return {{"warehouse_id", row.warehouseId},
          {"product_id", row.productId},
          {"stock", row.stock},
          {"updated_at", row.updatedAt ? QJsonValue(row.updatedAt->toIsoString()) : QJsonValue()}};
}

// Runs one read and gives its result as compact JSON. QJsonObject keeps its keys sorted, so equal
// records give equal texts. An exception becomes "refused: " and its message, so both readers must
// fail with the same words, and a refusal can never equal a record, whose text starts with a
// brace.
template <typename Read>
Outcome outcome(Read read) {
  try {
    return QString::fromUtf8(QJsonDocument(shown(read())).toJson(QJsonDocument::Compact));
  } catch (const std::exception& error) {
    return QStringLiteral("refused: ") + QString::fromUtf8(error.what());
  }
}

// Both readers of one record kind over the same text: from the map Qt's parser makes of it, and straight from the
// text.
struct Kind {
  std::function<Outcome(const QJsonObject&)> fromMap;
  std::function<Outcome(const StoredFields&)> fromStored;
};

// Binds both readers of one record type behind the same signatures, so that a test can pick them
// by name at run time. The inner lambdas capture by reference, which holds because outcome calls
// them before it returns.
template <typename Record>
Kind kind() {
  return {[](const QJsonObject& map) { return outcome([&] { return Record::fromMap(map); }); },
          [](const StoredFields& fields) { return outcome([&] { return Record::fromStored(fields); }); }};
}

// Built on the first call and shared from then on. The names must match those in fullDocuments():
// for an unknown name, value() gives a Kind with empty functions, and calling one throws
// std::bad_function_call.
const QHash<QString, Kind>& kinds() {
  static const QHash<QString, Kind> all{
      {"sale", kind<SaleModel>()},
      {"sale line", kind<SaleItemModel>()},
      {"purchase", kind<PurchaseModel>()},
      {"purchase line", kind<PurchaseItemModel>()},
      {"product", kind<ProductModel>()},
      {"person", kind<PersonModel>()},
      {"vault row", kind<VaultTransactionModel>()},
      {"expense", kind<ExpenseModel>()},
      {"movement", kind<ItemMovementModel>()},
      {"category", kind<CategoryModel>()},
      {"warehouse", kind<WarehouseModel>()},
      {"warehouse stock", kind<WarehouseStockModel>()},
  };
  return all;
}

// A document of each kind as this program writes it, with Arabic texts.
const QHash<QString, QByteArray>& fullDocuments() {
  // Built once, by a lambda called on the spot. The documents already exercise special cases as
  // they stand: the purchase line has is_deleted 1 and conversion_factor 0, the warehouse holds
  // both isActive false and is_active true beside an unreadable updated_at, and the expense gives
  // its amount as text.
  static const QHash<QString, QByteArray> all = [] {
    const QHash<QString, QJsonObject> records{
        {"sale",
         {{"amount_paid", 50},
          {"balance_after", 120.5},
          {"created_by", "u-1"},
          {"created_by_name", "أحمد"},
          {"customer_id", "c-1"},
          {"date", "2026-03-01T10:15:00.000Z"},
          {"device_prefix", "AB"},
          {"discount", 5},
          {"id", "s-1"},
          {"is_deleted", false},
          {"is_points_sale", false},
          {"is_quotation", false},
          {"is_return", false},
          {"items_count", 3},
          {"payment_method", "فودافون كاش"},
          {"payment_type", "partial"},
          {"previous_balance", 70.5},
          {"returned_at", "2026-03-02T09:00:00.000Z"},
          {"returns",
           QJsonArray{QJsonObject{
               {"at", "2026-03-02T09:00:00.000Z"}, {"value", 22.5}, {"profit", 12.5}, {"paid", 5}, {"full", false}}}},
          {"serial_number", 17},
          {"total", 100},
          {"updated_at", "2026-03-01T10:16:00.000Z"},
          {"validity_days", QJsonValue()},
          {"warehouse_id", "w-1"}}},
        {"sale line",
         {{"barcode", "6221"},
          {"category", "مشروبات"},
          {"conversion_factor", 12},
          {"cost_price", 4.25},
          {"id", "l-1"},
          {"is_deleted", false},
          {"is_sub_unit", true},
          {"price", 60},
          {"price_type", "wholesale"},
          {"product_id", "p-1"},
          {"product_name", "شاي العروسة"},
          {"quantity", 2},
          {"returned_quantity", 0.5},
          {"sale_id", "s-1"},
          {"unit", "كرتونة"},
          {"unit_name", "كرتونة"},
          {"updated_at", "2026-03-01T10:16:00Z"},
          {"warehouse_id", "w-1"}}},
        {"purchase",
         {{"amount_paid", 0},
          {"balance_after", QJsonValue()},
          {"created_by", "u-2"},
          {"date", "2026-02-01T08:00:00+02:00"},
          {"discount", 0},
          {"id", "pu-1"},
          {"is_deleted", false},
          {"is_return", true},
          {"payment_type", "credit"},
          {"reference_number", "R-9"},
          {"supplier_id", "sup-1"},
          {"total", 900},
          {"updated_at", "2026-02-02T08:00:00.000Z"},
          {"warehouse_id", QJsonValue()}}},
        {"purchase line",
         {{"barcode", QJsonValue()},
          {"conversion_factor", 0},
          {"cost_price", 30},
          {"id", "pl-1"},
          {"is_deleted", 1},
          {"is_sub_unit", false},
          {"product_id", "p-2"},
          {"product_name", "سكر"},
          {"purchase_id", "pu-1"},
          {"quantity", 30},
          {"returned_quantity", 0},
          {"sale_price", 35},
          {"unit", "كيلو"}}},
        {"product",
         {{"barcode", " 622001 "},
          {"category", "بقالة"},
          {"conversion_factor", 24},
          {"cost_price", 10.5},
          {"created_by", "u-1"},
          {"creator", QJsonObject{{"email", "owner@shop.example"}, {"full_name", " سارة "}}},
          {"expiry_date", "2027-01-31"},
          {"id", "p-1"},
          {"image_url", QJsonValue()},
          {"is_deleted", false},
          {"is_sub_unit", false},
          {"name", "أرز مصري"},
          {"price", 12},
          {"price_half_wholesale", 11.5},
          {"price_wholesale", 11},
          {"stock", -3.5},
          {"sub_unit_name", "شوال"},
          {"sub_unit_price", 250},
          {"supplier_id", "sup-1"},
          {"sync_id", "x-1"},
          {"unit", "كيس"},
          {"updated_at", "2026-03-01T00:00:00Z"}}},
        {"person",
         {{"address", "شارع النيل، الجيزة"},
          {"balance", -25.75},
          {"id", "c-1"},
          {"is_deleted", false},
          {"name", "محمود علي"},
          {"opening_balance", 100},
          {"phone", "201001234567"},
          {"type", "customer"},
          {"updated_at", "2026-03-01T00:00:00.000Z"}}},
        {"vault row",
         {{"amount", 50},
          {"balance_after", 0},
          {"created_by_name", "أحمد"},
          {"creator", QJsonObject{{"email", "x@y.z"}}},
          {"date", "2026-03-01T10:15:00.000Z"},
          {"id", "v-1"},
          {"invoice_id", "s-1"},
          {"is_deleted", false},
          {"notes", "نقداً - s-1"},
          {"person_id", "c-1"},
          {"previous_balance", 50},
          {"title", "دفعة"},
          {"type", "payment"},
          {"updated_at", "2026-03-01T10:15:00.000Z"}}},
        {"expense",
         {{"amount", "75.5"},
          {"category", "إيجار"},
          {"created_by", "u-1"},
          {"date", "2026-03-01T00:00:00.000Z"},
          {"id", "e-1"},
          {"is_deleted", false},
          {"title", "إيجار المحل"}}},
        {"movement",
         {{"created_at", "2026-03-01T10:15:00.000Z"},
          {"date", "2026-03-01T10:15:00.000Z"},
          {"id", "m-1"},
          {"notes", "بيع - AB-17"},
          {"price", 12},
          {"product_id", "p-1"},
          {"quantity", -2},
          {"type", "sale"},
          {"warehouse_id", "w-1"}}},
        {"category",
         {{"id", "cat-1"},
          {"is_deleted", false},
          {"name", "مشروبات"},
          {"type", "product"},
          {"updated_at", "2026-03-01T00:00:00.000Z"}}},
        {"warehouse",
         {{"address", "المنطقة الصناعية"},
          {"code", "W1"},
          {"created_at", "2026-01-01T00:00:00.000Z"},
          {"id", "w-1"},
          {"isActive", false},
          {"is_active", true},
          {"is_default", true},
          {"is_deleted", false},
          {"name", "المخزن الرئيسي"},
          {"sync_id", QJsonValue()},
          {"updated_at", "not a date"}}},
        {"warehouse stock",
         {{"id", "ws-1"},
          {"product_id", "p-1"},
          {"stock", 40},
          {"updated_at", "2026-03-01T00:00:00.000Z"},
          {"warehouse_id", "w-1"}}},
    };
    QHash<QString, QByteArray> documents;
    // The compact form matters: sameAsTheMap_data finds fields by their exact text, without blanks
    // around the colon.
    for (auto it = records.cbegin(); it != records.cend(); ++it)
      documents.insert(it.key(), QJsonDocument(it.value()).toJson(QJsonDocument::Compact));
    return documents;
  }();
  return all;
}

// A value's compact JSON text, as it stands in a document.
QByteArray valueText(const QJsonValue& value) {
  // QJsonDocument takes only an array or an object at the top, so the value is wrapped in an array
  // and the brackets are cut off again: 40 becomes [40] and then 40.
  return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

// Gives a field exactly as the compact form writes it, for example "stock":40. The key is not
// escaped, so it must hold no quotes or backslashes.
QByteArray fieldText(const QString& key, const QByteArray& value) {
  return "\"" + key.toUtf8() + "\":" + value;
}

}  // namespace

// Each cached record kind read straight from its stored text gives what its map gives: the record, or the same
// refusal. The documents hold what stored documents hold: Arabic texts, nulls, numbers written as texts, values of the
// wrong kind, keys out of order, escapes.
class StoredRecordsTest : public QObject {
  Q_OBJECT

 private slots:
  // The two readers run one after the other and may each fill in a missing date. A fixed time
  // keeps those dates equal.
  void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)); }
  void cleanup() { Clock::reset(); }

  // Generates the rows for each kind: the document as written, an empty one, each key left out,
  // each key with each of the 20 values, the keys reordered and the id given twice. The category
  // has 5 keys, which gives 5 times 21 plus 4, or 109 rows.
  void sameAsTheMap_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("document");

    // Field values that test each rule where a record reads them; each takes the place of every field's own value
    // in every kind's full document, in turn.
    const QList<std::pair<const char*, QByteArray>> values{
        {"null", "null"},
        {"number as text", "\"12.5\""},
        {"number as text, blanks", "\"  7 \""},
        {"hexadecimal text", "\"0x1F\""},
        {"not a number", "\"abc\""},
        {"whole number", "12"},
        {"whole number as a decimal", "12.0"},
        {"exponent", "1e2"},
        {"fraction", "0.1"},
        {"negative", "-2.75"},
        {"beyond 64 bits", "18446744073709551616"},
        {"largest integer", "9223372036854775807"},
        {"true", "true"},
        {"false", "false"},
        {"Arabic text", "\"نص عربي ١٢٣\""},
        {"escaped text", "\"سطر\\nثانٍ \\\"مقتبس\\\" \\u0041\\u00e9 \\ud83d\\ude80\""},
        {"date text", "\"2026-03-01T10:15:00+03:00\""},
        {"empty text", "\"\""},
        {"list", "[1,\"a\",null]"},
        {"map", "{\"full_name\":\"منى\",\"email\":\"mona@shop.example\"}"},
    };
    // Both calls return the same static table, so begin and end belong to one container.
    for (auto it = fullDocuments().cbegin(); it != fullDocuments().cend(); ++it) {
      const QString& kind = it.key();
      QTest::addRow("%s: as written", qPrintable(kind)) << kind << it.value();
      const QJsonObject written = QJsonDocument::fromJson(it.value()).object();
      QTest::addRow("%s: empty", qPrintable(kind)) << kind << QByteArray("{}");
      for (const QString& key : written.keys()) {
        QJsonObject without = written;
        without.remove(key);
        QTest::addRow("%s: without %s", qPrintable(kind), qPrintable(key))
            << kind << QJsonDocument(without).toJson(QJsonDocument::Compact);
        for (const auto& [name, value] : values) {
          // The field's value replaced by the text of another kind of value, at the field's place in the text.
          QByteArray document = QJsonDocument(written).toJson(QJsonDocument::Compact);
          // For the key stock, "stock":40 becomes "stock":12.0. The search text comes from the
          // same serialiser as the document; if the two differed, nothing would be replaced and
          // the row would silently test the unaltered document.
          document.replace(fieldText(key, valueText(written.value(key))), fieldText(key, value));
          QTest::addRow("%s: %s %s", qPrintable(kind), qPrintable(key), name) << kind << document;
        }
      }
      // The same keys in another order, with blanks between the tokens.
      QByteArray reordered = "{ ";
      // QJsonObject lists its keys in sorted order, so walking them backwards gives an order that
      // the compact form never has.
      const QStringList keys = written.keys();
      // The index is signed because the loop ends below zero. Index 0 closes the object, and each
      // one before it adds a comma and a line break.
      for (qsizetype i = keys.size() - 1; i >= 0; --i)
        reordered +=
            fieldText(keys[i], valueText(written.value(keys[i]))).replace("\":", "\" : ") + (i ? " ,\n" : " }");
      QTest::addRow("%s: reordered", qPrintable(kind)) << kind << reordered;
      // A key given twice: the last one counts, as in a map.
      QTest::addRow("%s: id twice", qPrintable(kind))
          << kind << QByteArray(it.value()).replace("{", "{\"id\":\"first\",");
    }
  }

  // Reads one document both ways and compares the outcomes. The row's kind selects the pair of
  // readers, and the same text goes to Qt's parser and to the StoredReader.
  void sameAsTheMap() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, document);
    QJsonParseError parsed;
    const QJsonObject map = QJsonDocument::fromJson(document, &parsed).object();
    // Guards the generated rows: Qt gives an empty object for text it cannot parse, and the
    // comparison would then be about a different document.
    QVERIFY2(parsed.error == QJsonParseError::NoError, document.constData());

    // One reader for every row, as the store reads a table: each document meets where the last one held its keys.
    StoredReader& reader = StoredReader::forThisThread();
    QString error;
    const std::optional<StoredFields> fields = reader.read(document, &error);
    // The stored reader has to accept each of these documents. A refusal by the reader is a
    // failure here, unlike a refusal by a record, which is an outcome to compare.
    QVERIFY2(fields, qPrintable(error + ": " + QString::fromUtf8(document)));
    // The fields are used before the reader gets its next document, which would replace them.
    QCOMPARE(kinds().value(kind).fromStored(*fields), kinds().value(kind).fromMap(map));
  }

  // What is not one JSON object is refused, with the reason; what the stored reader refuses and Qt's parser takes is
  // read as a map by the store (tst_local_db_cache).
  void refusals_data() {
    // Covers three groups: text that is no JSON object, an object that is cut short, and a
    // complete object followed by something else. The last row holds the byte 0xff, which cannot
    // occur in UTF-8.
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("not json");
    QTest::newRow("a list") << QByteArray("[1,2]");
    QTest::newRow("a text") << QByteArray("\"text\"");
    QTest::newRow("cut short") << QByteArray("{\"id\":\"s-1\",\"total\":");
    QTest::newRow("something after the object") << QByteArray("{\"id\":\"s-1\"} x");
    QTest::newRow("two objects") << QByteArray("{\"id\":\"s-1\"}{\"id\":\"s-2\"}");
    QTest::newRow("not UTF-8") << QByteArray("{\"name\":\"\xff\"}");
  }

  // Each row gets a reader of its own, so no earlier document can influence the result. An empty
  // result must come with a message, since the caller has nothing else to tell the reasons apart.
  void refusals() {
    QFETCH(QByteArray, document);
    StoredReader reader;
    QString error;
    QVERIFY(!reader.read(document, &error));
    QVERIFY(!error.isEmpty());
  }

  // A reader's fields stay valid until its next document; the next one replaces them.
  void readsOneDocumentAtATime() {
    StoredReader reader;
    QString error;
    // Checked in full before the second read, because that read ends the validity of these fields.
    const std::optional<StoredFields> first =
        reader.read("{\"name\":\"أول\",\"creator\":{\"full_name\":\"منى\"}}", &error);
    QCOMPARE(first->value("name").toString(), u"أول");
    QCOMPARE(first->object("creator")->value("full_name").toString(), u"منى");
    const std::optional<StoredFields> second = reader.read("{\"name\":\"ثانٍ\"}", &error);
    QCOMPARE(second->value("name").toString(), u"ثانٍ");
    // Nothing of the first document may show through: its creator is gone, not merely null.
    QVERIFY(second->value("creator").isUndefined());
    // A field that holds a text is no object, so object() gives nothing instead of an empty set of
    // fields.
    QVERIFY(!second->object("name"));
  }

  // A short text read again is the text read before, shared; over more texts than a thread keeps, each is still its
  // own text, the first ones read anew once they were let go.
  void textsReadAgainAreHeldOnce() {
    // The kept texts belong to the thread's reader, so the same one must serve all the reads. A
    // new reader for each document could not be relied on to show sharing.
    StoredReader& reader = StoredReader::forThisThread();
    QString error;
    // Builds a document whose warehouse id is unique to n and gives the id as the record holds it.
    // The document's bytes are gone on return, so the text must not depend on them.
    const auto warehouseOf = [&](int n) {
      const QByteArray document = QStringLiteral("{\"warehouse_id\":\"مستودع %1\",\"stock\":1}").arg(n).toUtf8();
      return WarehouseStockModel::fromStored(*reader.read(document, &error)).warehouseId;
    };
    // Each text is read twice in a row, so it is still kept at the second read. Across the loop
    // the 10000 different texts force older ones out.
    for (int n = 0; n < 10000; ++n) {
      const QString first = warehouseOf(n);
      const QString again = warehouseOf(n);
      QCOMPARE(first, QStringLiteral("مستودع %1").arg(n));
      // An equal value is not enough: isSharedWith is true only if both strings use the same
      // memory.
      QVERIFY(again.isSharedWith(first));
    }
    // Only the value is checked, not sharing, because the first text may have been let go and read
    // anew.
    QCOMPARE(warehouseOf(0), QStringLiteral("مستودع 0"));
  }
};

QTEST_GUILESS_MAIN(StoredRecordsTest)
#include "tst_stored_records.moc"
