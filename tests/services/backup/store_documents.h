/*
 * Builds a fixed set of linked store records in memory for tests, as a map from table name to JSON
 * rows. The id constants are shared between the rows that own them and the rows that refer to
 * them, so a test can look up a record and follow its links. The amounts agree with each other as
 * well, and changing one means changing its counterparts. Nothing is kept between calls: each call
 * builds the map anew for the account it is given.
 */
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// A small store of the account `storeId`, one or two documents in each of the twelve cached tables, as a pull
// leaves them (each with "user_id"). The references between them are real: the sale's lines, customer, warehouse and
// payment row, the purchase's lines, supplier and payment row, the products' warehouse row and movements.
namespace StoreDocuments {

// Inline, so that every source file including this header shares one object per constant. The
// customer's balance of 150.5 appears again in the sale as the balance before and after it, since
// the sale was paid in full.
inline const QString kCustomer = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000001");
inline const QString kSupplier = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000002");
inline const QString kWarehouse = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000003");
// Has a stock of 10 both in its product row and in its warehouse row; the two must be changed
// together.
inline const QString kTea = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000004");
// The deleted product, with null unit, barcode and supplier, and no warehouse row.
inline const QString kSugar = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000005");
inline const QString kTeaStock = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000006");
// Two pieces at 5.5 make the total of 11, which its line, its payment and its movement repeat in
// their own terms.
inline const QString kSale = QStringLiteral("5a1e0001-2b22-4c33-8d44-000000000007");
// A sparse row: it names no customer or warehouse, and no line or payment refers to it.
inline const QString kDeletedSale = QStringLiteral("5a1e0002-2b22-4c33-8d44-000000000008");
inline const QString kSaleLine = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-000000000009");
// A hundred pieces at 3.0 make the total of 300, of which 100 is paid. The payment's title shows
// the first eight characters of this id, "9c4a0003", so they need to stay distinctive.
inline const QString kPurchase = QStringLiteral("9c4a0003-2b22-4c33-8d44-00000000000a");
inline const QString kPurchaseLine = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-00000000000b");
// Money coming in is positive, 11.0 here. The link to the sale is the bare id in the notes.
inline const QString kSalePayment = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-00000000000c");
// Money going out is negative, -100.0 here. The purchase id follows other text in the notes, so
// finding it takes a search within the text and not an equality test.
inline const QString kPurchasePayment = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-00000000000d");
inline const QString kExpense = QStringLiteral("e7e40004-2b22-4c33-8d44-00000000000e");
// Stock leaving is negative: the two pieces sold appear as -2. This row carries created_at but no
// is_deleted.
inline const QString kMovement = QStringLiteral("0c7f4d2e-1a11-4b6e-9d55-00000000000f");

// A QHash has no dependable order, so a caller that needs the tables in sequence must bring its
// own list of names.
inline QHash<QString, QList<QJsonObject>> documents(const QString& storeId) {
  const QString when = QStringLiteral("2024-03-05T14:07:09.120");
  // One time for all rows, so that comparisons give the same result on every run.
  auto stamped = [&](QJsonObject document) {
    // Works on its own copy of the row, and insert would replace a key already there, so storeId
    // wins over any user_id in the literal.
    document.insert("user_id", storeId);
    document.insert("updated_at", when);
    return document;
  };
  // Whole numbers, decimals, nulls and a numeric id (the category's 7) are mixed on purpose of
  // coverage: code that reads these rows meets each kind of value.
  return {
      {"persons",
       {stamped({{"id", kCustomer}, {"name", "أحمد علي"}, {"phone", "01001234567"}, {"type", "customer"},
                 {"address", "القاهرة"}, {"opening_balance", 50}, {"balance", 150.5}, {"is_deleted", false}}),
        stamped({{"id", kSupplier}, {"name", "شركة النور"}, {"phone", "0223456789"}, {"type", "supplier"},
                 {"address", QJsonValue::Null}, {"opening_balance", 0}, {"balance", 300}, {"is_deleted", false}})}},
      {"categories", {stamped({{"id", 7}, {"name", "مشروبات"}, {"type", "product"}, {"is_deleted", false}})}},
      {"warehouses",
       {stamped({{"id", kWarehouse}, {"name", "المخزن الرئيسي"}, {"is_default", true}, {"is_active", true},
                 {"is_deleted", false}})}},
      {"products",
       {stamped({{"id", kTea}, {"name", "شاي"}, {"price", 5.5}, {"cost_price", 3.0}, {"stock", 10},
                 {"category", "مشروبات"}, {"unit", "علبة"}, {"barcode", "6221234567890"}, {"supplier_id", kSupplier},
                 {"is_deleted", false}, {"conversion_factor", 1}}),
        stamped({{"id", kSugar}, {"name", "سكر"}, {"price", 20}, {"cost_price", 17.25}, {"stock", 0.0},
                 {"category", "عام"}, {"unit", QJsonValue::Null}, {"barcode", QJsonValue::Null},
                 {"supplier_id", QJsonValue::Null}, {"is_deleted", true}, {"conversion_factor", 1}})}},
      {"warehouse_stocks",
       {stamped({{"id", kTeaStock}, {"warehouse_id", kWarehouse}, {"product_id", kTea}, {"stock", 10}})}},
      {"sales",
       {stamped({{"id", kSale}, {"serial_number", 1}, {"date", "2024-03-05T10:00:00.000"}, {"total", 11.0},
                 {"discount", 0}, {"items_count", 1}, {"customer_id", kCustomer}, {"payment_type", "cash"},
                 {"payment_method", "نقداً"}, {"amount_paid", 11.0}, {"is_quotation", false},
                 {"is_return", false}, {"is_deleted", false}, {"warehouse_id", kWarehouse},
                 {"created_by_name", "سارة"}, {"previous_balance", 150.5}, {"balance_after", 150.5}}),
        stamped({{"id", kDeletedSale}, {"serial_number", 2}, {"date", "2024-03-05T11:00:00.000"}, {"total", 4},
                 {"amount_paid", 0}, {"payment_type", "credit"}, {"is_deleted", true}})}},
      {"sale_items",
       {stamped({{"id", kSaleLine}, {"sale_id", kSale}, {"product_id", kTea}, {"product_name", "شاي"},
                 {"price", 5.5}, {"cost_price", 3.0}, {"quantity", 2}, {"warehouse_id", kWarehouse},
                 {"is_deleted", false}})}},
      {"purchases",
       {stamped({{"id", kPurchase}, {"reference_number", QJsonValue::Null}, {"date", "2024-03-04T09:30:00.000"},
                 {"total", 300}, {"amount_paid", 100}, {"supplier_id", kSupplier}, {"payment_type", "partial"},
                 {"is_return", false}, {"is_deleted", false}, {"warehouse_id", kWarehouse}})}},
      {"purchase_items",
       {stamped({{"id", kPurchaseLine}, {"purchase_id", kPurchase}, {"product_id", kTea}, {"product_name", "شاي"},
                 {"cost_price", 3.0}, {"sale_price", 5.5}, {"quantity", 100}, {"is_deleted", false}})}},
      {"vault_transactions",
       {stamped({{"id", kSalePayment}, {"title", "فاتورة مبيعات #1"}, {"amount", 11.0}, {"type", "sale"},
                 {"date", "2024-03-05T10:00:00.000"}, {"notes", kSale}, {"person_id", kCustomer},
                 {"is_deleted", false}}),
        stamped({{"id", kPurchasePayment}, {"title", "فاتورة شراء #" + kPurchase.left(8)}, {"amount", -100.0},
                 {"type", "purchase"}, {"date", "2024-03-04T09:30:00.000"}, {"notes", "نقداً - " + kPurchase},
                 {"person_id", kSupplier}, {"is_deleted", false}})}},
      {"expenses",
       {stamped({{"id", kExpense}, {"title", "كهرباء"}, {"amount", 120}, {"date", "2024-03-01T08:00:00.000"},
                 {"category", "فواتير"}, {"is_deleted", false}})}},
      {"item_movements",
       {stamped({{"id", kMovement}, {"product_id", kTea}, {"type", "sale"}, {"quantity", -2}, {"price", 5.5},
                 {"date", "2024-03-05T10:00:00.000"}, {"notes", "فاتورة مبيعات #1"}, {"warehouse_id", kWarehouse},
                 {"created_at", when}})}},
  };
}

}  // namespace StoreDocuments
