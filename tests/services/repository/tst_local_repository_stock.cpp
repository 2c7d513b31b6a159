/*
 * Checks how a repository call that alters stock shows up in four places: the cached product, the
 * cached warehouse row, the queue of outgoing operations and the movement documents. A test seeds
 * the cache, awaits a repository call and then compares cache and queue, often down to the whole
 * payload and the position in the queue. Before a test runs, init() resets the repository, fixes
 * the clock and seeds two warehouses, so expected timestamps and the default warehouse are known.
 * Data-driven tests keep their figures in a _data() slot whose columns are fetched by name.
 */
#include "backend_client_fixture.h"
#include "core/clock.h"
#include "repository_fixture.h"

namespace {

// Text form of the moment init() fixes the clock at, 5 March 2024 14:07:09.120. The two must be
// changed together, or the timestamp checks fail.
const QString kNow = QStringLiteral("2024-03-05T14:07:09.120");

QJsonObject product(const QString& id, double stock) {
  return {{"id", id}, {"name", "tea"}, {"price", 5}, {"cost_price", 3}, {"stock", stock}};
}

// The row has an id of its own besides the warehouse and product it joins, so tests that seed one
// can read it back by that id, such as "r1".
QJsonObject stockRow(const QString& id, const QString& warehouse, const QString& productId, double stock) {
  return {{"id", id}, {"warehouse_id", warehouse}, {"product_id", productId}, {"stock", stock}};
}

}  // namespace

