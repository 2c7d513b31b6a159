#include "data/database/sqlite_connection.h"
#include "presentation/inventory/movements/item_movements_controller.h"
#include "presentation/inventory/movements/movement_notes.h"
#include "recorded_stock_documents.h"
#include "repository_fixture.h"

namespace {

const QString kSaleId = QStringLiteral("1a2b3c4d-0000-4000-8000-00000000aaaa");
const QString kPurchaseId = QStringLiteral("9f8e7d6c-0000-4000-8000-00000000bbbb");

// Each row has the type "sale", even those that add stock; the balances expected below follow the
// sign of the quantity alone.
QJsonObject movement(const QString& id, const QString& date, double quantity, const QString& warehouse = {},
                     const QString& createdAt = {}) {
  QJsonObject map{{"id", id}, {"product_id", "tea"}, {"type", "sale"}, {"quantity", quantity}, {"date", date}};
  // Empty arguments leave the key out, so the row has no warehouse at all rather than one with an
  // empty id. m4 depends on this.
  if (!warehouse.isEmpty()) map.insert("warehouse_id", warehouse);
  if (!createdAt.isEmpty()) map.insert("created_at", createdAt);
  return map;
}

QStringList idsOf(const QList<ItemMovementModel>& movements) {
  QStringList ids;
  // A movement without an id shows up as an empty entry, so a comparison fails instead of skipping
  // it.
  for (const ItemMovementModel& each : movements) ids << each.id.value_or(QString());
  return ids;
}

}  // namespace

