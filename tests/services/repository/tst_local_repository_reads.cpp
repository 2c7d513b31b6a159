/*
 * Checks what the repository's read calls return from the local store: filters, sort order, the
 * handling of deleted rows and the choice between rows that share a key. Each test seeds
 * documents, awaits a read and compares ids, names or values in order, so the order of an expected
 * list is part of the check. A real test backend is started once for the whole class, because an
 * empty warehouse cache is filled from it. The last test also erases groups of local data and
 * checks which rows and unsent operations remain.
 */
#include "backend_client_fixture.h"
#include "core/errors.h"
#include "repository_fixture.h"

namespace {

// day(3) gives "2024-01-03T10:00:00.000". The day is padded to two digits, so the text is a valid
// ISO date and sorts by time; d must be from 1 to 31.
QString day(int d) {
  return QStringLiteral("2024-01-%1T10:00:00.000").arg(d, 2, 10, QLatin1Char('0'));
}

// Keeps the order of the list, which the tests compare. A record without an id yields an empty
// string instead of being skipped, so it still shows up as a difference.
template <typename Record>
QStringList idsOf(const QList<Record>& records) {
  QStringList ids;
  for (const Record& record : records) ids << record.id.value_or(QString());
  return ids;
}

// Used where the order by name is what matters; the names come back as stored, without trimming or
// a change of case.
template <typename Record>
QStringList namesOf(const QList<Record>& records) {
  QStringList names;
  for (const Record& record : records) names << record.name;
  return names;
}

}  // namespace

