#include <cmath>
#include <limits>

#include "core/errors.h"
#include "data/database/sqlite_connection.h"
#include "repository_fixture.h"
#include "sale_lines.h"

namespace {

QJsonObject product(const QString& id, const QString& name, double stock, int factor = 1) {
  return {{"id", id}, {"name", name}, {"price", 5}, {"cost_price", 3}, {"stock", stock}, {"conversion_factor", factor}};
}

SaleModel sale(std::optional<QString> prefix = QStringLiteral("A")) {
  SaleModel result;
  result.devicePrefix = std::move(prefix);
  result.serialNumber = 0;
  result.date = DateTime::parse(u"2024-03-05T10:00:00").value();
  result.total = 70;
  return result;
}

// Rows in the file itself, read past the record cache and its memory copies.
qint64 rowsInFile(LocalDbService* db, const QString& sql) {
  return awaitTask(db->database().run([sql](SqliteConnection& connection) {
    return connection.select(sql).first().value(QStringLiteral("n")).toLongLong();
  }));
}

}  // namespace

// A new sale or quotation written whole, in one transaction: lines, stock, warehouse rows, movements and payment.
class SaleInsertionTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
  }

  void cartonsLeaveStockInBaseUnits() {
    seed("products", {product("tea", "Tea", 30, 12)});
    const auto written =
        awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 2, true)}, sale(), {}));
    QCOMPARE(written.sale.warehouseId, QStringLiteral("w1"));
    QCOMPARE(written.sale.serialNumber, 1);

    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 6.0);
    const QList<QueuedOperation> operations = queued();
    const QList<QueuedOperation> deltas = ofTable(operations, "products");
    QCOMPARE(deltas.size(), 1);
    QCOMPARE(deltas[0].operation, QStringLiteral("stock_delta"));
    QCOMPARE(deltas[0].payload, (QJsonObject{{"product_id", "tea"},
                                             {"delta", -24},
                                             {"kind", "sale"},
                                             {"invoice_id", *written.sale.id},
                                             {"reason", "sale"},
                                             {"notes", "مبيعات " + *written.sale.id},
                                             {"cost_price", 3}}));
    const QList<QueuedOperation> warehouse = ofTable(operations, "warehouse_stocks");
    QCOMPARE(warehouse.size(), 1);
    QCOMPARE(warehouse[0].payload.value("delta").toDouble(), -24.0);
    const QList<QueuedOperation> movements = ofTable(operations, "item_movements");
    QCOMPARE(movements.size(), 1);
    QCOMPARE(movements[0].payload.value("quantity").toDouble(), -24.0);
    QCOMPARE(movements[0].payload.value("type").toString(), QStringLiteral("sale"));
    QCOMPARE(movements[0].payload.value("notes").toString(), QStringLiteral("فاتورة مبيعات #A-1"));
    QCOMPARE(movements[0].payload.value("date").toString(), QStringLiteral("2024-03-05T10:00:00.000"));
    QCOMPARE(movements[0].payload.value("warehouse_id").toString(), QStringLiteral("w1"));

    // The first row of the product takes its whole stock after the sale.
    const QList<QJsonObject> rows = cachedTable("warehouse_stocks");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("stock").toDouble(), 6.0);
    // The sale and its line are queued before the stock they move.
    QCOMPARE(operations[0].table, QStringLiteral("sales"));
    QCOMPARE(operations[0].payload, cached("sales", *written.sale.id).value());
    QCOMPARE(operations[1].table, QStringLiteral("sale_items"));
    QCOMPARE(operations[1].payload.value("sale_id").toString(), *written.sale.id);
  }

  // Two lines of one product take from the same running stock.
  void linesOfOneProductShareItsStock() {
    seed("products", {product("tea", "Tea", 10)});
    SaleItemModel byName = saleLine("tea", 4);
    byName.productId.reset();
    byName.productName = QStringLiteral("  TEA ");
    SaleItemModel missing = saleLine("ghost", 1);
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 3), byName, missing}, sale(), {}));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 3.0);
    QCOMPARE(cachedTable("sale_items").size(), 3);
    QCOMPARE(ofTable(queued(), "products").size(), 2);
    QCOMPARE(cachedTable("warehouse_stocks").value(0).value("stock").toDouble(), 3.0);
  }

  void paymentRowTakesTheSaleNumber() {
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"opening_balance", 10}, {"balance", 10}}});
    seed("products", {product("tea", "Tea", 10)});
    SaleModel credit = sale();
    credit.customerId = QStringLiteral("c1");
    VaultTransactionModel payment;
    payment.title = QStringLiteral("دفعة");
    payment.amount = 30;
    payment.type = QStringLiteral("sale");
    payment.personId = QStringLiteral("c1");
    const auto written =
        awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1)}, credit, payment));
    QVERIFY(written.payment && written.payment->id);
    const QJsonObject row = cached("vault_transactions", *written.payment->id).value();
    QCOMPARE(row.value("title").toString(), QStringLiteral("فاتورة مبيعات A-1"));
    QCOMPARE(row.value("notes").toString(), *written.sale.id);
    // The balance after the commit: 10 + 70 - 30.
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 50.0);
  }

  void quotationTakesNoStockAndNoMoney() {
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"balance", 0}}});
    seed("products", {product("tea", "Tea", 10)});
    SaleModel quotation = sale();
    quotation.isQuotation = true;
    quotation.customerId = QStringLiteral("c1");
    VaultTransactionModel payment;
    payment.amount = 30;
    const auto written =
        awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 4)}, quotation, payment));
    QVERIFY(!written.payment);
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 10.0);
    QCOMPARE(cachedTable("sale_items").size(), 1);
    QVERIFY(cachedTable("vault_transactions").isEmpty());
    QVERIFY(cachedTable("item_movements").isEmpty());
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 0.0);
    // The quotation and its line, as cached, and nothing for stock, money or the customer's balance.
    const QString lineId = *written.items[0].id;
    QCOMPARE(queuedTexts(),
             (QStringList{queuedOp("sales", "upsert", *written.sale.id, *cached("sales", *written.sale.id)).text(),
                          queuedOp("sale_items", "upsert", lineId, *cached("sale_items", lineId)).text()}));
    QVERIFY(cached("sales", *written.sale.id)->value("is_quotation").toBool());
    QCOMPARE(cached("sale_items", lineId)->value("quantity").toDouble(), 4.0);
  }

  // A fault at the third line (a price that has no stored form) rolls back everything the sale had written.
  void failureAtTheThirdLineLeavesNothing() {
    seed("products", {product("tea", "Tea", 10), product("rice", "Rice", 10)});
    awaitTask(repo->getProducts());  // the catalogue is in memory, where a stale copy could survive
    SaleItemModel broken = saleLine("tea", 1);
    broken.price = std::numeric_limits<double>::quiet_NaN();
    const qint64 queuedBefore = rowsInFile(db, "SELECT COUNT(*) AS n FROM sync_queue");

    const std::exception_ptr failure = failureOf(
        repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 2), saleLine("rice", 3), broken}, sale(), {}));
    QVERIFY(failure);
    QVERIFY_THROWS_EXCEPTION(DataFormatError, std::rethrow_exception(failure));
    QCOMPARE(rowsInFile(db,
                        "SELECT COUNT(*) AS n FROM data_cache WHERE target_table IN "
                        "('sales', 'sale_items', 'item_movements', 'warehouse_stocks')"),
             0);
    QCOMPARE(rowsInFile(db, "SELECT COUNT(*) AS n FROM sync_queue"), queuedBefore);
    QVERIFY(cachedTable("sales").isEmpty());
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 10.0);
    QCOMPARE(cached("products", "rice")->value("stock").toDouble(), 10.0);
    QCOMPARE(awaitTask(repo->getProduct("rice"))->stock, 10.0);

    const auto next = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1)}, sale(), {}));
    QCOMPARE(next.sale.serialNumber, 1);
  }

  // The sale finds a product's warehouse rows through an index kept with the table's memory copy, which has to
  // follow every write of the copy: a pulled row replacing another of its pair, a pulled deletion, a row moved to
  // another product, and a sale rolled back after writing rows.
  void warehouseRowsFollowEveryWriteOfTheirCopy() {
    seed("products", {product("tea", "Tea", 30), product("rice", "Rice", 20)});
    seed("warehouse_stocks", {{{"id", "old"}, {"warehouse_id", "w1"}, {"product_id", "tea"}, {"stock", 5}},
                              {{"id", "moved"}, {"warehouse_id", "w2"}, {"product_id", "rice"}, {"stock", 4}},
                              {{"id", "gone"}, {"warehouse_id", "w3"}, {"product_id", "rice"}, {"stock", 2}}});
    awaitTask(db->getCachedRecords("warehouse_stocks"));
    awaitTask(db->mergeDataCacheRecords("warehouse_stocks",
                                        {{{"id", "new"}, {"warehouse_id", "w1"}, {"product_id", "tea"}, {"stock", 9}},
                                         {{"id", "gone"}, {"is_deleted", true}}}));
    awaitTask(db->updateCacheRecord("warehouse_stocks", "moved",
                                    {{"id", "moved"}, {"warehouse_id", "w2"}, {"product_id", "coffee"}, {"stock", 4}}));
    const auto stockRows = [this] {
      QHash<QString, QJsonObject> rows;
      for (const QJsonObject& row : cachedTable("warehouse_stocks")) rows.insert(row.value("id").toString(), row);
      return rows;
    };

    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 2), saleLine("rice", 3)}, sale(), {}));
    QHash<QString, QJsonObject> rows = stockRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.value("new").value("stock").toDouble(), 7.0);
    QCOMPARE(rows.value("moved").value("stock").toDouble(), 4.0);
    rows.remove("new");
    rows.remove("moved");
    // Rice has no row left anywhere, so its first row takes the product's whole stock after the sale.
    const QString riceRow = rows.begin().key();
    QCOMPARE(rows.value(riceRow).value("product_id").toString(), QStringLiteral("rice"));
    QCOMPARE(rows.value(riceRow).value("warehouse_id").toString(), QStringLiteral("w1"));
    QCOMPARE(rows.value(riceRow).value("stock").toDouble(), 17.0);

    SaleItemModel broken = saleLine("tea", 1);
    broken.price = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(failureOf(
        repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 2), saleLine("rice", 3), broken}, sale(), {})));
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1), saleLine("rice", 1)}, sale(), {}));
    rows = stockRows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.value("new").value("stock").toDouble(), 6.0);
    QCOMPARE(rows.value(riceRow).value("stock").toDouble(), 16.0);
  }

  // Once the sale has committed it is reported as saved even when the balance cannot be worked out; the
  // recalculation is retried with the next invoice.
  void failedRecalculationStillSavesTheSale() {
    seed("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}, {"balance", 0}}});
    seed("products", {product("tea", "Tea", 10)});
    // A ledger row whose type is not a text cannot be summed.
    seed("vault_transactions", {{{"id", "v1"}, {"person_id", "c1"}, {"type", 5}, {"amount", 5}}});
    SaleModel credit = sale();
    credit.customerId = QStringLiteral("c1");
    const auto written = awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1)}, credit, {}));
    QVERIFY(cached("sales", *written.sale.id));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 0.0);

    seed("vault_transactions", {{{"id", "v1"}, {"person_id", "c1"}, {"type", "debt_increase"}, {"amount", 5}}});
    awaitTask(repo->performAtomicSaleInsertion(std::nullopt, {saleLine("tea", 1)}, sale(), {}));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), 75.0);
  }
};

QTEST_GUILESS_MAIN(SaleInsertionTest)
#include "tst_sale_insertion.moc"
