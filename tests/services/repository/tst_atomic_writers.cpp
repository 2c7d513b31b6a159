/*
 * Compares what the device shows with what its queue will tell the backend. Writers are coroutines
 * looked up by name, so a data row can pair two of them or pick one to fail. Before a test, init
 * resets the repository and seeds it, and seedAll also remembers the documents in m_seeded. The
 * overlap test replays the queued operations on those remembered documents and expects the cached
 * records to match; the failure test compares the tables before and after instead.
 */
#include <functional>

#include "core/errors.h"
#include "data/database/sqlite_connection.h"
#include "repository_fixture.h"

namespace {

using Writer = std::function<QCoro::Task<>(LocalRepository*)>;

// The starting stock of 10 is the base of the expected results, and kTeaRow puts the same 10 in
// the single seeded warehouse.
const QJsonObject kTea{{"id", "tea"},     {"name", "Tea"}, {"price", 5},
                       {"cost_price", 3}, {"stock", 10},   {"category", "old"}};
const QJsonObject kTeaRow{{"id", "r1"}, {"warehouse_id", "w1"}, {"product_id", "tea"}, {"stock", 10}};
// Stored balance 170: the opening 100 and one sale of 70.
const QJsonObject kCustomer{{"id", "c1"},         {"name", "Sami"},
                            {"type", "customer"}, {"opening_balance", 100},
                            {"balance", 170},     {"updated_at", "2024-01-01T08:00:00.000"}};
const QJsonObject kCustomerSale{{"id", "s0"},         {"customer_id", "c1"},     {"total", 70},
                                {"serial_number", 1}, {"previous_balance", 100}, {"balance_after", 170}};

// One call queues three operations: a delta for the product, a delta for its warehouse row and a
// movement. Two calls of +5 and +3 must therefore end at 10 + 8 = 18.
QCoro::Task<> adjust(LocalRepository* repo, double delta) {
  co_await repo->adjustProductStockAtomic(QStringLiteral("tea"), QStringLiteral("r"), QStringLiteral("adjustment"),
                                          std::nullopt, delta, 0);
}

// Sells 2 at 5 each, total 10, and sets no customer, so the balance of c1 stays at 170. Besides
// the sale and its line it queues the same three stock operations as an adjustment, with the stock
// going down by 2.
QCoro::Task<> sellTwo(LocalRepository* repo) {
  SaleItemModel line;
  line.productId = QStringLiteral("tea");
  line.productName = QStringLiteral("Tea");
  line.quantity = 2;
  line.price = 5;
  SaleModel sale;
  sale.devicePrefix = QStringLiteral("A");
  sale.total = 10;
  const QList<SaleItemModel> lines{line};
  co_await repo->performAtomicSaleInsertion(std::nullopt, lines, sale, std::nullopt);
}

// The edit sheet saved with a new price and the quantity lowered from 10 to 7.
QCoro::Task<> editTea(LocalRepository* repo) {
  // Starts from the seeded document and not from the cached one, so the model still carries the
  // category "old" even when the relink has already run.
  ProductModel tea = ProductModel::fromMap(kTea);
  tea.price = 6;
  tea.stock = 7;
  co_await repo->upsertProduct(tea);
}

// Touches the same product as the edit through another field: products under "old" are moved to
// the new name, which queues a product update beside the category itself.
QCoro::Task<> relinkCategory(LocalRepository* repo) {
  CategoryModel category;
  category.id = QStringLiteral("k1");
  category.name = QStringLiteral("new");
  category.type = QStringLiteral("product");
  co_await repo->renameCategory(category, QStringLiteral("old"));
}

// The stored 170 already equals 100 + 70, so on its own this changes nothing and queues nothing.
QCoro::Task<> recalculate(LocalRepository* repo) {
  co_await repo->recalculatePersonBalance(QStringLiteral("c1"));
}

// A payment as the customer's account takes it: the ledger row, then the balance.
QCoro::Task<> takePayment(LocalRepository* repo) {
  VaultTransactionModel row;
  row.title = QStringLiteral("دفعة");
  row.type = QStringLiteral("payment");
  row.amount = 30;
  row.personId = QStringLiteral("c1");
  // The ledger row must be in place before the recalculation, which then arrives at 100 + 70 - 30
  // = 140. These are two awaited calls, so the other writer can run between them.
  co_await repo->addTransaction(row);
  co_await repo->recalculatePersonBalance(QStringLiteral("c1"));
}

const QHash<QString, Writer>& writers() {
  // The keys are the names used in the data rows. QHash::value gives an empty function for an
  // unknown key, and calling that throws, so a new row needs its entry here.
  static const QHash<QString, Writer> all{
      {"adjust +5", [](LocalRepository* repo) { return adjust(repo, 5); }},
      {"adjust +3", [](LocalRepository* repo) { return adjust(repo, 3); }},
      {"sale of 2", &sellTwo},
      {"product edit", &editTea},
      {"category relink", &relinkCategory},
      {"recalculation", &recalculate},
      {"payment", &takePayment},
  };
  return all;
}

// Through the store's own connection, so that a temporary trigger acts on its statements.
void runSql(LocalDbService* db, QString sql) {
  // The statement is captured by copy, and the wait makes sure that it has taken effect before the
  // caller continues.
  awaitTask(db->database().run([sql](SqliteConnection& connection) { connection.exec(sql); }));
}

// The replay splits this again at the first slash, so a table name must not contain one, while an
// id may.
QString key(const QString& table, const QString& id) {
  return table + u'/' + id;
}

}  // namespace