// Stock changes: the product's own stock, its warehouse row, the queued deltas and the movement ledger.
class LocalRepositoryStockTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  static QJsonObject warehouseDelta(const QString& warehouse, const QString& productId, double delta,
                                    const QString& kind) {
    // Payload expected for a warehouse delta on a product that already exists. It carries
    // product_pending, which the opening balance of a new product does not; whole objects are
    // compared, so an extra or absent key fails the test.
    return {{"warehouse_id", warehouse},
            {"product_id", productId},
            {"delta", delta},
            {"kind", kind},
            {"product_pending", true}};
  }
  // Searches by warehouse and product because a row created by the repository has an id the test
  // cannot know beforehand. The -1 for no row cannot be mistaken for a real one here, as the rows
  // checked stay at 0 or above.
  double stockOf(const QString& warehouse, const QString& productId) {
    for (const QJsonObject& row : cachedTable("warehouse_stocks"))
      if (row.value("warehouse_id") == warehouse && row.value("product_id") == productId)
        return row.value("stock").toDouble();
    return -1;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    // m_owner keeps ownership and the repository setup gets a raw pointer, so the client has to
    // stay alive for as long as the repository uses it.
    m_owner = m_server.ownerClient(QStringLiteral("repository@shop.example"));
    setUpRepository(m_owner.get());
  }
  void init() {
    resetRepository();
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
    // Seeded after the reset so that the rows are there when the test starts. The default
    // warehouse w1 is deliberately second in the list: code that took the first seeded row instead
    // of reading is_default would pick w2 and fail the tests that expect w1.
    seed("warehouses", {{{"id", "w2"}, {"name", "B"}}, {{"id", "w1"}, {"name", "A"}, {"is_default", true}}});
  }
  void cleanup() { Clock::reset(); }

  // The product is saved without an id, so the repository has to supply one. Its stock of 5 then
  // appears in the product's upsert, in a delta for the default warehouse and in an opening
  // movement, in that order.
  void newProductCarriesItsOpeningStock() {
    const ProductModel tea = ProductModel::fromMap({{"name", "tea"}, {"price", 5}, {"cost_price", 3}, {"stock", 5}});
    const ProductModel saved = awaitTask(repo->upsertProduct(tea));
    QVERIFY(saved.id);
    // The QVERIFY above returns from the test when the id is absent, which keeps this dereference
    // valid.
    const QString id = *saved.id;
    QCOMPARE(saved.updatedAt->toIsoString(), kNow);

    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 3);
    QCOMPARE(operations[0].text(), queuedOp("products", "upsert", id, saved.toMap()).text());
    QCOMPARE(operations[0].payload.value("stock").toDouble(), 5.0);
    QCOMPARE(operations[1].table, QStringLiteral("warehouse_stocks"));
    QCOMPARE(operations[1].operation, QStringLiteral("stock_delta"));
    QCOMPARE(operations[1].payload,
             (QJsonObject{{"warehouse_id", "w1"}, {"product_id", id}, {"delta", 5}, {"kind", "opening_balance"}}));
    QCOMPARE(operations[2].table, QStringLiteral("item_movements"));
    QCOMPARE(operations[2].operation, QStringLiteral("upsert"));
    const QJsonObject movement = operations[2].payload;
    // The queued movement and the cached one must be the same document, so the field checks below
    // hold for both.
    QCOMPARE(movement, cached("item_movements", operations[2].recordId).value());
    QCOMPARE(movement.value("type").toString(), QStringLiteral("opening_balance"));
    QCOMPARE(movement.value("quantity").toDouble(), 5.0);
    // An opening movement is priced at the cost price, 3, and not at the selling price, 5.
    QCOMPARE(movement.value("price").toDouble(), 3.0);
    QCOMPARE(movement.value("notes").toString(), QStringLiteral("رصيد افتتاحي"));
    // The key must be present with a null value. A missing key would read as Undefined, which does
    // not equal Null.
    QCOMPARE(movement.value("warehouse_id"), QJsonValue(QJsonValue::Null));
    QCOMPARE(movement.value("date").toString(), kNow);

    const QList<QJsonObject> rows = cachedTable("warehouse_stocks");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("warehouse_id").toString(), QStringLiteral("w1"));
    QCOMPARE(rows[0].value("stock").toDouble(), 5.0);
    QCOMPARE(rows[0].value("updated_at").toString(), kNow);
  }

  // An id given by the caller does not make the product an existing one: p1 is not in the cache,
  // so it goes out as an upsert. With stock 0 there is no opening delta, warehouse row or
  // movement.
  void newProductWithoutStockIsOneUpsert() {
    awaitTask(repo->upsertProduct(ProductModel::fromMap(product("p1", 0))));
    QCOMPARE(queuedTexts(), QStringList{queuedOp("products", "upsert", "p1", *cached("products", "p1")).text()});
    QVERIFY(cachedTable("warehouse_stocks").isEmpty());
  }

  // Only the id makes a product an existing one: another product of the same name is still a new product.
  void productSharingANameIsNew() {
    seed("products", {product("p1", 10)});
    awaitTask(repo->upsertProduct(ProductModel::fromMap(product("p2", 0))));
    // value(0) gives a default-constructed operation when the queue is empty, so the comparison
    // fails cleanly where an index would be out of range.
    QCOMPARE(queued().value(0).operation, QStringLiteral("upsert"));
    QCOMPARE(queued().value(0).recordId, QStringLiteral("p2"));
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), 10.0);
  }

  void existingProductUnchangedStockIsOneUpdate() {
    seed("products", {product("p1", 10)});
    ProductModel tea = ProductModel::fromMap(product("p1", 10));
    tea.price = 6;
    awaitTask(repo->upsertProduct(tea));
    QJsonObject payload = cached("products", "p1").value();
    QCOMPARE(payload.value("price").toDouble(), 6.0);
    // An update leaves the stock out, even when it has not changed. Stock of an existing product
    // travels as deltas, so the expected payload is the cached document less that key.
    payload.remove("stock");
    QCOMPARE(queuedTexts(), QStringList{queuedOp("products", "update", "p1", payload).text()});
  }

  // Saving 7 over a cached 10 gives a delta of 7 - 10 = -3. Four operations follow in a fixed
  // order: the product update without its stock, the warehouse delta, the product delta and the
  // movement.
  void existingProductStockLoweredTravelsAsDelta() {
    seed("products", {product("p1", 10)});
    seed("warehouse_stocks", {stockRow("r1", "w1", "p1", 10)});
    awaitTask(repo->upsertProduct(ProductModel::fromMap(product("p1", 7))));

    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 4);
    QJsonObject withoutStock = cached("products", "p1").value();
    QCOMPARE(withoutStock.value("stock").toDouble(), 7.0);
    withoutStock.remove("stock");
    QCOMPARE(operations[0].text(), queuedOp("products", "update", "p1", withoutStock).text());
    // The warehouse's delta goes ahead of the product's own.
    QCOMPARE(operations[1].payload, warehouseDelta("w1", "p1", -3, "adjustment"));
    QCOMPARE(operations[2].table, QStringLiteral("products"));
    QCOMPARE(operations[2].operation, QStringLiteral("stock_delta"));
    // A delta's record id identifies the change, not the product, which is named in the payload.
    // The warehouse and product deltas have different ids too, as checked at the end.
    QVERIFY(operations[2].recordId != "p1");
    QCOMPARE(
        operations[2].payload,
        (QJsonObject{{"product_id", "p1"}, {"delta", -3}, {"kind", "adjustment"}, {"reason", "manual_adjustment"}}));
    QCOMPARE(operations[3].payload.value("type").toString(), QStringLiteral("adjustment"));
    QCOMPARE(operations[3].payload.value("quantity").toDouble(), -3.0);
    QCOMPARE(operations[3].payload.value("notes").toString(), QStringLiteral("تسوية يدوية"));
    QCOMPARE(cached("warehouse_stocks", "r1")->value("stock").toDouble(), 7.0);
    QVERIFY(operations[1].recordId != operations[2].recordId);
  }

  // The edit sheet opened at 100; a sale of 2 went through before it was saved. Only what the sheet itself changed
  // moves the stock, counted from the figure it started with.
  void staleEditKeepsTheSaleMadeMeanwhile_data() {
    QTest::addColumn<double>("edited");  // the quantity the sheet saved
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("adjustment");  // the manual adjustment queued, 0 for none
    // The sale takes the cached stock from 100 to 98, and the sheet adds its own difference from
    // 100. Saving 100 adds 0 and leaves 98; saving 90 adds -10 and gives 88; saving 105 adds 5 and
    // gives 103.
    QTest::newRow("price only") << 100.0 << 98.0 << 0.0;
    QTest::newRow("quantity lowered") << 90.0 << 88.0 << -10.0;
    QTest::newRow("quantity raised") << 105.0 << 103.0 << 5.0;
  }
  void staleEditKeepsTheSaleMadeMeanwhile() {
    QFETCH(double, edited);
    QFETCH(double, stock);
    QFETCH(double, adjustment);
    seed("products", {product("p1", 100)});
    seed("warehouse_stocks", {stockRow("r1", "w1", "p1", 100)});
    ProductModel sheet = ProductModel::fromMap(product("p1", 100));
    // Taken before the sheet's stock is overwritten, since upsertProduct needs the starting figure
    // to work out what the sheet changed.
    const double startingStock = sheet.stock;
    awaitTask(repo->adjustProductStockAtomic("p1", "sale", "sale", QStringLiteral("w1"), -2, 5));

    sheet.price = 7;
    sheet.stock = edited;
    const ProductModel saved = awaitTask(repo->upsertProduct(sheet, startingStock));
    // The returned product holds the merged figure, not the quantity typed into the sheet.
    QCOMPARE(saved.stock, stock);
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), stock);
    QCOMPARE(cached("products", "p1")->value("price").toDouble(), 7.0);
    QCOMPARE(cached("warehouse_stocks", "r1")->value("stock").toDouble(), stock);
    // Filtering on the reason leaves out the delta queued by the sale, whose reason is "sale".
    QList<double> adjustments;
    for (const QueuedOperation& operation : ofTable(queued(), "products"))
      if (operation.payload.value("reason") == QJsonValue("manual_adjustment"))
        adjustments << operation.payload.value("delta").toDouble();
    // An unchanged quantity must queue no manual adjustment at all; a queued delta of 0 would make
    // the lists differ.
    QCOMPARE(adjustments, adjustment == 0 ? QList<double>{} : QList<double>{adjustment});
  }

  // In the first case the row goes 3 - 4 = -1 and is held at 0, while the product goes 2 - 4 = -2
  // and the queue still carries -4. In the second, 999998 + 5 = 1000003 is held at 999999 and the
  // queue carries 5.
  void warehouseRowIsClampedWhileTheDeltaIsWhole_data() {
    QTest::addColumn<double>("rowStock");
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("expectedRow");
    QTest::newRow("below zero stops at 0") << 3.0 << -4.0 << 0.0;
    QTest::newRow("above the ceiling stops at 999999") << 999998.0 << 5.0 << 999999.0;
    QTest::newRow("inside the range") << 3.0 << 2.5 << 5.5;
  }
  void warehouseRowIsClampedWhileTheDeltaIsWhole() {
    QFETCH(double, rowStock);
    QFETCH(double, delta);
    QFETCH(double, expectedRow);
    seed("products", {product("p1", 2)});
    seed("warehouse_stocks", {stockRow("r1", "w2", "p1", rowStock)});
    // The second argument ends up as the product delta's reason and the movement's notes, the
    // third as the delta's kind and the movement's type, and the last as the movement's price.
    awaitTask(repo->adjustProductStockAtomic("p1", "مرتجع", "sale_return", QStringLiteral("w2"), delta, 4));

    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), 2 + delta);  // unbounded
    QCOMPARE(cached("warehouse_stocks", "r1")->value("stock").toDouble(), expectedRow);
    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 3);
    QCOMPARE(operations[0].payload, warehouseDelta("w2", "p1", delta, "sale_return"));
    QCOMPARE(operations[1].payload,
             (QJsonObject{{"product_id", "p1"}, {"delta", delta}, {"kind", "sale_return"}, {"reason", "مرتجع"}}));
    const QJsonObject movement = operations[2].payload;
    QCOMPARE(movement.value("type").toString(), QStringLiteral("sale_return"));
    QCOMPARE(movement.value("quantity").toDouble(), delta);
    QCOMPARE(movement.value("price").toDouble(), 4.0);
    QCOMPARE(movement.value("notes").toString(), QStringLiteral("مرتجع"));
    QCOMPARE(movement.value("warehouse_id").toString(), QStringLiteral("w2"));
  }

  // A warehouse without a row starts from its share of the product's stock before the change: the default one the
  // total less the other rows, any other nothing; the row then stays within 0 .. 999999.
  void aFirstRowStartsFromTheWarehousesShare_data() {
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("otherRow");  // w2's row, -1 for none
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("row");
    // With no other row the default warehouse's share is the whole 10, and 10 - 3 leaves 7. In the
    // next case 2 - 3 = -1 is held at 0.
    QTest::newRow("default, no rows, -3 on 10") << 10.0 << -1.0 << "w1" << -3.0 << 7.0;
    QTest::newRow("default, no rows, -3 on 2") << 2.0 << -1.0 << "w1" << -3.0 << 0.0;
    QTest::newRow("default, no rows, +2 on 8") << 8.0 << -1.0 << "w1" << 2.0 << 10.0;
    // The share of w1 is 10 - 4 = 6, and the change of 1 makes it 7.
    QTest::newRow("default beside another row") << 10.0 << 4.0 << "w1" << 1.0 << 7.0;
    // A warehouse that is not the default starts from 0, so +2 gives 2. In the next case -3 is
    // held at 0, although the product itself drops from 10 to 7.
    QTest::newRow("another warehouse, no rows") << 10.0 << -1.0 << "w2" << 2.0 << 2.0;
    QTest::newRow("another warehouse, sold from") << 10.0 << -1.0 << "w2" << -3.0 << 0.0;
  }
  void aFirstRowStartsFromTheWarehousesShare() {
    QFETCH(double, stock);
    QFETCH(double, otherRow);
    QFETCH(QString, warehouse);
    QFETCH(double, delta);
    QFETCH(double, row);
    seed("products", {product("p1", stock)});
    // A negative figure stands for no row, so nothing is seeded; a figure of 0 would seed a real
    // row holding 0.
    if (otherRow >= 0) seed("warehouse_stocks", {stockRow("r2", "w2", "p1", otherRow)});
    awaitTask(repo->adjustProductStockAtomic("p1", "r", "adjustment", warehouse, delta, 0));
    QCOMPARE(stockOf(warehouse, "p1"), row);
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), stock + delta);
  }

  // Changes started together are written one after another: none is lost or counted twice.
  void concurrentChangesAllCount() {
    seed("products", {product("p1", 10)});
    // The tasks are collected first so that all 200 calls are started before the first is awaited.
    // Awaiting inside the loop would run them one by one and test no overlap.
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < 200; ++i)
      running.push_back(repo->adjustProductStockAtomic("p1", "r", "adjustment", QStringLiteral("w1"), 3, 0));
    for (QCoro::Task<>& task : running) awaitTask(std::move(task));
    // 10 + 200 * 3 = 610. The first change creates the row from the product's 10 and the later
    // ones must build on that row; starting again from the product's share or losing a write would
    // give another total.
    QCOMPARE(stockOf("w1", "p1"), 610.0);
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), 610.0);
    // The deltas are not merged in the queue: one warehouse operation remains for each call.
    QCOMPARE(ofTable(queued(), "warehouse_stocks").size(), 200);
  }

  void zeroDeltaRewritesTheProductOnly() {
    seed("products", {product("p1", 4)});
    awaitTask(repo->adjustProductStockAtomic("p1", "r", "adjustment", std::nullopt, 0, 0));
    // The delta's id is generated, so it is read back from the queue; the comparison then covers
    // the table, the operation and the payload, and that nothing else was queued. A zero delta
    // still produces a product operation, but no warehouse row or movement.
    QCOMPARE(queuedTexts(),
             QStringList{queuedOp("products", "stock_delta", queued().value(0).recordId,
                                  {{"product_id", "p1"}, {"delta", 0}, {"kind", "adjustment"}, {"reason", "r"}})
                             .text()});
    QVERIFY(cachedTable("warehouse_stocks").isEmpty());
    QVERIFY(cachedTable("item_movements").isEmpty());
  }

  // A product marked deleted is still in the cache, so finding the document is not enough to allow
  // a change. Both calls finish normally and queue nothing.
  void missingOrDeletedProductIsLeftAlone() {
    seed("products", {{{"id", "gone"}, {"name", "x"}, {"stock", 1}, {"is_deleted", true}}});
    awaitTask(repo->adjustProductStockAtomic("gone", "r", "adjustment", std::nullopt, 3, 0));
    awaitTask(repo->adjustProductStockAtomic("missing", "r", "adjustment", std::nullopt, 3, 0));
    QVERIFY(queued().isEmpty());
    QCOMPARE(cached("products", "gone")->value("stock").toDouble(), 1.0);
  }

  void withoutAnyWarehouseTheProductStillMoves() {
    // Removes the two warehouses seeded by init(), which would otherwise supply a default for the
    // call without a warehouse.
    awaitTask(db->clearTableCache("warehouses"));
    seed("products", {product("p1", 4)});
    awaitTask(repo->adjustProductStockAtomic("p1", "r", "adjustment", std::nullopt, -1, 0));
    QCOMPARE(cached("products", "p1")->value("stock").toDouble(), 3.0);
    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 2);
    QCOMPARE(operations[0].operation, QStringLiteral("stock_delta"));
    QCOMPARE(operations[1].table, QStringLiteral("item_movements"));
    QVERIFY(cachedTable("warehouse_stocks").isEmpty());
    // The empty warehouse cache leads to one request to the backend. With still no warehouse to
    // use, the product delta and the movement are queued without a warehouse delta.
    QCOMPARE(warehouseRequests, 1);
  }

  void movementIdAndCreationTimeAreFilledIn() {
    ItemMovementModel movement;
    movement.productId = QStringLiteral("p1");
    awaitTask(repo->logItemMovement(movement));
    const QueuedOperation operation = queued().value(0);
    QCOMPARE(operation.payload.value("created_at").toString(), kNow);
    QCOMPARE(operation.payload.value("id").toString(), operation.recordId);

    // Deleting marks the cached document instead of removing it, and the queued payload holds just
    // the id and the flag. The earlier upsert stays in the queue, hence last() below.
    awaitTask(repo->deleteItemMovement(operation.recordId));
    QCOMPARE(cached("item_movements", operation.recordId)->value("is_deleted").toBool(), true);
    QCOMPARE(queued().last().text(), queuedOp("item_movements", "delete", operation.recordId,
                                              {{"id", operation.recordId}, {"is_deleted", true}})
                                         .text());
  }

  // A reference counts when it follows a marker, "#" or the word Sale or Purchase, and is matched
  // whole; more text may come after it, as in "#1 - ...". Plain substring search would wrongly
  // accept 1 inside #21, #12 and #A-1, and a number with no marker before it does not count.
  void movementsOfAReferenceMatchExactly_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("display number") << "1"
                                    << "بيع فاتورة #1" << true;
    QTest::newRow("number then more text") << "1"
                                           << "#1 - مرتجع" << true;
    QTest::newRow("inside 21") << "1"
                               << "بيع فاتورة #21" << false;
    QTest::newRow("inside 12") << "1"
                               << "بيع فاتورة #12" << false;
    QTest::newRow("inside A-1") << "1"
                                << "بيع فاتورة #A-1" << false;
    QTest::newRow("prefixed number") << "A-1"
                                     << "مرتجع #A-1" << true;
    QTest::newRow("prefixed inside A-12") << "A-1"
                                          << "مرتجع #A-12" << false;
    QTest::newRow("older sale note") << "3f2a-77"
                                     << "Sale 3f2a-77" << true;
    QTest::newRow("older purchase note") << "3f2a-77"
                                         << "Purchase 3f2a-77" << true;
    QTest::newRow("older id after hash") << "3f2a-77"
                                         << "شراء #3f2a-77" << true;
    QTest::newRow("sale id inside a longer one") << "3f2a-77"
                                                 << "Sale 3f2a-778" << false;
    QTest::newRow("bare number without marker") << "17"
                                                << "تسوية 17" << false;
  }
  void movementsOfAReferenceMatchExactly() {
    QFETCH(QString, reference);
    QFETCH(QString, notes);
    QFETCH(bool, deleted);
    seed("item_movements", {{{"id", "m1"}, {"product_id", "p1"}, {"notes", notes}}});
    awaitTask(repo->deleteMovementsForReference(reference));
    QCOMPARE(cached("item_movements", "m1")->value("is_deleted").toBool(), deleted);
    // A match queues one delete for the movement; a note that does not match must leave the queue
    // empty.
    QCOMPARE(queued().size(), deleted ? 1 : 0);
  }

  void emptyReferenceDeletesNothing() {
    // The note is the marker alone, which a search for marker plus reference would find if the
    // reference added no characters to it.
    seed("item_movements", {{{"id", "m1"}, {"notes", "#"}}});
    awaitTask(repo->deleteMovementsForReference(""));
    QVERIFY(queued().isEmpty());
  }

 private:
  // Members are destroyed in reverse order, so the client goes before the server fixture it came
  // from.
  BackendClientFixture m_server;
  std::unique_ptr<BackendClient> m_owner;
};

// Runs the slots under a QCoreApplication, which provides an event loop without needing a display.
// The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LocalRepositoryStockTest)
#include "tst_local_repository_stock.moc"
