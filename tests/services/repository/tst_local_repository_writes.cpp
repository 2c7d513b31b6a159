/*
 * Runs the single-record writers of LocalRepository against a seeded cache and compares the two
 * traces a write leaves: the cached document and the queued operation. QtTest calls init() before
 * every case and every data row, so a case starts from a reset repository and a fixed clock, and
 * positions in the queue count from that case's first write. Cases seed documents where needed,
 * await a writer, then read both traces back. Expected operations are often built from the cached
 * document itself, which ties the queue to the cache.
 */
#include <QUuid>

#include "core/clock.h"
#include "repository_fixture.h"

namespace {

// The text form of the instant that init() fixes, 14:07:09 and 120 ms on 5 March 2024. The two
// must change together, or the checks of a freshly stamped updated_at fail.
const QString kNow = QStringLiteral("2024-03-05T14:07:09.120");
// Differs from kNow, so an updated_at that a writer left alone can be told from one it stamped.
const QString kEarlier = QStringLiteral("2024-01-01T08:00:00.000");

using DeleteWriter = QCoro::Task<> (LocalRepository::*)(QString);

}  // namespace

// Each single-record writer: the cached document, and exactly the operation it queues.
class LocalRepositoryWritesTest : public QObject, public RepositoryFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { setUpRepository(); }
  void init() {
    resetRepository();
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120)));
  }
  // QtTest runs this after a failed case too, so a fixed clock does not leak into the next one.
  void cleanup() { Clock::reset(); }

  // The repository makes the id, so the case reads it back from the cache before it can build the
  // expected operation.
  void upsertPersonGivesAnIdAndQueuesTheWholeMap() {
    PersonModel person;
    person.name = QStringLiteral("سعيد");
    person.openingBalance = 10;
    awaitTask(repo->upsertPerson(person));
    const QList<QJsonObject> persons = cachedTable("persons");
    QCOMPARE(persons.size(), 1);
    const QString id = persons.first().value("id").toString();
    // QUuid::fromString gives a null id for text it cannot parse, so an empty or malformed id
    // fails here.
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(persons.first().value("updated_at").toString(), kNow);
    QCOMPARE(queuedTexts(), QStringList{queuedOp("persons", "upsert", id, persons.first()).text()});

    // Only the name is set in the changes, yet the operation must carry the whole document as it
    // stands after the update, again as an upsert. It is read with last() because the first upsert
    // is still queued.
    awaitTask(repo->updatePerson(id, PersonChanges{.name = QStringLiteral("سعيد علي")}));
    QCOMPARE(cached("persons", id)->value("name").toString(), QStringLiteral("سعيد علي"));
    QCOMPARE(queued().last().text(), queuedOp("persons", "upsert", id, *cached("persons", id)).text());
  }

  void deletesAreSoftAndQueuedEvenWhenNotCached_data() {
    QTest::addColumn<QString>("table");
    // An expense's deletion writes its reversal too and refuses one deleted meanwhile (tst_fresh_read_writes).
    for (const char* table : {"persons", "products", "categories", "vault_transactions", "sales", "purchases"})
      QTest::newRow(table) << table;
  }
  void deletesAreSoftAndQueuedEvenWhenNotCached() {
    QFETCH(QString, table);
    // Pointers to members let one body drive six writers, which works only while they all share
    // the DeleteWriter signature.
    static const QHash<QString, DeleteWriter> writers{
        {"persons", &LocalRepository::deletePerson},      {"products", &LocalRepository::deleteProduct},
        {"categories", &LocalRepository::deleteCategory}, {"vault_transactions", &LocalRepository::deleteTransaction},
        {"sales", &LocalRepository::deleteSale},          {"purchases", &LocalRepository::deletePurchase}};
    // A table without an entry in the hash would yield a null member pointer, so a row added to
    // the data function needs its writer added above.
    const DeleteWriter remove = writers.value(table);
    const QJsonObject document{{"id", "r1"}, {"name", "x"}, {"updated_at", kEarlier}, {"user_id", "u"}};
    seed(table, {document});

    awaitTask((repo.get()->*remove)("r1"));
    // Nothing is cached under this id, but the deletion must still be queued.
    awaitTask((repo.get()->*remove)("never-cached"));

    QJsonObject expected = document;
    expected.insert("is_deleted", true);
    QCOMPARE(cached(table, "r1").value(), expected);  // nothing else changes, not even the update time
    // Deleting an unknown record must not leave a new document in the cache.
    QVERIFY(!cached(table, "never-cached"));
    // A delete operation carries the id alone, not the cached document, and the two stand in the
    // order of the calls.
    QCOMPARE(queuedTexts(), (QStringList{queuedOp(table, "delete", "r1", {{"id", "r1"}}).text(),
                                         queuedOp(table, "delete", "never-cached", {{"id", "never-cached"}}).text()}));
  }

  // The line points to the sale through sale_id and the vault row through notes. Neither link may
  // be followed: just the sale is marked, and one operation is queued.
  void deleteSaleLeavesItsLinesAndRows() {
    seed("sales", {{{"id", "s1"}}});
    seed("sale_items", {{{"id", "l1"}, {"sale_id", "s1"}}});
    seed("vault_transactions", {{{"id", "v1"}, {"notes", "s1"}}});
    awaitTask(repo->deleteSale("s1"));
    QVERIFY(!cached("sale_items", "l1")->contains("is_deleted"));
    QVERIFY(!cached("vault_transactions", "v1")->contains("is_deleted"));
    QCOMPARE(queued().size(), 1);
  }

  void categoryWithoutIdReusesTheSameName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("reused");
    // Matches the seeded "drinks" because blanks around the name are ignored when looking for an
    // existing category; case and type are not, as the next two rows show.
    QTest::newRow("blanks around the name") << "  drinks "
                                            << "product" << true;
    QTest::newRow("other case is another category") << "Drinks"
                                                    << "product" << false;
    QTest::newRow("other type") << "drinks"
                                << "expense" << false;
  }
  void categoryWithoutIdReusesTheSameName() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(bool, reused);
    seed("categories", {{{"id", "7"}, {"name", "drinks"}, {"type", "product"}}});
    CategoryModel category;
    category.name = name;
    category.type = type;
    awaitTask(repo->upsertCategory(category));

    // value(0) returns a default operation when the queue is empty, so a missing write shows up as
    // a failed comparison and not as an access out of range.
    const QueuedOperation operation = queued().value(0);
    QCOMPARE(operation.table, QStringLiteral("categories"));
    QCOMPARE(operation.operation, QStringLiteral("upsert"));
    QCOMPARE(operation.recordId == "7", reused);
    QCOMPARE(operation.payload, cached("categories", operation.recordId).value());
    // The name is stored as it was passed, blanks included: in the first row "  drinks " replaces
    // "drinks" in document 7.
    QCOMPARE(operation.payload.value("name").toString(), name);
    // One document means the seeded category was overwritten in place, two that a new one was
    // added beside it.
    QCOMPARE(cachedTable("categories").size(), reused ? 1 : 2);
  }

  // The category and its records under the old name move in one transaction.
  void categoryRenameMovesProductsAndExpenses() {
    // p2 differs from the old name only by a leading blank. Unlike the lookup of a category by
    // name, the rename matches the text exactly, so p2 must stay as it is.
    seed("products", {{{"id", "p1"}, {"name", "tea"}, {"category", "old"}, {"stock", 4}, {"updated_at", kEarlier}},
                      {{"id", "p2"}, {"name", "cola"}, {"category", " old"}}});
    seed("expenses", {{{"id", "e1"}, {"category", "old"}}});
    CategoryModel category;
    category.id = QStringLiteral("k1");
    category.name = QStringLiteral("new");
    category.type = QStringLiteral("product");
    awaitTask(repo->renameCategory(category, "old"));

    QJsonObject product = cached("products", "p1").value();
    QCOMPARE(product.value("category").toString(), QStringLiteral("new"));
    // The rename does not stamp the products it moves: the clock stands at kNow, but the product
    // keeps kEarlier.
    QCOMPARE(product.value("updated_at").toString(), kEarlier);
    QCOMPARE(cached("products", "p2")->value("category").toString(), QStringLiteral(" old"));
    // The product travels without its stock, which only deltas may change on the backend.
    product.remove("stock");
    // The list is compared whole, so it also shows that neither p2 nor the expense, which has the
    // same old category name, was queued.
    QCOMPARE(queuedTexts(), (QStringList{queuedOp("categories", "upsert", "k1", *cached("categories", "k1")).text(),
                                         queuedOp("products", "update", "p1", product).text()}));

    // The type decides which table follows a rename. The first one was for products, so e1 still
    // has the category "old" and is moved only now.
    category.id = QStringLiteral("k2");
    category.name = QStringLiteral("bills");
    category.type = QStringLiteral("expense");
    awaitTask(repo->renameCategory(category, "old"));
    QCOMPARE(queued().last().text(), queuedOp("expenses", "upsert", "e1", *cached("expenses", "e1")).text());
  }

  void addExpenseWritesItsCashBoxRow() {
    // The expense below names no creator, so the values checked in its payload have to come from
    // here. This must be set before the write.
    creator = {QStringLiteral("user-1"), QStringLiteral("sara")};
    ExpenseModel expense;
    expense.title = QStringLiteral("كهرباء");
    expense.amount = 120;
    // A date other than the clock's shows that the vault row takes its date from the expense and
    // not from the current time.
    expense.date = DateTime::parse(kEarlier).value();
    awaitTask(repo->addExpense(expense));

    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 2);
    const QString expenseId = operations[0].recordId;
    QCOMPARE(operations[0].text(), queuedOp("expenses", "upsert", expenseId, *cached("expenses", expenseId)).text());
    QCOMPARE(operations[0].payload.value("created_by").toString(), QStringLiteral("user-1"));
    QCOMPARE(operations[0].payload.value("created_by_name").toString(), QStringLiteral("sara"));

    const QJsonObject row = operations[1].payload;
    QCOMPARE(operations[1].table, QStringLiteral("vault_transactions"));
    QCOMPARE(operations[1].operation, QStringLiteral("upsert"));
    QCOMPARE(row, cached("vault_transactions", operations[1].recordId).value());
    QCOMPARE(row.value("title").toString(), QStringLiteral("مصروف: كهرباء"));
    // Money leaving the cash box is negative: an expense of 120 gives a row of -120.
    QCOMPARE(row.value("amount").toDouble(), -120.0);
    QCOMPARE(row.value("type").toString(), QStringLiteral("expense"));
    // The notes field holds the expense's id, which links the row to its expense.
    QCOMPARE(row.value("notes").toString(), expenseId);
    QCOMPARE(row.value("date").toString(), kEarlier);
    // A missing key would read as Undefined, which is not equal to Null, so the key must be
    // present with an explicit null.
    QCOMPARE(row.value("person_id"), QJsonValue(QJsonValue::Null));
    QVERIFY(!row.contains("balance_after"));
  }

  void creatorAlreadySetIsKept() {
    creator = {QStringLiteral("user-1"), QStringLiteral("sara")};
    VaultTransactionModel row;
    row.createdBy = QStringLiteral("someone");
    row.createdByName = QStringLiteral("Someone");
    awaitTask(repo->addTransaction(row));
    QCOMPARE(queued().value(0).payload.value("created_by").toString(), QStringLiteral("someone"));
    QCOMPARE(queued().value(0).payload.value("created_by_name").toString(), QStringLiteral("Someone"));

    // Without a creator id the key is left out entirely, while the name is still written.
    creator = {std::nullopt, QStringLiteral("المدير")};
    awaitTask(repo->addTransaction(VaultTransactionModel{}));
    QVERIFY(!queued().value(1).payload.contains("created_by"));
    QCOMPARE(queued().value(1).payload.value("created_by_name").toString(), QStringLiteral("المدير"));
  }

  void updatesOfExpensesAndRowsNeedAnId() {
    // An empty id is treated differently by the two writers: updateExpense fails, whereas
    // updateTransaction completes without writing anything.
    QVERIFY(failureOf(repo->updateExpense(QString(), ExpenseChanges{})));
    awaitTask(repo->updateTransaction(VaultTransactionModel{}));
    QVERIFY(queued().isEmpty());
    QVERIFY(cachedTable("expenses").isEmpty());

    seed("expenses", {{{"id", "e1"}, {"title", "x"}, {"amount", 5}, {"updated_at", kEarlier}}});
    // Even an empty set of changes counts as a write: the expense is stamped with the current time
    // and queued.
    awaitTask(repo->updateExpense(QStringLiteral("e1"), ExpenseChanges{}));
    VaultTransactionModel row;
    row.id = QStringLiteral("v1");
    // The writer must replace this time with its own, as the last check of the case shows. No v1
    // was seeded, so the update also has to store the row.
    row.updatedAt = DateTime::parse(kEarlier);
    awaitTask(repo->updateTransaction(row));
    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 3);  // the expense, its vault row, the row
    QCOMPARE(operations[0].text(), queuedOp("expenses", "upsert", "e1", *cached("expenses", "e1")).text());
    QCOMPARE(operations[2].text(),
             queuedOp("vault_transactions", "upsert", "v1", *cached("vault_transactions", "v1")).text());
    QCOMPARE(cached("expenses", "e1")->value("updated_at").toString(), kNow);
    QCOMPARE(cached("vault_transactions", "v1")->value("updated_at").toString(), kNow);
  }

  void returnFlagsChangeOnlyLiveCachedDocuments_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("operation");
    // The value is wrapped in QJsonValue because QtTest requires streamed data to have exactly the
    // column's type. The operation differs by table: a sale line is sent as an update, the other
    // three as upserts.
    QTest::newRow("sale returned") << "sales"
                                   << "is_return" << QJsonValue(true) << "upsert";
    QTest::newRow("purchase returned") << "purchases"
                                       << "is_return" << QJsonValue(true) << "upsert";
    QTest::newRow("sale line quantity") << "sale_items"
                                        << "returned_quantity" << QJsonValue(2.5) << "update";
    QTest::newRow("purchase line quantity") << "purchase_items"
                                            << "returned_quantity" << QJsonValue(2.5) << "upsert";
  }
  void returnFlagsChangeOnlyLiveCachedDocuments() {
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, operation);
    const QJsonObject document{{"id", "r1"}, {"updated_at", kEarlier}, {"user_id", "u"}};
    seed(table, {document, {{"id", "gone"}, {"is_deleted", true}}});
    // Picks the writer for the row's table. Purchase lines are the fall-through, so another table
    // would need a branch of its own, and the lambda compiles only while all the writers return
    // the same type.
    const auto change = [&](const QString& id) {
      if (table == "sales") return repo->markSaleAsReturn(id);
      if (table == "purchases") return repo->markPurchaseAsReturn(id);
      if (table == "sale_items") return repo->updateSaleItemReturnQuantity(id, value.toDouble());
      return repo->updatePurchaseItemReturnQuantity(id, value.toDouble());
    };
    awaitTask(change("r1"));
    // One record is already deleted and the next was never cached. Both calls must complete
    // without changing the cache or queuing anything.
    awaitTask(change("gone"));
    awaitTask(change("missing"));

    QJsonObject expected = document;
    // Only the one field is added; updated_at stays at kEarlier.
    expected.insert(key, value);
    QCOMPARE(cached(table, "r1").value(), expected);
    QVERIFY(!cached(table, "gone")->contains(key));
    QCOMPARE(queuedTexts(), QStringList{queuedOp(table, operation, "r1", expected).text()});
  }

  // Each record is given as a whole document written out here, so the queued payloads are checked against what the
  // till meant, not against the models' own output.
  void invoiceAndLineWrites() {
    // The balances agree with the amounts: 5 before, plus 40 sold, minus 40 paid, leaves 5. In the
    // purchase below, 0 plus 120 minus 100 leaves 20.
    const QJsonObject saleDocument{{"id", "s1"},
                                   {"serial_number", 3},
                                   {"date", "2024-03-05T10:00:00.000"},
                                   {"total", 40},
                                   {"discount", 2},
                                   {"items_count", 1},
                                   {"customer_id", "c1"},
                                   {"payment_type", "cash"},
                                   {"payment_method", "فيزا"},
                                   {"amount_paid", 40},
                                   {"is_quotation", false},
                                   {"is_return", false},
                                   {"is_points_sale", false},
                                   {"validity_days", 7},
                                   {"updated_at", "2024-03-05T10:01:00.000"},
                                   {"is_deleted", false},
                                   {"warehouse_id", "w1"},
                                   {"device_prefix", "A"},
                                   {"previous_balance", 5},
                                   {"balance_after", 5},
                                   {"created_by", "u1"},
                                   {"created_by_name", "سامي"}};
    const QJsonObject purchaseDocument{{"id", "p1"},
                                       {"reference_number", "R-7"},
                                       {"date", "2024-03-04T09:00:00.000"},
                                       {"total", 120},
                                       {"discount", 0},
                                       {"amount_paid", 100},
                                       {"items_count", 2},
                                       {"supplier_id", "v1"},
                                       {"is_return", false},
                                       {"payment_type", "cash"},
                                       {"updated_at", "2024-03-04T09:30:00.000"},
                                       {"is_deleted", false},
                                       {"warehouse_id", QJsonValue::Null},
                                       {"previous_balance", 0},
                                       {"balance_after", 20},
                                       {"created_by", "u1"},
                                       {"created_by_name", "سامي"}};
    // Has no id and is not const, because the id is known only after the write and is inserted
    // then for the comparison.
    QJsonObject lineDocument{{"sale_id", "s1"},           {"product_id", "tea"},
                             {"product_name", "شاي"},     {"price", 10},
                             {"cost_price", 6},           {"quantity", 4},
                             {"category", "مشروبات"},     {"unit", QJsonValue::Null},
                             {"barcode", "622"},          {"updated_at", "2024-03-05T10:00:00.000"},
                             {"returned_quantity", 1},    {"is_deleted", false},
                             {"price_type", "wholesale"}, {"is_sub_unit", true},
                             {"unit_name", "علبة"},       {"warehouse_id", "w1"},
                             {"conversion_factor", 6}};

    // Neither invoice was seeded, so these updates store and queue the full document. Their
    // updated_at lies before the fixed clock and must come through unchanged, unlike in the
    // expense and vault row updates above.
    awaitTask(repo->updateSale(SaleModel::fromMap(saleDocument)));
    awaitTask(repo->updatePurchase(PurchaseModel::fromMap(purchaseDocument)));
    awaitTask(repo->addSaleItem(SaleItemModel::fromMap(lineDocument)));

    const QList<QueuedOperation> operations = queued();
    QCOMPARE(operations.size(), 3);
    // Takes the first three words of the text, which are table, operation and record id; the
    // payload is compared separately as JSON. For the new line only two words are taken, since its
    // id is generated.
    QCOMPARE(operations[0].text().section(u' ', 0, 2), QStringLiteral("sales update s1"));
    QCOMPARE(operations[0].payload, saleDocument);
    QCOMPARE(operations[1].text().section(u' ', 0, 2), QStringLiteral("purchases upsert p1"));
    QCOMPARE(operations[1].payload, purchaseDocument);
    // A new line is given its id.
    QVERIFY(!operations[2].recordId.isEmpty());
    lineDocument.insert("id", operations[2].recordId);
    QCOMPARE(operations[2].text().section(u' ', 0, 1), QStringLiteral("sale_items insert"));
    QCOMPARE(operations[2].payload, lineDocument);
    QCOMPARE(cached("sales", "s1").value(), saleDocument);
    QCOMPARE(cached("sale_items", operations[2].recordId).value(), lineDocument);
  }
};

// Supplies a main() with a QCoreApplication, so the cases have an event loop but need no display.
QTEST_GUILESS_MAIN(LocalRepositoryWritesTest)
#include "tst_local_repository_writes.moc"