// Every writer is one store transaction: two writers that overlap lose nothing of each other, and a failure between
// a writer's cache write and its queue write leaves neither.
class AtomicWritersTest : public QObject, public RepositoryFixture {
  Q_OBJECT

  QHash<QString, QJsonObject> m_seeded;

  // Records seeded with plain seed are missing from m_seeded, and the replay would start them from
  // an empty document.
  void seedAll(const QString& table, const QList<QJsonObject>& documents) {
    seed(table, documents);
    for (const QJsonObject& document : documents)
      m_seeded.insert(key(table, document.value("id").toString()), document);
  }

  // Sums the changes still queued for one product, for example 5 + 3 = 8. idKey names the payload
  // field to match, as the product is not looked up by the operation's record id.
  double queuedDeltas(const QString& table, const char* idKey, const QString& id) {
    double sum = 0;
    for (const QueuedOperation& operation : ofTable(queued(), table))
      if (operation.operation == "stock_delta" && operation.payload.value(idKey).toString() == id)
        sum += operation.payload.value("delta").toDouble();
    return sum;
  }

 private slots:
  void initTestCase() { setUpRepository(); }
  // Clearing m_seeded keeps documents of the previous test out of the replay. The seeding itself
  // must queue nothing, because the tests compare the whole queue.
  void init() {
    resetRepository();
    m_seeded.clear();
    seedAll("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}});
    seedAll("products", {kTea});
    seedAll("warehouse_stocks", {kTeaRow});
    seedAll("persons", {kCustomer});
    seedAll("sales", {kCustomerSale});
  }

  void overlappingWritersLoseNothing_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("writes");  // "table operation", once per queued operation
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("balance");
    // The operations queued by one stock change, whichever writer makes it; the rows below add
    // them once per change.
    const QStringList adjustment{"products stock_delta", "warehouse_stocks stock_delta", "item_movements upsert"};
    QTest::newRow("two stock adjustments") << "adjust +5"
                                           << "adjust +3" << adjustment + adjustment << 18.0 << 170.0;
    // 10 + 5 - 2 = 13 in either order, so this row and the next differ just in which writer starts
    // first.
    QTest::newRow("an adjustment and a sale")
        << "adjust +5"
        << "sale of 2" << adjustment + QStringList{"sales upsert", "sale_items upsert"} + adjustment << 13.0 << 170.0;
    QTest::newRow("a sale and an adjustment")
        << "sale of 2"
        << "adjust +5" << adjustment + QStringList{"sales upsert", "sale_items upsert"} + adjustment << 13.0 << 170.0;
    // Lowering the quantity from 10 to 7 is queued as a stock change of -3 with its movement,
    // apart from the product update. The relink adds a second product update but no delta.
    QTest::newRow("a product edit and a category relink")
        << "product edit"
        << "category relink" << QStringList{"products update", "categories upsert", "products update"} + adjustment
        << 7.0 << 170.0;
    QTest::newRow("a category relink and a product edit")
        << "category relink"
        << "product edit" << QStringList{"products update", "categories upsert", "products update"} + adjustment << 7.0
        << 170.0;
    // One persons update is expected, not two: whichever recalculation first sees the payment
    // writes 140, and one that finds the balance already right queues nothing.
    QTest::newRow("a balance recalculation and a payment")
        << "recalculation"
        << "payment" << QStringList{"vault_transactions upsert", "persons update"} << 10.0 << 140.0;
    QTest::newRow("a payment and a balance recalculation")
        << "payment"
        << "recalculation" << QStringList{"vault_transactions upsert", "persons update"} << 10.0 << 140.0;
  }