// Reads never queue anything: cleanup() checks the queue after every test.
class LocalRepositoryReadsTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  // The order matters: the server has to run before a client can be made for it, and the
  // repository needs that client. The repository gets a plain pointer, while m_owner keeps the
  // ownership for the life of the test object.
  void initTestCase() {
    QVERIFY2(m_server.start(), qPrintable(m_server.backend.error()));
    m_owner = m_server.ownerClient(QStringLiteral("repository@shop.example"));
    setUpRepository(m_owner.get());
  }
  void init() { resetRepository(); }
  // Runs after each data row as well. A test that queues operations itself, as the clearing test
  // does, has to see them erased before it ends.
  void cleanup() { QVERIFY(queued().isEmpty()); }

  // By date the five sales run d4, q2, s3, s1, s5, and each expected list is that order with the
  // filtered ones left out. s5 has no customer, so it appears only where no customer is asked for.
  void salesFilters_data() {
    QTest::addColumn<QString>("customerId");  // empty: no filter
    QTest::addColumn<bool>("includeDeleted");
    // A plain bool could not tell "sales only" (false) from "both kinds", so the column is a
    // QVariant and an invalid one stands for no filter.
    QTest::addColumn<QVariant>("isQuotation");  // invalid: no filter
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("live, newest first") << "" << false << QVariant() << QStringList{"q2", "s3", "s1", "s5"};
    QTest::newRow("one customer") << "c1" << false << QVariant() << QStringList{"q2", "s1"};
    QTest::newRow("sales only") << "" << false << QVariant(false) << QStringList{"s3", "s1", "s5"};
    QTest::newRow("quotations only") << "" << false << QVariant(true) << QStringList{"q2"};
    QTest::newRow("deleted included") << "" << true << QVariant() << QStringList{"d4", "q2", "s3", "s1", "s5"};
    QTest::newRow("customer's sales with deleted") << "c1" << true << QVariant(false) << QStringList{"d4", "s1"};
  }
  void salesFilters() {
    QFETCH(QString, customerId);
    QFETCH(bool, includeDeleted);
    QFETCH(QVariant, isQuotation);
    QFETCH(QStringList, expected);
    seed("sales",
         {
             {{"id", "s1"}, {"customer_id", "c1"}, {"date", day(3)}, {"serial_number", 1}},
             {{"id", "q2"}, {"customer_id", "c1"}, {"date", day(5)}, {"serial_number", 2}, {"is_quotation", true}},
             {{"id", "s3"}, {"customer_id", "c2"}, {"date", day(4)}, {"serial_number", 3}},
             {{"id", "d4"}, {"customer_id", "c1"}, {"date", day(6)}, {"serial_number", 4}, {"is_deleted", true}},
             {{"id", "s5"}, {"date", day(1)}, {"serial_number", 5}},
         });
    // The empty text of the data row has to become nullopt, because an optional holding an empty
    // string would still be a value to filter by.
    const std::optional<QString> customer = customerId.isEmpty() ? std::nullopt : std::optional(customerId);
    const std::optional<bool> quotation = isQuotation.isValid() ? std::optional(isQuotation.toBool()) : std::nullopt;
    // The first call of a run takes the repair path, later calls the plain one: both must filter alike.
    QCOMPARE(idsOf(awaitTask(repo->getSales(customer, quotation, includeDeleted))), expected);
    QCOMPARE(idsOf(awaitTask(repo->getSales(customer, quotation, includeDeleted))), expected);
  }

  // The dates put p2 (day 4) before p3 (day 3) and p1 (day 2). p3 is deleted and appears only when
  // the second argument asks for deleted rows.
  void purchasesBySupplierAndDeletedRule() {
    seed("purchases", {
                          {{"id", "p1"}, {"supplier_id", "v1"}, {"date", day(2)}},
                          {{"id", "p2"}, {"supplier_id", 7}, {"date", day(4)}},
                          {{"id", "p3"}, {"supplier_id", "v1"}, {"date", day(3)}, {"is_deleted", true}},
                      });
    QCOMPARE(idsOf(awaitTask(repo->getPurchases())), (QStringList{"p2", "p1"}));
    QCOMPARE(idsOf(awaitTask(repo->getPurchases("v1"))), QStringList{"p1"});
    QCOMPARE(idsOf(awaitTask(repo->getPurchases("v1", true))), (QStringList{"p3", "p1"}));
    QCOMPARE(idsOf(awaitTask(repo->getPurchases("7"))), QStringList{"p2"});  // ids compare as text
  }

  // Rows a and c share day 2, so only the rule for equal dates decides between them. The deleted d
  // has the latest date and comes first once deleted rows are included.
  void transactionsOrderAndPersonFilter() {
    seed("vault_transactions", {
                                   {{"id", "a"}, {"person_id", "c1"}, {"date", day(2)}, {"amount", 5}},
                                   {{"id", "c"}, {"person_id", "c1"}, {"date", day(2)}, {"amount", 5}},
                                   {{"id", "b"}, {"date", day(3)}, {"amount", 5}},
                                   {{"id", "d"}, {"person_id", "c1"}, {"date", day(9)}, {"is_deleted", true}},
                               });
    // Equal dates fall back to the id, descending.
    QCOMPARE(idsOf(awaitTask(repo->getTransactions())), (QStringList{"b", "c", "a"}));
    QCOMPARE(idsOf(awaitTask(repo->getTransactions("c1"))), (QStringList{"c", "a"}));
    QCOMPARE(idsOf(awaitTask(repo->getTransactions("c1", true))), (QStringList{"d", "c", "a"}));
    // With no person and deleted rows included, d of day 9 leads the list, and its typed record
    // must still say that it is deleted.
    QVERIFY(awaitTask(repo->getTransactions(std::nullopt, true)).first().isDeleted);
  }

  // Code unit order puts capital Latin letters before small ones and both before Arabic: "Zed",
  // "adam", "بكر". A sort that ignores case would put "adam" first. The person without a type is
  // listed among the customers.
  void personsAndProductsByNameInCodeUnitOrder() {
    seed("persons", {
                        {{"id", "1"}, {"name", "بكر"}, {"type", "supplier"}},
                        {{"id", "2"}, {"name", "adam"}},
                        {{"id", "3"}, {"name", "Zed"}, {"type", "customer"}},
                        {{"id", "4"}, {"name", "Able"}, {"is_deleted", true}},
                    });
    QCOMPARE(namesOf(awaitTask(repo->getPersons())), (QStringList{"Zed", "adam", "بكر"}));
    QCOMPARE(namesOf(awaitTask(repo->getPersons("customer"))), (QStringList{"Zed", "adam"}));
    QCOMPARE(namesOf(awaitTask(repo->getPersons("supplier"))), QStringList{"بكر"});

    seed("products", {
                         {{"id", "p1"}, {"name", "tea"}, {"supplier_id", "v1"}},
                         {{"id", "p2"}, {"name", "Coffee"}},
                         {{"id", "p3"}, {"name", "cola"}, {"supplier_id", "v1"}, {"is_deleted", true}},
                     });
    // "Coffee" comes before "tea" by the same order, and the deleted "cola" is left out even
    // though its supplier matches the filter.
    QCOMPARE(namesOf(awaitTask(repo->getProducts())), (QStringList{"Coffee", "tea"}));
    QCOMPARE(namesOf(awaitTask(repo->getProducts("v1"))), QStringList{"tea"});
  }

  // A deleted record and an unknown id give the same answer, an empty optional, so a caller cannot
  // tell them apart from the result.
  void singleRecordReadersSkipMissingAndDeleted() {
    seed("persons", {{{"id", "live"}, {"name", "A"}}, {{"id", "gone"}, {"name", "B"}, {"is_deleted", true}}});
    seed("sales", {{{"id", "live"}}, {{"id", "gone"}, {"is_deleted", true}}});
    seed("purchases", {{{"id", "live"}}, {{"id", "gone"}, {"is_deleted", true}}});
    seed("products", {{{"id", "live"}, {"name", "x"}}, {{"id", "gone"}, {"name", "y"}, {"is_deleted", true}}});
    QCOMPARE(awaitTask(repo->getPerson("live"))->name, QStringLiteral("A"));
    QVERIFY(!awaitTask(repo->getPerson("gone")));
    QVERIFY(!awaitTask(repo->getPerson("missing")));
    QVERIFY(awaitTask(repo->getSale("live")));
    QVERIFY(!awaitTask(repo->getSale("gone")));
    QVERIFY(awaitTask(repo->getPurchase("live")));
    QVERIFY(!awaitTask(repo->getPurchase("gone")));
    QVERIFY(awaitTask(repo->getProduct("live")));
    QVERIFY(!awaitTask(repo->getProduct("gone")));
  }

  // Both sides are trimmed and compared without case: "  COLA " finds "cola", and "Water" finds
  // the stored " water ". The deleted product of the same name is seeded first, so a search that
  // stopped at the first match without checking for deletion would return "old".
  void productByNameIgnoresCaseAndBlanks() {
    seed("products", {
                         {{"id", "old"}, {"name", "cola"}, {"is_deleted", true}},
                         {{"id", "p1"}, {"name", "cola"}},
                         {{"id", "p2"}, {"name", " water "}},
                     });
    QCOMPARE(awaitTask(repo->getProductByName("  COLA ")).value().id, QStringLiteral("p1"));
    QCOMPARE(awaitTask(repo->getProductByName("Water")).value().id, QStringLiteral("p2"));
    QVERIFY(!awaitTask(repo->getProductByName("juice")));
  }

  // The cases cover blanks on either side, a shared code, and codes that must find nothing. The
  // partial code is the first twelve digits of cola's thirteen, so a search by prefix would
  // wrongly find cola.
  void productByBarcode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");  // empty: none
    QTest::newRow("blanks around the scanned code") << " 6221000000017 "
                                                    << "cola";
    QTest::newRow("blanks around the stored barcode") << "6221000000024"
                                                      << "water";
    // "Orange juice" is stored first, but "Apple juice" comes first by name and is the one
    // returned.
    QTest::newRow("two products of one code: the first by name") << "6221000000031"
                                                                 << "Apple juice";
    QTest::newRow("a deleted product's code") << "6221000000048"
                                              << "";
    QTest::newRow("a code no product carries") << "6221000000055"
                                               << "";
    QTest::newRow("a part of a code") << "622100000001"
                                      << "";
    QTest::newRow("an empty code") << "  "
                                   << "";
  }
  // A scanned code is found through the catalogue's index by barcode: the catalogue is never listed for it.
  void productByBarcode() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    seed("products", {
                         {{"id", "p1"}, {"name", "cola"}, {"barcode", "6221000000017"}},
                         {{"id", "p2"}, {"name", "water"}, {"barcode", " 6221000000024 "}},
                         {{"id", "p3"}, {"name", "Orange juice"}, {"barcode", "6221000000031"}},
                         {{"id", "p4"}, {"name", "Apple juice"}, {"barcode", "6221000000031"}},
                         {{"id", "p5"}, {"name", "old"}, {"barcode", "6221000000048"}, {"is_deleted", true}},
                         {{"id", "p6"}, {"name", "no code"}},
                     });
    // Listing the catalogue first means that any whole copy it needs is made before the count is
    // taken. The count must then be the same after the lookup, which shows that the lookup made no
    // copy of its own.
    awaitTask(repo->getProducts());
    const qint64 listed = awaitTask(db->wholeTableCopies("products"));
    const std::optional<ProductModel> found = awaitTask(repo->getProductByBarcode(code));
    QCOMPARE(found ? found->name : QString(), expected);
    QCOMPARE(awaitTask(db->wholeTableCopies("products")), listed);
    // The index follows the catalogue's writes.
    seed("products", {{{"id", "p7"}, {"name", "new"}, {"barcode", code.trimmed()}}});
    // Only codes that found nothing before are looked up again, and they must now find the new
    // product. Where a product already had the code, p7 is just a second carrier of it, and a
    // blank code is no code to look up.
    if (!code.trimmed().isEmpty() && expected.isEmpty())
      QCOMPARE(awaitTask(repo->getProductByBarcode(code)).value().id, QStringLiteral("p7"));
  }

  // A category without a type counts as a product category. Expenses come newest first, so e2 (day
  // 8) stands before e1 (day 1).
  void categoriesAndExpenses() {
    seed("categories", {
                           {{"id", "1"}, {"name", "drinks"}},
                           {{"id", "2"}, {"name", "rent"}, {"type", "expense"}},
                           {{"id", "3"}, {"name", "old"}, {"type", "expense"}, {"is_deleted", true}},
                       });
    QCOMPARE(idsOf(awaitTask(repo->getCategories("product"))), QStringList{"1"});
    QCOMPARE(idsOf(awaitTask(repo->getCategories("expense"))), QStringList{"2"});

    seed("expenses", {
                         {{"id", "e1"}, {"date", day(1)}},
                         {{"id", "e2"}, {"date", day(8)}},
                         {{"id", "e3"}, {"date", day(9)}, {"is_deleted", true}},
                     });
    QCOMPARE(idsOf(awaitTask(repo->getExpenses())), (QStringList{"e2", "e1"}));
  }

  // Lines of one invoice keep the order in which they were seeded, and the deleted l4 is left out
  // of both the single and the grouped read.
  void invoiceLines() {
    seed("sale_items", {
                           {{"id", "l1"}, {"sale_id", "s1"}},
                           {{"id", "l2"}, {"sale_id", "s2"}},
                           {{"id", "l3"}, {"sale_id", "s1"}},
                           {{"id", "l4"}, {"sale_id", "s1"}, {"is_deleted", true}},
                           {{"id", "l5"}},
                       });
    QCOMPARE(idsOf(awaitTask(repo->getSaleItems("s1"))), (QStringList{"l1", "l3"}));
    QCOMPARE(idsOf(awaitTask(repo->getSaleItems(""))), QStringList{"l5"});  // a line without sale id has the empty one

    // The grouped result has entries only for invoices with lines: s9 has none and gets no key, so
    // a caller must expect a missing key. An empty list of ids gives an empty result.
    const auto grouped = awaitTask(repo->getMultiSaleItems({"s1", "s2", "s9"}));
    QCOMPARE(grouped.size(), 2);
    QCOMPARE(idsOf(grouped.value("s1")), (QStringList{"l1", "l3"}));
    QCOMPARE(idsOf(grouped.value("s2")), QStringList{"l2"});
    QVERIFY(!grouped.contains("s9"));
    QVERIFY(awaitTask(repo->getMultiSaleItems({})).isEmpty());

    // The purchase id 12 is stored as a number, yet both readers find it by the text "12", and the
    // grouped result uses that text as its key.
    seed("purchase_items", {
                               {{"id", "m1"}, {"purchase_id", 12}},
                               {{"id", "m2"}, {"purchase_id", "p2"}},
                           });
    QCOMPARE(idsOf(awaitTask(repo->getPurchaseItems("12"))), QStringList{"m1"});
    const auto purchaseLines = awaitTask(repo->getMultiPurchaseItems({"12", "p2"}));
    QCOMPARE(idsOf(purchaseLines.value("12")), QStringList{"m1"});
    QCOMPARE(idsOf(purchaseLines.value("p2")), QStringList{"m2"});
  }

  // m3 belongs to another product and m4 is deleted, so only m2 (day 5) and m1 (day 1) remain, in
  // that order.
  void productMovementsNewestFirst() {
    seed("item_movements", {
                               {{"id", "m1"}, {"product_id", "p1"}, {"date", day(1)}},
                               {{"id", "m2"}, {"product_id", "p1"}, {"date", day(5)}},
                               {{"id", "m3"}, {"product_id", "p2"}, {"date", day(6)}},
                               {{"id", "m4"}, {"product_id", "p1"}, {"date", day(7)}, {"is_deleted", true}},
                           });
    QCOMPARE(idsOf(awaitTask(repo->getProductMovements("p1"))), (QStringList{"m2", "m1"}));
  }

  // Two rows share one warehouse and product, and the expected stock tells which one was kept: 1
  // for the first, 2 for the second. The later row wins only with a strictly newer time, or with a
  // time where the first has none.
  void warehouseStockRowOnePerKey_data() {
    QTest::addColumn<QVariant>("firstUpdated");  // invalid: no "updated_at"
    QTest::addColumn<QVariant>("secondUpdated");
    QTest::addColumn<double>("expectedStock");  // first row holds 1, second 2

    QTest::newRow("later is newer") << QVariant(day(1)) << QVariant(day(2)) << 2.0;
    QTest::newRow("later is older") << QVariant(day(2)) << QVariant(day(1)) << 1.0;
    QTest::newRow("equal times keep the first") << QVariant(day(2)) << QVariant(day(2)) << 1.0;
    QTest::newRow("first without time") << QVariant() << QVariant(day(1)) << 2.0;
    QTest::newRow("later without time never wins") << QVariant(day(1)) << QVariant() << 1.0;
    QTest::newRow("neither has a time") << QVariant() << QVariant() << 1.0;
  }
  // r1 and r2 share a key and differ only in stock and time. The other rows check that the choice
  // is made separately for each pair of warehouse and product, and that the deleted p3 is not
  // listed.
  void warehouseStockRowOnePerKey() {
    QFETCH(QVariant, firstUpdated);
    QFETCH(QVariant, secondUpdated);
    QFETCH(double, expectedStock);
    QJsonObject first{{"id", "r1"}, {"warehouse_id", "w1"}, {"product_id", "p1"}, {"stock", 1}};
    QJsonObject second{{"id", "r2"}, {"warehouse_id", "w1"}, {"product_id", "p1"}, {"stock", 2}};
    if (firstUpdated.isValid()) first.insert("updated_at", firstUpdated.toString());
    if (secondUpdated.isValid()) second.insert("updated_at", secondUpdated.toString());
    seed("warehouse_stocks",
         {first,
          second,
          {{"id", "r3"}, {"warehouse_id", "w1"}, {"product_id", "p2"}, {"stock", 3}},
          {{"id", "r4"}, {"warehouse_id", "w2"}, {"product_id", "p1"}, {"stock", 4}},
          {{"id", "r5"}, {"warehouse_id", "w1"}, {"product_id", "p3"}, {"is_deleted", true}},
          // a second row of a key first seen after the first repeated key, and newer
          {{"id", "r6"}, {"warehouse_id", "w1"}, {"product_id", "p2"}, {"stock", 6}, {"updated_at", day(9)}}});

    // p1 stays ahead of p2, since a key keeps the place where it was first seen even when a later
    // row supplies its values. For p2, r6 has a time and r3 has none, so the stock is 6.
    const QList<WarehouseStockModel> one = awaitTask(repo->getWarehouseStocks("w1"));
    QCOMPARE(one.size(), 2);
    QCOMPARE(one[0].productId, QStringLiteral("p1"));
    QCOMPARE(one[0].stock, expectedStock);
    QCOMPARE(one[1].productId, QStringLiteral("p2"));
    QCOMPARE(one[1].stock, 6.0);

    // The product alone is not the key: p1 in w2 remains a row of its own, which makes three.
    const QList<WarehouseStockModel> all = awaitTask(repo->getAllWarehouseStocks());
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].stock, expectedStock);
    QCOMPARE(all[1].stock, 6.0);
    QCOMPARE(all[2].warehouseId, QStringLiteral("w2"));
  }

  // The stock rows listed after rows were written in place are one per key, as a first listing gives them: of a
  // table without two rows of a key, and of one with them (the newer row counts) when another row is written after.
  void stockRowsWrittenInPlaceAreListedOnePerKey() {
    // Returns the stocks in listing order, so one comparison checks both which row of a key counts
    // and where it stands.
    const auto stocksOf = [this] {
      QList<double> stocks;
      for (const WarehouseStockModel& row : awaitTask(repo->getAllWarehouseStocks())) stocks << row.stock;
      return stocks;
    };
    // The rows carry no "updated_at", so a row of the same key that has one wins over them.
    const auto row = [](const char* id, const char* warehouse, const char* product, double stock) {
      return QJsonObject{{"id", id}, {"warehouse_id", warehouse}, {"product_id", product}, {"stock", stock}};
    };
    seed("warehouse_stocks", {row("r1", "w1", "p1", 1), row("r2", "w1", "p2", 2), row("r3", "w2", "p1", 3)});
    // This first listing has to come before the writes below, since the test is about listings
    // made after rows were already read once.
    QCOMPARE(stocksOf(), (QList<double>{1, 2, 3}));
    // Writing r2 again replaces its stock and leaves its place in the middle: 1, 2, 3 becomes 1,
    // 7, 3.
    seed("warehouse_stocks", {row("r2", "w1", "p2", 7)});
    QCOMPARE(stocksOf(), (QList<double>{1, 7, 3}));
    // r4 brings a second row for the key of r1. It has a time and r1 has none, so its 9 replaces
    // the 1 in the first place and the list still holds three values.
    QJsonObject newer = row("r4", "w1", "p1", 9);
    newer.insert("updated_at", day(9));
    seed("warehouse_stocks", {newer});
    QCOMPARE(stocksOf(), (QList<double>{9, 7, 3}));
    // r3 is written while r1 and r4 still share a key. The last value becomes 5 and the first must
    // stay 9; a 1 there, or a fourth value, would mean the repeated key was no longer resolved.
    seed("warehouse_stocks", {row("r3", "w2", "p1", 5)});
    QCOMPARE(stocksOf(), (QList<double>{9, 7, 5}));
  }

  // For c1 the latest date is day 7, which is neither the first nor the last row seeded, and the
  // type of the row plays no part. For c2 the deleted row of day 9 does not count, so day 2
  // stands. The row without a person makes no entry, hence two in all.
  void lastTransactionDatePerPerson() {
    seed("vault_transactions", {
                                   {{"id", "1"}, {"person_id", "c1"}, {"date", day(3)}, {"type", "payment"}},
                                   {{"id", "2"}, {"person_id", "c1"}, {"date", day(7)}, {"type", "discount"}},
                                   {{"id", "3"}, {"person_id", "c1"}, {"date", day(5)}},
                                   {{"id", "4"}, {"person_id", "c2"}, {"date", day(2)}},
                                   {{"id", "5"}, {"person_id", "c2"}, {"date", day(9)}, {"is_deleted", true}},
                                   {{"id", "6"}, {"date", day(10)}},
                               });
    const QHash<QString, DateTime> dates = awaitTask(repo->getLastTransactionDates());
    QCOMPARE(dates.size(), 2);
    QCOMPARE(dates.constFind("c1")->toIsoString(), day(7));
    QCOMPARE(dates.constFind("c2")->toIsoString(), day(2));
  }

  // A date that cannot be read makes the whole sales listing fail with DataFormatError, which
  // awaitTask passes on to the caller. The stock reader is the exception here: an "updated_at"
  // that is a number gives an empty list, so an empty answer from it need not mean an empty table.
  void badDocumentReachesTheCaller() {
    seed("sales", {{{"id", "s1"}, {"date", "yesterday"}}});
    QVERIFY_THROWS_EXCEPTION(DataFormatError, awaitTask(repo->getSales()));
    seed("warehouse_stocks", {{{"id", "r1"}, {"updated_at", 5}}});
    QVERIFY(awaitTask(repo->getAllWarehouseStocks()).isEmpty());  // this reader logs and answers empty instead
  }

  // The second flag covers products, categories, warehouses and their stock. The first and third
  // together cover persons and sales, and are set together in the second call below.
  void clearLocalDataEmptiesOnlyTheChosenGroups() {
    seed("persons", {{{"id", "c1"}, {"name", "A"}}});
    seed("sales", {{{"id", "s1"}, {"serial_number", 1}}});
    seed("products", {{{"id", "p1"}, {"name", "tea"}}});
    seed("categories", {{{"id", "k1"}, {"name", "drinks"}}});
    seed("warehouses", {{{"id", "w1"}, {"name", "main"}}});
    seed("warehouse_stocks", {{{"id", "r1"}, {"warehouse_id", "w1"}, {"product_id", "p1"}}});
    // Reads the warehouses once from the filled cache before clearing, so the later read shows
    // that an earlier successful read does not stop a refill.
    QCOMPARE(awaitTask(repo->getWarehouses()).size(), 1);
    // Unsent changes of the erased groups go with them; the others still wait for the push.
    awaitTask(db->enqueueOperation("products", "upsert", "p1", {{"id", "p1"}}));
    // The stock changes are queued under ids of their own, d1 and d2, which match no stored
    // record. Erasing by record id would miss them; they have to go by their table.
    awaitTask(db->enqueueOperation("products", "stock_delta", "d1", {{"product_id", "p1"}}));
    awaitTask(db->enqueueOperation("warehouse_stocks", "stock_delta", "d2", {{"product_id", "p1"}}));
    awaitTask(db->enqueueOperation("persons", "upsert", "c1", {{"id", "c1"}}));

    // Only the product group is erased: its four tables end up empty, persons and sales keep their
    // rows, and of the four queued operations only the one for persons remains.
    awaitTask(repo->clearLocalData(false, true, false));
    for (const char* table : {"products", "categories", "warehouses", "warehouse_stocks"})
      QVERIFY2(cachedTable(table).isEmpty(), table);
    QCOMPARE(cachedTable("persons").size(), 1);
    QCOMPARE(cachedTable("sales").size(), 1);
    QCOMPARE(queuedTexts(), QStringList{queuedOp("persons", "upsert", "c1", {{"id", "c1"}}).text()});

    // The flags are reset, so the now empty warehouse cache is filled from the backend again.
    setBackendWarehouses({QJsonObject{{"id", "w9"}, {"name", "remote"}}});
    // The backend's w9 is returned, not the erased w1, and the refill takes one request.
    QCOMPARE(idsOf(awaitTask(repo->getWarehouses())), QStringList{"w9"});
    QCOMPARE(warehouseRequests, 1);

    // This takes the remaining persons operation with it, which cleanup() also needs. The one
    // warehouse left is w9, stored by the refill above and untouched because the second flag is
    // false.
    awaitTask(repo->clearLocalData(true, false, true));
    QVERIFY(queued().isEmpty());
    QVERIFY(cachedTable("persons").isEmpty());
    QVERIFY(cachedTable("sales").isEmpty());
    QCOMPARE(cachedTable("warehouses").size(), 1);
  }

 private:
  // Declared before the client so that it is destroyed after it: members go in reverse order, and
  // the client was made from this server.
  BackendClientFixture m_server;
  std::unique_ptr<BackendClient> m_owner;
};

// Runs the tests with an event loop but no GUI. The class with Q_OBJECT is declared in a source
// file, so its generated code has to be included after it.
QTEST_GUILESS_MAIN(LocalRepositoryReadsTest)
#include "tst_local_repository_reads.moc"