// A product's ledger on a real store: the notes as a person reads them, the order of equal dates, the running
// balances with and without a warehouse, the day bounds, and the printed ledger's hand-off.
class ItemMovementsControllerTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  RecordedStockDocuments m_documents;
  // Held by pointer so that a test can destroy the controller while its load is still pending.
  std::unique_ptr<ItemMovementsController> m_controller;
  QStringList m_messages;

  ItemMovementsController& ledger() { return *m_controller; }

 private slots:
  void initTestCase() { setUpRepository(); }

  void init() {
    resetRepository();
    // Drops ledgers recorded by an earlier test; the printing test reads the first one and counts
    // them.
    m_documents = {};
    m_messages.clear();
    seed("warehouses", {{{"id", "w1"}, {"name", "الرئيسي"}, {"is_default", true}}, {{"id", "w2"}, {"name", "المحل"}}});
    // The stock equals the sum of the movements seeded below: 10 - 3 + 5 - 2 - 1 = 9.
    seed("products", {{{"id", "tea"}, {"name", "Tea"}, {"stock", 9}}});
    // Local times of the Cairo or UTC day the test runs in, as stored.
    seed("item_movements",
         {movement("m1", "2026-03-01T00:00:00", 10, "w1"), movement("m2", "2026-03-05T23:59:59", -2, "w2"),
          movement("m3", "2026-03-05T23:59:59.500", -1, "w1"),
          movement("m4", "2026-03-03T12:00:00", 5, {}, "2026-03-03T12:00:02"),
          movement("m5", "2026-03-03T12:00:00", -3, "w1", "2026-03-03T12:00:01")});
    ProductModel tea;
    tea.id = "tea";
    tea.name = "Tea";
    m_controller = std::make_unique<ItemMovementsController>(
        tea, ItemMovementsServices{.repository = *repo, .documents = &m_documents});
    // Connected before the load, so messages shown during loading are caught as well.
    connect(m_controller.get(), &ItemMovementsController::messageShown, this,
            [this](const QString& title, const QString& message) { m_messages << title + ": " + message; });
    awaitTask(m_controller->loadMovements());
  }

  void cleanup() {
    // The controller goes before the next init resets the store; an empty database job is then
    // awaited.
    m_controller.reset();
    awaitTask(db->database().run([](SqliteConnection&) { return 0; }));
  }

  void notesReadAsAPersonReadsThem_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a sale by its id") << "Sale " + kSaleId << "فاتورة مبيعات #A-12";
    QTest::newRow("an id with #") << "مرتجع #" + kSaleId << "مرتجع #A-12";
    // An id that matches neither document is cut to its first six characters.
    QTest::newRow("an unknown id") << "x 0123abcd-0000-4000-8000-000000000000"
                                   << "x #0123ab";
    QTest::newRow("a short number") << "Sale #12"
                                    << "فاتورة مبيعات ##12";
    // The first eight characters of the id are enough to find the purchase and show its reference
    // number, R-7.
    QTest::newRow("a purchase by its first characters") << "Purchase #9f8e7d6c"
                                                        << "فاتورة مشتريات ##R-7";
    QTest::newRow("a reference nobody has") << "نقل #abcdefgh"
                                            << "نقل #abcdefgh";
    QTest::newRow("blank") << "  "
                           << "  ";
  }

  void notesReadAsAPersonReadsThem() {
    QFETCH(QString, note);
    QFETCH(QString, shown);
    SaleModel sale;
    sale.id = kSaleId;
    // Prefix and serial number together give the A-12 expected in the rows.
    sale.serialNumber = 12;
    sale.devicePrefix = "A";
    PurchaseModel purchase;
    purchase.id = kPurchaseId;
    purchase.referenceNumber = "R-7";
    QCOMPARE(MovementNotes::displayForm(note, {sale}, {purchase}), shown);
  }

  // Equal dates go by creation time: m4 was made after m5.
  void equalDatesFollowTheirCreation() {
    // Newest first: m3 is half a second later than m2, and m4 precedes m5 because it was created
    // one second later.
    QCOMPARE(idsOf(ledger().movements()), (QStringList{"m3", "m2", "m4", "m5", "m1"}));
  }

  void balancesWalkFromTheOldest_data() {
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("movement");
    QTest::addColumn<double>("balance");
    QTest::newRow("the oldest is its own quantity") << ""
                                                    << "m1" << 10.0;
    // From the oldest up: m1 gives 10, m5 takes it to 7, m4 to 12.
    QTest::newRow("all warehouses") << ""
                                    << "m4" << 12.0;
    QTest::newRow("the newest") << ""
                                << "m3" << 9.0;
    // Only w1 counts: 10 - 3 - 1 = 6, without m4 and m2.
    QTest::newRow("one warehouse leaves the others out") << "w1"
                                                         << "m3" << 6.0;
    QTest::newRow("and movements without a warehouse") << "w1"
                                                       << "m5" << 7.0;
  }

  void balancesWalkFromTheOldest() {
    QFETCH(QString, warehouse);
    QFETCH(QString, movement);
    QFETCH(double, balance);
    if (!warehouse.isEmpty()) {
      WarehouseModel chosen;
      chosen.id = warehouse;
      ledger().setWarehouse(chosen);
    }
    // The range covers 5 March only, yet m1, m4 and m5 keep their balances: the date filter must
    // not cut the history a balance is summed from.
    ledger().setDateRange(QDate(2026, 3, 5), QDate(2026, 3, 5));
    ItemMovementModel wanted;
    // Only the id is filled in, so the balance has to be found by id and not from the quantity or
    // date passed.
    wanted.id = movement;
    QCOMPARE(ledger().calculateRunningBalance(wanted), balance);
  }

  // A day's end is the next day's start: 23:59:59.500 on the last day is listed too.
  void daysAreWhole_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("the first day's midnight") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << QStringList{"m1"};
    QTest::newRow("the last day's last second") << QDate(2026, 3, 4) << QDate(2026, 3, 5) << QStringList{"m3", "m2"};
    QTest::newRow("only a start") << QDate(2026, 3, 3) << QDate() << QStringList{"m3", "m2", "m4", "m5"};
    QTest::newRow("only an end") << QDate() << QDate(2026, 3, 2) << QStringList{"m1"};
  }

  void daysAreWhole() {
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, ids);
    // An invalid QDate in a row stands for an open side and is passed as no bound.
    ledger().setDateRange(start.isValid() ? std::optional(start) : std::nullopt,
                          end.isValid() ? std::optional(end) : std::nullopt);
    QCOMPARE(idsOf(ledger().filteredMovements()), ids);
  }

  void aWarehouseFilterDropsMovementsWithoutOne() {
    WarehouseModel shop;
    shop.id = "w2";
    shop.name = "المحل";
    ledger().setWarehouse(shop);
    QCOMPARE(idsOf(ledger().filteredMovements()), QStringList{"m2"});
    // No warehouse and an unknown id give two different fallback names; neither is the seeded name
    // of w1.
    QCOMPARE(ledger().getWarehouseName(std::nullopt), QStringLiteral("المخزن الافتراضي"));
    QCOMPARE(ledger().getWarehouseName(QStringLiteral("w2")), QStringLiteral("المحل"));
    QCOMPARE(ledger().getWarehouseName(QStringLiteral("gone")), QStringLiteral("المخزن الرئيسي"));
    ledger().clearFilter();
    QCOMPARE(ledger().filteredMovements().size(), 5);
  }

  void printingHandsOverTheListedMovementsWithTheirBalances() {
    WarehouseModel main;
    main.id = "w1";
    main.name = "الرئيسي";
    ledger().setWarehouse(main);
    QVERIFY(awaitTask(ledger().printReport()));
    // With nothing recorded, value(0) yields an empty input, so the comparisons fail instead of
    // reading out of range.
    const MovementsReportInput& handed = m_documents.ledgers.value(0);
    QCOMPARE(idsOf(handed.movements), (QStringList{"m3", "m5", "m1"}));
    // 10 - 3 = 7; m4 has no warehouse, so its 5 is not counted.
    QCOMPARE(handed.balances.value("m5"), 7.0);
    QCOMPARE(handed.warehouseName, std::optional<QString>("الرئيسي"));

    // No movement is dated 2030 or later, so printing returns false, shows a message and hands
    // over no second ledger.
    ledger().setDateRange(QDate(2030, 1, 1), std::nullopt);
    QVERIFY(!awaitTask(ledger().printReport()));
    QCOMPARE(m_messages.last(), QStringLiteral("تنبيه: لا توجد حركات لطباعتها"));
    QCOMPARE(m_documents.ledgers.size(), 1);
  }

  // The screen closes while its load waits on the store: the load ends without the controller.
  void aLoadOutlivesItsScreen() {
    // A QCoro task starts running when called, so the load is already under way when the
    // controller is destroyed. Awaiting it afterwards proves that it still finishes.
    QCoro::Task<> load = ledger().loadMovements();
    m_controller.reset();
    awaitTask(std::move(load));
  }
};

QTEST_GUILESS_MAIN(ItemMovementsControllerTest)
#include "tst_item_movements_controller.moc"