  // Both writers start before either ends. Whatever the order their steps take, the device must show what the
  // queued operations give the backend: each record as its record operations leave it, stock as the sum of its
  // deltas, and every write queued once.
  void overlappingWritersLoseNothing() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, writes);
    QFETCH(double, stock);
    QFETCH(double, balance);
    // A QCoro task starts running when it is created, so both writers are under way before the
    // first wait. Awaiting one before creating the other would run them in turn and test no
    // overlap.
    QCoro::Task<> one = writers().value(first)(repo.get());
    QCoro::Task<> other = writers().value(second)(repo.get());
    awaitTask(std::move(one));
    awaitTask(std::move(other));

    const QList<QueuedOperation> operations = queued();
    QStringList written;
    for (const QueuedOperation& operation : operations) written << operation.table + u' ' + operation.operation;
    // The order between the two writers is free, so both lists are sorted; duplicates remain and
    // still show an operation queued twice.
    written.sort();
    writes.sort();
    QCOMPARE(written, writes);

    // Checks the cached stock against the queue first and against the fixed number next: the first
    // catches a delta that was lost on one side, the second a change lost on both.
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), 10 + queuedDeltas("products", "product_id", "tea"));
    QCOMPARE(cached("products", "tea")->value("stock").toDouble(), stock);
    QCOMPARE(cached("warehouse_stocks", "r1")->value("stock").toDouble(),
             10 + queuedDeltas("warehouse_stocks", "product_id", "tea"));
    QCOMPARE(cached("persons", "c1")->value("balance").toDouble(), balance);

    // The backend's copy of each record: the seeded document with the record operations applied in queue order.
    QHash<QString, QJsonObject> backend;
    for (const QueuedOperation& operation : operations) {
      // Deltas are not fields to copy; their sum is added to the product below. The warehouse rows
      // get deltas alone and were compared above.
      if (operation.operation == "stock_delta") continue;
      const QString record = key(operation.table, operation.recordId);
      // Takes the copy left by earlier operations, else the seeded document, else an empty one for
      // a record that is new, such as the sale.
      QJsonObject document = backend.value(record, m_seeded.value(record));
      // Payload fields replace their counterparts and the others stay, so an update that names a
      // few fields keeps the rest of the document.
      for (auto it = operation.payload.begin(); it != operation.payload.end(); ++it) document.insert(it.key(), *it);
      backend.insert(record, document);
    }
    for (auto it = backend.begin(); it != backend.end(); ++it) {
      const QString table = it.key().section(u'/', 0, 0);
      const QString id = it.key().section(u'/', 1);
      QJsonObject expected = *it;
      // Stock counts as the seeded value plus the deltas, whatever the record operations say:
      // after the edit, 10 - 3 = 7.
      if (table == "products")
        expected.insert(
            "stock", m_seeded.value(it.key()).value("stock").toDouble() + queuedDeltas("products", "product_id", id));
      QCOMPARE(cached(table, id).value(), expected);
    }
  }

  // A trigger refuses the queue's next row, so the writer fails after its document is cached: nothing of it may
  // stay, in the file or in the memory copies.
  void failureBeforeTheQueueLeavesNothing_data() {
    // The first five names are keys of writers(); the others are handled by the branches in the
    // test, with "movement" falling to the last one.
    QTest::addColumn<QString>("writer");
    for (const char* writer : {"adjust +5", "sale of 2", "product edit", "category relink", "payment", "person",
                               "deletion", "return flag", "expense", "movement"})
      QTest::newRow(writer) << writer;
  }
  void failureBeforeTheQueueLeavesNothing() {
    QFETCH(QString, writer);
    // Gives the "return flag" writer a sale line to change. Plain seed is enough, as nothing is
    // replayed here.
    seed("sale_items", {{{"id", "l0"}, {"sale_id", "s0"}, {"product_id", "tea"}, {"quantity", 1}}});
    const QStringList tables{"products", "warehouse_stocks", "item_movements",     "persons",
                             "sales",    "sale_items",       "vault_transactions", "expenses"};
    QHash<QString, QList<QJsonObject>> before;
    // Taken after the seeding and before the trigger, so the snapshot is the state that a failed
    // writer must restore.
    for (const QString& table : tables) before.insert(table, cachedTable(table));

    // ABORT undoes the refused insert but leaves the transaction open with its earlier writes. The
    // cached document goes away only if the writer rolls back.
    runSql(db,
           "CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The lambda captures nothing and takes its inputs as parameters, because a coroutine keeps
    // copies of its parameters but not of the closure's captures.
    const std::exception_ptr failure = failureOf([](LocalRepository* repo, QString writer) -> QCoro::Task<> {
      if (writers().contains(writer)) {
        co_await writers().value(writer)(repo);
      } else if (writer == "person") {
        co_await repo->upsertPerson(PersonModel::fromMap(kCustomer));
      } else if (writer == "deletion") {
        co_await repo->deleteProduct(QStringLiteral("tea"));
      } else if (writer == "return flag") {
        co_await repo->updateSaleItemReturnQuantity(QStringLiteral("l0"), 1);
      } else if (writer == "expense") {
        ExpenseModel expense;
        expense.title = QStringLiteral("كهرباء");
        expense.amount = 20;
        co_await repo->addExpense(expense);
      } else {
        ItemMovementModel movement;
        movement.productId = QStringLiteral("tea");
        co_await repo->logItemMovement(movement);
      }
    }(repo.get(), writer));
    // Dropped before the checks, since a failing QVERIFY returns at once and would leave the
    // trigger to refuse the writes of later rows.
    runSql(db, "DROP TRIGGER temp.refuse_queue;");

    QVERIFY(failure);
    // The database's own error must reach the caller, so that a refused write is not mistaken for
    // a finished one.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, std::rethrow_exception(failure));
    QVERIFY(queued().isEmpty());
    for (const QString& table : tables) QCOMPARE(cachedTable(table), before.value(table));
  }
};

QTEST_GUILESS_MAIN(AtomicWritersTest)
#include "tst_atomic_writers.moc"
