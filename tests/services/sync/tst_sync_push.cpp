/*
 * Puts operations into a simulated device's queue, pushes them to a running local backend and
 * compares four things: the tables push() reports as delivered, the requests with their status,
 * the rows SQL then finds, and the state of the queue rows. In those states "0 1" is delivered, "0
 * 0" still waits untried, "1 0" has failed once and "3 0" has failed until something tries it
 * again. Planted rows and triggers make the backend refuse or fail at a chosen point. The backend
 * and its accounts are shared by the whole run, while each test or data row begins with a new
 * owner and empty tables.
 */
#include <QJsonArray>
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "data/models/catalogue/category_model.h"
#include "data/models/invoices/sale_model.h"
#include "data/models/record_id.h"
#include "log_capture.h"
#include "presentation/sync/failed_operation_text.h"
#include "services/localdb/sync_operations.h"
#include "sync_device.h"

namespace {

// The date carries no offset and so counts as local time. The creator's name and the two balances
// are filled in so that a test can see them missing on the backend.
QJsonObject sale(const QString& id, double total) {
  SaleModel sale{.id = id, .date = *DateTime::parse(u"2024-05-01T10:00:00"), .total = total, .itemsCount = 1};
  sale.createdByName = QStringLiteral("سارة");
  sale.previousBalance = 10;
  sale.balanceAfter = 20;
  return sale.toMap();
}

QJsonObject category(const QString& id, const QString& name) {
  return CategoryModel{.id = id, .name = name}.toMap();
}

// An operation that is delivered without any request, which lets a test have a queue row succeed
// whatever state the backend or the token is in.
QJsonObject zeroDelta() {
  return {{"product_id", "p1"}, {"delta", 0}, {"reason", "manual_adjustment"}};
}

QStringList recordIdsOf(const QList<SyncQueueData>& operations) {
  QStringList ids;
  for (const SyncQueueData& operation : operations) ids << operation.recordId;
  return ids;
}

// "record_id retry_count is_synced" of every queue row.
QStringList rowStates(const QList<QVariantMap>& rows) {
  QStringList states;
  for (const QVariantMap& row : rows)
    states << QStringLiteral("%1 %2 %3")
                  .arg(row["record_id"].toString())
                  .arg(row["retry_count"].toInt())
                  .arg(row["is_synced"].toInt());
  return states;
}

}  // namespace

// Pushing the queue to the real local backend: the order of sending, what each kind of operation does to the
// backend's rows, and what happens to a row the backend refuses, fails or cannot yet take.
class SyncPushTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    // A store table without an update time, as an older backend may have one.
    sql("create table public.shelf_notes (id text primary key, user_id uuid not null default "
        "public.current_store_id(), note text, is_deleted boolean not null default false);"
        "alter table public.shelf_notes enable row level security;"
        "create policy shelf_notes_store on public.shelf_notes for all to authenticated "
        "using (user_id = public.current_store_id()) with check (user_id = public.current_store_id());"
        "grant select, insert, update, delete on public.shelf_notes to authenticated;");
  }

  void init() { m_device = owner(); }

  // The triggers go here and not at the end of their tests, which a failed comparison would skip.
  // Their functions and the sequence stay behind, so the tests create those with "or replace" or
  // "if not exists".
  void cleanup() {
    m_device.reset();
    sql("drop trigger if exists fail_first_sales_write on public.sales;"
        "drop trigger if exists refuse_expenses on public.expenses;"
        "truncate public.categories, public.persons, public.products, public.sales, public.sale_items, "
        "public.expenses, public.warehouses, public.warehouse_stocks, public.applied_stock_operations, "
        "public.shelf_notes "
        "cascade");
  }

  void emptyQueueSendsNothing() {
    QCOMPARE(m_device->push(), QStringList());
    QCOMPARE(m_device->requests, QStringList());
  }

  // The invoices and their lines go first (an invoice's stock change and a purchase's product change are taken
  // only for an invoice the backend holds), then the master tables, then the other transactional ones.
  void invoicesAndMasterTablesGoFirstStampedWithTheStoreAndInUtc() {
    // The product claims another store and a null update time; it must still arrive under the
    // device's own store.
    const QString foreignStore = QStringLiteral("00000000-0000-4000-8000-000000000001");
    m_device->queue(
        "products", SyncOperation::kUpsert, "p1",
        {{"id", "p1"}, {"name", "شاي"}, {"stock", 12}, {"user_id", foreignStore}, {"updated_at", QJsonValue()}});
    QJsonObject returned = sale("s1", 30);
    returned.insert("returns", QJsonArray{QJsonObject{{"at", "2024-05-01T10:00:00.000"}, {"value", 5}}});
    m_device->queue("sales", SyncOperation::kInsert, "s1", returned);
    const QString categoryId = newRecordId();
    m_device->queue("categories", SyncOperation::kUpsert, categoryId, category(categoryId, "مشروبات"));

    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});

    // The queue order was products, sales, categories, expenses. Only the sale moves forward;
    // products and categories belong to one group and keep their order within it.
    QCOMPARE(m_device->push(), (QStringList{"sales", "products", "categories", "expenses"}));
    QCOMPARE(m_device->requests, (QStringList{"POST /rest/v1/sales 201", "POST /rest/v1/products 201",
                                              "POST /rest/v1/categories 201", "POST /rest/v1/expenses 201"}));
    const QString store = m_device->storeId();
    QCOMPARE(sql("select id, stock, user_id = '" + store + "' from public.products"), QStringLiteral("p1|12|t"));
    QCOMPARE(sql("select id, name from public.categories"), categoryId + QStringLiteral("|مشروبات"));
    // The local time 10:00 in Cairo's summer is 07:00 UTC, in a return's record too; names and balances stay on the
    // device.
    QCOMPARE(sql("select id, user_id = '" + store +
                 "', date, returns->0->>'at', created_by_name is null, previous_balance is null, balance_after is null "
                 "from public.sales"),
             QStringLiteral("s1|t|2024-05-01 07:00:00+00|2024-05-01T07:00:00.000Z|t|t|t"));
    // The rows are listed in the order they were queued, not the order they were sent.
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"p1 0 1", "s1 0 1", categoryId + " 0 1", "e1 0 1"}));

    QVERIFY(m_device->sync->wasRecentlyPushed("sales", "s1"));
    QVERIFY(m_device->sync->wasRecentlyPushed("categories", categoryId));
    // Delivered like the others, but products are not remembered as recently pushed.
    QVERIFY(!m_device->sync->wasRecentlyPushed("products", "p1"));
  }

  void nothingIsSentBeforeTheStoreIsKnown() {
    // Signing out takes the store id away. The sale then waits without counting an attempt, so it
    // is still fit to be sent after the next sign-in.
    m_device->account.signOut();
    m_device->queue("sales", SyncOperation::kInsert, "s1", sale("s1", 30));
    QCOMPARE(m_device->push(), QStringList());
    QCOMPARE(m_device->requests, QStringList());
    QCOMPARE(rowStates(m_device->queueRows()), QStringList{"s1 0 0"});
  }

  // The pause counts requests, not queue rows. With row 50 of 50 skipped there are 49 requests and
  // no pause. With rows 3, 50 and 51 of 100 skipped the fiftieth request is row 53, and the 97
  // requests never reach a second pause.
  void failedRowsAreSkippedAndThePauseFollowsTheRequests_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("failedPositions");  // 1-based
    QTest::addColumn<QStringList>("pauses");
    QTest::newRow("fifty rows") << 50 << QList<int>{} << QStringList{"50"};
    QTest::newRow("the fiftieth skipped") << 50 << QList<int>{50} << QStringList{};
    QTest::newRow("skips count no request") << 100 << QList<int>{3, 50, 51} << QStringList{"50"};
  }

  void failedRowsAreSkippedAndThePauseFollowsTheRequests() {
    QFETCH(int, rows);
    QFETCH(QList<int>, failedPositions);
    QFETCH(QStringList, pauses);
    // Deletions of rows the backend lacks: one request each, and delivered.
    for (int i = 0; i < rows; ++i) queueDeletion(i + 1);
    // Read before anything is marked, so that position n is the n-th deletion queued and its
    // database id can be looked up by n - 1.
    const QList<QVariantMap> queued = m_device->queueRows();
    for (int position : failedPositions)
      awaitTask(m_device->store.service->markOperationFailed(queued[position - 1]["id"].toLongLong()));

    LogCapture log;
    QCOMPARE(m_device->push(), QStringList{"expenses"});
    QCOMPARE(m_device->requests.size(), rows - failedPositions.size());
    QStringList paused;
    // Split at spaces, the number is the fifth field, index 4; chopped(1) takes off the character
    // that follows it.
    for (const QString& line : log.linesStartingWith("[SyncService] Pausing after request "))
      paused << line.section(' ', 4).chopped(1);
    QCOMPARE(paused, pauses);
    QCOMPARE(log.linesStartingWith("[SyncService] Skipping operation ").size(), failedPositions.size());
    const QList<QVariantMap> after = m_device->queueRows();
    for (int i = 0; i < rows; ++i) {
      const bool failed = failedPositions.contains(i + 1);
      QCOMPARE(after[i]["is_synced"].toBool(), !failed);
      // Marking an operation failed sets its count to 3, and the push passes over it without
      // raising that further.
      QCOMPARE(after[i]["retry_count"].toInt(), failed ? 3 : 0);
    }
  }

  // The delivered rows are marked synced together, after every fiftieth request and when the walk ends, rather than
  // by one commit each; none is left unmarked.
  void deliveredRowsAreMarkedTogether() {
    // 120 requests give three writes: after request 50, after request 100, and the last 20 when
    // the walk ends.
    for (int i = 0; i < 120; ++i) queueDeletion(i + 1);
    int queueWrites = 0;
    // Connected once the deletions are queued, so their own inserts stay out of the count.
    connect(&m_device->store.service->database(), &DatabaseWorker::tablesChanged, this,
            [&queueWrites](const QStringList& tables) { queueWrites += tables.contains("sync_queue") ? 1 : 0; });

    QCOMPARE(m_device->push(), QStringList{"expenses"});
    // The notice of a write may arrive after push() has returned, so the count is awaited with the
    // event loop running.
    QTRY_COMPARE(queueWrites, 3);
    for (const QVariantMap& row : m_device->queueRows()) QVERIFY(row["is_synced"].toBool());
  }

  // Each row names a starting state, one operation, the exact requests it may cost and the
  // backend's state afterwards. In every case the operation must end as delivered, even where no
  // backend row changed.
  void operationsReachTheBackendRows_data() {
    QTest::addColumn<QString>("setUp");       // SQL as the database owner; %1 is the store id
    QTest::addColumn<QJsonObject>("cached");  // the device's cached document of the record, if any
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("recordId");
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("check");  // SQL whose answer shows the effect; %1 is the store id
    QTest::addColumn<QString>("expected");

    // The stock of 9 is there to be left alone: the update, the delete and the empty stock change
    // must not touch it.
    const QString product = "insert into public.products (id, user_id, name, stock) values ('p1', '%1', 'قديم', 9)";
    // The payload's id and user_id are left out of the patch. Sent along, they would rename p1 to
    // p-other or hand the row to another store.
    QTest::newRow("update names neither the row nor the store")
        << product << QJsonObject() << "products" << SyncOperation::kUpdate << "p1"
        << QJsonObject{{"id", "p-other"}, {"user_id", "00000000-0000-4000-8000-000000000001"}, {"name", "جديد"}}
        << QStringList{"PATCH /rest/v1/products 200"} << "select id, name, stock, user_id = '%1' from public.products"
        << "p1|جديد|9|t";
    // A patch that matches no row still answers 200, so the device has to notice the empty result
    // and post its cached document instead. The cached stock of 30 is held back, which leaves the
    // backend's row at 0.
    QTest::newRow("update of a row the backend lacks sends the cached record without its stock")
        << QString() << QJsonObject{{"id", "p2"}, {"name", "عصير"}, {"price", 4}, {"stock", 30}, {"is_deleted", false}}
        << "products" << SyncOperation::kUpdate << "p2" << QJsonObject{{"name", "عصير"}, {"price", 4}}
        << QStringList{"PATCH /rest/v1/products 200", "POST /rest/v1/products 201"}
        << "select id, name, price, stock, user_id = '%1' from public.products"
        << "p2|عصير|4|0|t";
    // The row stays in the table and is only flagged, which is why the request is a PATCH.
    QTest::newRow("delete marks the row deleted")
        << product << QJsonObject() << "products" << SyncOperation::kDelete << "p1" << QJsonObject{{"id", "p1"}}
        << QStringList{"PATCH /rest/v1/products 204"} << "select id, is_deleted from public.products"
        << "p1|t";
    // The patch matches nothing and answers 204. The operation counts as delivered and no row is
    // created merely to be marked deleted.
    QTest::newRow("delete of a row the backend lacks counts as done")
        << QString() << QJsonObject() << "persons" << SyncOperation::kDelete << "c9" << QJsonObject{{"id", "c9"}}
        << QStringList{"PATCH /rest/v1/persons 204"} << "select count(*) from public.persons"
        << "0";
    // The first patch names an update time the table does not have and is answered with 400; the
    // second leaves it out and succeeds.
    QTest::newRow("delete on a table without an update time")
        << "insert into public.shelf_notes (id, user_id, note) values ('n1', '%1', 'رف 3')" << QJsonObject()
        << "shelf_notes" << SyncOperation::kDelete << "n1" << QJsonObject{{"id", "n1"}}
        << QStringList{"PATCH /rest/v1/shelf_notes 400", "PATCH /rest/v1/shelf_notes 204"}
        << "select id, is_deleted from public.shelf_notes"
        << "n1|t";
    // Here the warehouse and product decide which row is meant, not the id. The existing row takes
    // over the new id and its stock becomes 10, neither 14 nor a second row, which string_agg
    // would show.
    QTest::newRow("a warehouse row lands on the backend's row of its warehouse and product")
        << "insert into public.products (id, user_id, name) values ('p1', '%1', 'شاي');"
           "insert into public.warehouses (id, user_id, name) values ('w1', '%1', 'الرئيسي');"
           "insert into public.warehouse_stocks (id, user_id, warehouse_id, product_id, stock) "
           "values ('ws-other-device', '%1', 'w1', 'p1', 4)"
        << QJsonObject() << "warehouse_stocks" << SyncOperation::kUpsert << "ws-restored"
        << QJsonObject{{"id", "ws-restored"}, {"warehouse_id", "w1"}, {"product_id", "p1"}, {"stock", 10}}
        << QStringList{"POST /rest/v1/warehouse_stocks 201"}
        << "select string_agg(id || ' ' || stock, ',') from public.warehouse_stocks"
        << "ws-restored 10";
    // Only the request is saved: the table is still reported and the queue row still marked as
    // synced.
    QTest::newRow("a stock change of nothing sends nothing")
        << product << QJsonObject() << "products" << SyncOperation::kStockDelta << newRecordId() << zeroDelta()
        << QStringList{} << "select stock from public.products"
        << "9";
  }

  void operationsReachTheBackendRows() {
    QFETCH(QString, setUp);
    QFETCH(QJsonObject, cached);
    QFETCH(QString, table);
    QFETCH(QString, operation);
    QFETCH(QString, recordId);
    QFETCH(QJsonObject, payload);
    QFETCH(QStringList, requests);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    const QString store = m_device->storeId();
    if (!setUp.isEmpty()) sql(setUp.arg(store));
    // Needed only where the backend lacks the row and the device must fall back on its cached
    // document.
    if (!cached.isEmpty()) m_device->cache(table, cached);
    m_device->queue(table, operation, recordId, payload);

    QCOMPARE(m_device->push(), QStringList{table});
    QCOMPARE(m_device->requests, requests);
    QCOMPARE(sql(check.arg(store)), expected);
    QCOMPARE(rowStates(m_device->queueRows()), QStringList{recordId + " 0 1"});
  }

  void rowRefusedByRowSecurityStaysFailedAndVisible() {
    auto other = owner();
    // Written as the database owner, past row security, so the line below refers to a sale that
    // exists but belongs to another store.
    sql("insert into public.sales (id, user_id) values ('other-sale', '" + other->storeId() + "')");
    m_device->queue("products", SyncOperation::kUpsert, "p1", {{"id", "p1"}, {"name", "شاي"}});
    m_device->queue("sale_items", SyncOperation::kInsert, "line-1",
                    {{"id", "line-1"}, {"sale_id", "other-sale"}, {"product_id", "p1"}, {"quantity", 1}});
    // Queued after the refused line to show that one refusal does not hold up other records.
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "كهرباء"}, {"amount", 120}});

    LogCapture log;
    QCOMPARE(m_device->push(), (QStringList{"products", "expenses"}));
    // A refusal by row security goes straight to 3 instead of counting up, since sending the same
    // row again would be judged the same way.
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"p1 0 1", "line-1 3 0", "e1 0 1"}));
    const QList<SyncQueueData> failed = awaitTask(m_device->store.service->getFailedOperations());
    QCOMPARE(recordIdsOf(failed), QStringList{"line-1"});
    QCOMPARE(failed.first().lastError, QStringLiteral("السيرفر لا يسمح لهذا الحساب بتعديل هذا السجل (42501)"));
    QVERIFY(!log.linesStartingWith("[SyncService] The backend's row security refused operation").isEmpty());
    QCOMPARE(sql("select count(*) from public.sale_items"), QStringLiteral("0"));
    QCOMPARE(sql("select count(*) from public.expenses"), QStringLiteral("1"));
    QVERIFY(!m_device->sync->wasRecentlyPushed("sale_items", "line-1"));

    // Tried again, it is refused again and stays: counted, listed, never dropped.
    awaitTask(m_device->sync->retryAllFailedOperations());
    QCOMPARE(m_device->sync->failedCount(), 1);
    // The one row left counts both as failed and as pending here.
    QCOMPARE(m_device->sync->pendingCount(), 1);
    // The two delivered rows have left the queue by now; push() alone only marks them synced.
    QCOMPARE(rowStates(m_device->queueRows()), QStringList{"line-1 3 0"});
  }

  void laterOperationOfARecordWaitsBehindOneThatFailed_data() {
    QTest::addColumn<bool>("userRemovesTheFailedOne");
    QTest::newRow("the failed one is sent again") << false;
    QTest::newRow("the failed one is removed by the user") << true;
  }

  // Both ways must end with the sale at 20. Sent again, the insert brings 10 and the waiting edit
  // raises it. With the insert removed, the edit finds no row on the backend and the cached sale
  // is posted instead.
  void laterOperationOfARecordWaitsBehindOneThatFailed() {
    // A sequence keeps its step when the transaction is rolled back, so the fault strikes the
    // first write and no later one; a counter in a table would be undone with the failed insert.
    // It is restarted because the second data row uses it again.
    QFETCH(bool, userRemovesTheFailedOne);
    // The first write of a sale fails (a passing fault of the backend); later ones go through.
    sql("create sequence if not exists public.sales_fault; alter sequence public.sales_fault restart;"
        "create or replace function public.fail_first_sales_write() returns trigger language plpgsql "
        "security definer as $$ begin if nextval('public.sales_fault') = 1 then "
        "raise exception 'temporary fault'; end if; return new; end $$;"
        "create trigger fail_first_sales_write before insert or update on public.sales "
        "for each row execute function public.fail_first_sales_write();");
    // The cached sale already holds the edited total, as the case without the insert sends this
    // document.
    m_device->cache("sales", sale("s1", 20));
    m_device->queue("sales", SyncOperation::kInsert, "s1", sale("s1", 10));
    m_device->queue("sales", SyncOperation::kUpdate, "s1", sale("s1", 20));

    QCOMPARE(m_device->push(), QStringList());
    QCOMPARE(m_device->requests, QStringList{"POST /rest/v1/sales 400"});  // the edit was not sent past it
    // Only the operation that was sent counts an attempt; the one behind it stays untouched.
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"s1 1 0", "s1 0 0"}));
    // The backend's own exception: the reason names its code.
    QCOMPARE(awaitTask(m_device->store.service->getPendingOperations()).first().lastError,
             QStringLiteral("رفض السيرفر العملية (P0001)"));
    if (userRemovesTheFailedOne)
      awaitTask(m_device->store.service->deleteOperation(m_device->queueRows().first()["id"].toLongLong()));

    // A table is named once, however many of its operations were delivered.
    QCOMPARE(m_device->push(), QStringList{"sales"});
    QCOMPARE(sql("select id, total from public.sales"), QStringLiteral("s1|20"));
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).isEmpty());
  }

  // Behind a failed operation the later ones of its record are stuck too: they count and list with it, and only a
  // whole cycle or the user gives them another try; a push-only cycle sends none of them.
  void operationsBlockedBehindAFailedOneCountAndListWithIt() {
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    m_device->queue("expenses", SyncOperation::kUpdate, "e1", {{"amount", 950}});
    m_device->queue("expenses", SyncOperation::kUpsert, "e2", {{"id", "e2"}, {"title", "كهرباء"}, {"amount", 80}});
    m_device->queue("products", SyncOperation::kStockDelta, "op-1", zeroDelta());
    // Only the first operation of e1 is marked; the update behind it keeps a count of 0 and is
    // stuck by its place in the queue alone.
    awaitTask(m_device->store.service->markOperationFailed(m_device->queueRows().first()["id"].toLongLong()));

    awaitTask(m_device->store.service->refreshQueueCounts());
    QCOMPARE(m_device->store.service->failedCount(), 2);
    // Here the four rows divide evenly: the two of e1 are failed, e2 and op-1 are pending.
    QCOMPARE(m_device->store.service->pendingCount(), 2);
    const QList<SyncQueueData> stuck = awaitTask(m_device->store.service->getFailedOperations());
    QCOMPARE(recordIdsOf(stuck), (QStringList{"e1", "e1"}));
    // The second one was never sent and has no answer of its own to show, so the text names the
    // operation it waits for.
    QCOMPARE(FailedOperationText::of(stuck[1]).error, QStringLiteral("تنتظر عملية سابقة لم تنجح على السجل نفسه"));

    m_device->runCycle(false, false);
    QCOMPARE(m_device->requestCount("POST /rest/v1/expenses"), 1);  // e2's
    QCOMPARE(m_device->requestCount("PATCH /rest/v1/expenses"), 0);
    // The cycle has removed the delivered rows of e2 and op-1, leaving the two of e1 exactly as
    // they were.
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"e1 3 0", "e1 0 0"}));
    QCOMPARE(m_device->sync->failedCount(), 2);

    // The whole cycle gives the failed upsert a new try. It brings 900, and the update behind it,
    // free again, makes that 950.
    m_device->runCycle();
    QCOMPARE(sql("select string_agg(id || ' ' || amount, ',' order by id) from public.expenses"),
             QStringLiteral("e1 950,e2 80"));
    QVERIFY(m_device->queueRows().isEmpty());
  }

  // A request that got no answer was never judged by the backend: it counts no attempt and shows nowhere as
  // failed, and the rest of the queue waits for the backend to answer again.
  void pushWithoutAnAnswerCountsNoAttempt() {
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    m_device->queue("expenses", SyncOperation::kUpsert, "e2", {{"id", "e2"}, {"title", "كهرباء"}, {"amount", 80}});
    m_fixture.backend.stopServer();
    const QStringList delivered = m_device->push();
    // Restarted before any comparison, because a comparison that fails leaves the function and
    // would leave the later tests without a backend.
    QVERIFY(m_fixture.backend.restartServer({}));
    QCOMPARE(delivered, QStringList());
    // Both expenses travel in one request. With no answer it is neither repeated nor split, unlike
    // a request the backend refused.
    QCOMPARE(m_device->requests.size(), 1);
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"e1 0 0", "e2 0 0"}));
    QVERIFY(awaitTask(m_device->store.service->getPendingOperations()).first().lastError.isEmpty());
    QVERIFY(awaitTask(m_device->store.service->getFailedOperations()).isEmpty());

    // The next push takes the same rows without anyone asking for another try, as neither had been
    // marked failed.
    QCOMPARE(m_device->push(), QStringList{"expenses"});
    QCOMPARE(sql("select count(*) from public.expenses"), QStringLiteral("2"));
  }

  // Upserts of one table go as one request, the transactional tables table by table; a later operation of a record
  // in the request waits for the next one.
  void consecutiveUpsertsOfATableGoAsOneRequest() {
    m_device->queue("sales", SyncOperation::kInsert, "s1", sale("s1", 30));
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    m_device->queue("sales", SyncOperation::kInsert, "s2", sale("s2", 12));
    m_device->queue("expenses", SyncOperation::kUpsert, "e2", {{"id", "e2"}, {"title", "كهرباء"}, {"amount", 80}});
    m_device->queue("expenses", SyncOperation::kUpdate, "e1", {{"amount", 950}});
    m_device->queue("expenses", SyncOperation::kUpsert, "e3", {{"id", "e3"}, {"title", "مياه"}, {"amount", 40}});

    QCOMPARE(m_device->push(), (QStringList{"sales", "expenses"}));
    // The two sales share a request, as do e1 and e2. The update of e1 cannot join the request
    // that creates the row and goes next, and e3, queued behind it, needs a request of its own.
    QCOMPARE(m_device->requests, (QStringList{"POST /rest/v1/sales 201", "POST /rest/v1/expenses 201",
                                              "PATCH /rest/v1/expenses 200", "POST /rest/v1/expenses 201"}));
    QCOMPARE(sql("select string_agg(id || ' ' || amount, ',' order by id) from public.expenses"),
             QStringLiteral("e1 950,e2 80,e3 40"));
    QCOMPARE(sql("select string_agg(id || ' ' || total, ',' order by id) from public.sales"),
             QStringLiteral("s1 30,s2 12"));
  }

  // The backend takes a request's rows all or none: a refused one is halved until the refused row is alone, which
  // alone is kept as failed while the others reach the backend.
  void refusedBulkRequestIsSplitToTheRefusedRow() {
    // The trigger raises the same kind of error as a refusal by row security, so the refused row
    // is kept as failed at once instead of being left for another attempt.
    sql("create or replace function public.refuse_expenses() returns trigger language plpgsql as $$ begin "
        "if new.id = 'e3' then raise insufficient_privilege using message = 'not this one'; end if; "
        "return new; end $$;"
        "create trigger refuse_expenses before insert or update on public.expenses "
        "for each row execute function public.refuse_expenses();");
    for (int i = 1; i <= 5; ++i) {
      const QString id = QStringLiteral("e%1").arg(i);
      m_device->queue("expenses", SyncOperation::kUpsert, id, {{"id", id}, {"title", "إيجار"}, {"amount", i}});
    }

    QCOMPARE(m_device->push(), QStringList{"expenses"});
    // All five, then e1-e2 and e3-e5, then e3 alone and e4-e5.
    QCOMPARE(m_device->requests.size(), 5);
    // The other four were part of refused requests too, yet keep a count of 0: only a row refused
    // on its own is charged.
    QCOMPARE(rowStates(m_device->queueRows()), (QStringList{"e1 0 1", "e2 0 1", "e3 3 0", "e4 0 1", "e5 0 1"}));
    QCOMPARE(recordIdsOf(awaitTask(m_device->store.service->getFailedOperations())), QStringList{"e3"});
    QCOMPARE(sql("select string_agg(id, ',' order by id) from public.expenses"), QStringLiteral("e1,e2,e4,e5"));
  }

  void categoryCreatedOnTwoDevicesBecomesOne() {
    const QString email = QStringLiteral("two-tills@shop.example");
    SyncDevice first(m_fixture.ownerClient(email));
    auto secondClient = m_fixture.client();
    // The same account on a second client, so both devices write to one store.
    awaitTask(secondClient->auth()->signInWithPassword(email, QStringLiteral("secret-pass")));
    SyncDevice second(std::move(secondClient));

    const QString firstId = newRecordId();
    const QString secondId = newRecordId();
    first.cache("categories", category(firstId, "مشروبات"));
    first.queue("categories", SyncOperation::kUpsert, firstId, category(firstId, "مشروبات"));
    second.cache("categories", category(secondId, "مشروبات باردة"));
    second.queue("categories", SyncOperation::kUpsert, secondId, category(secondId, "مشروبات"));
    // Still queued under the second device's own id when the upsert before it learns that the
    // category already exists.
    second.queue("categories", SyncOperation::kUpdate, secondId, {{"name", "مشروبات باردة"}});

    // The first device must push first, so that the second device's upsert meets a name already
    // taken.
    QCOMPARE(first.push(), QStringList{"categories"});
    QCOMPARE(second.push(), QStringList{"categories"});
    // One category, under the first device's id, renamed by the second device's later edit.
    QCOMPARE(sql("select id, name from public.categories"), firstId + QStringLiteral("|مشروبات باردة"));
    QVERIFY(awaitTask(first.store.service->getCachedRecordById("categories", firstId)));
    const std::optional<QJsonObject> adopted =
        awaitTask(second.store.service->getCachedRecordById("categories", firstId));
    QVERIFY(adopted);
    QCOMPARE(adopted->value("name").toString(), QStringLiteral("مشروبات باردة"));
    // The record moved to the adopted id; a copy left under the old one would show the category
    // twice on this device.
    QVERIFY(!awaitTask(second.store.service->getCachedRecordById("categories", secondId, true)));
    // Both queue rows now carry the first device's id. The rename had to be rewritten before it
    // was sent, or it would have addressed a category the backend does not know.
    QCOMPARE(rowStates(second.queueRows()), (QStringList{firstId + " 0 1", firstId + " 0 1"}));
    QVERIFY(second.sync->wasRecentlyPushed("categories", firstId));
  }

  void expiredTokenIsRenewedAndTheRowSentOnceMore() {
    const LocalBackendFixture::Account account = m_fixture.backend.signUp(QStringLiteral("renewal@shop.example"));
    SyncDevice device(m_fixture.clientWithExpiredToken(account));
    device.queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});

    QCOMPARE(device.push(), QStringList{"expenses"});
    // The refused request, one renewal, then the same row again, all within a single push.
    QCOMPARE(device.requests,
             (QStringList{"POST /rest/v1/expenses 401", "POST /auth/v1/token 200", "POST /rest/v1/expenses 201"}));
    QCOMPARE(sql("select id, amount from public.expenses"), QStringLiteral("e1|900"));
  }

  // The backend's own words about a token, with no refusal of the token behind them, renew nothing: the row is
  // sent once and counts one attempt.
  void tokenWordsInAnotherRefusalRenewNothing() {
    // The message speaks of a token, but the error comes from a trigger and is answered with 400,
    // not 401.
    sql("create or replace function public.refuse_expenses() returns trigger language plpgsql as $$ begin "
        "raise exception 'JWT expired'; end $$;"
        "create trigger refuse_expenses before insert or update on public.expenses "
        "for each row execute function public.refuse_expenses();");
    m_device->queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});

    QCOMPARE(m_device->push(), QStringList());
    QCOMPARE(m_device->requests, QStringList{"POST /rest/v1/expenses 400"});
    QCOMPARE(rowStates(m_device->queueRows()), QStringList{"e1 1 0"});
    // The session must survive, since a needless renewal could fail and sign the user out.
    QVERIFY(m_device->client->auth()->session());
  }

  void failedRenewalEndsThePushWithWhatWasDelivered() {
    const LocalBackendFixture::Account account = m_fixture.backend.signUp(QStringLiteral("ended@shop.example"));
    // Ends the session on the backend, so the renewal that the expired token calls for is refused
    // as well.
    m_fixture.backend.request("POST", QStringLiteral("/auth/v1/logout"), {}, account.accessToken);
    SyncDevice device(m_fixture.clientWithExpiredToken(account));
    // Needs no request and is walked before the expenses, so it is delivered before the token
    // matters; its table must still be reported when the push breaks off.
    device.queue("products", SyncOperation::kStockDelta, "op-1", zeroDelta());
    device.queue("expenses", SyncOperation::kUpsert, "e1", {{"id", "e1"}, {"title", "إيجار"}, {"amount", 900}});
    device.queue("vault_transactions", SyncOperation::kUpsert, "v1",
                 {{"id", "v1"}, {"type", "add_cash"}, {"amount", 5}});

    QCOMPARE(device.push(), QStringList{"products"});
    QCOMPARE(device.requests.first(), QStringLiteral("POST /rest/v1/expenses 401"));
    QVERIFY(!device.requests.join(' ').contains("vault_transactions"));
    QVERIFY(!device.client->auth()->session());
    // Neither remaining row is charged an attempt, because the sign-in failed and not the row.
    // Both can go out after the next sign-in.
    QCOMPARE(rowStates(device.queueRows()), (QStringList{"op-1 0 1", "e1 0 0", "v1 0 0"}));
  }

 private:
  // The counter gives every device a new account and store, also for the second owner a test asks
  // for, as accounts outlive cleanup.
  std::unique_ptr<SyncDevice> owner() {
    static int owners = 0;
    return std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("owner-%1@shop.example").arg(++owners)));
  }

  QString sql(const QString& query) { return m_fixture.backend.sql(query); }
  // The deletion of an expense the backend lacks: one request, delivered.
  void queueDeletion(int n) {
    // A different id for each number, since operations of one record would wait for each other.
    const QString id = QStringLiteral("gone-%1").arg(n);
    m_device->queue("expenses", SyncOperation::kDelete, id, {{"id", id}});
  }

  // Declared before the device, so that the backend is still there while the device is destroyed.
  BackendClientFixture m_fixture;
  std::unique_ptr<SyncDevice> m_device;
};

QTEST_GUILESS_MAIN(SyncPushTest)
#include "tst_sync_push.moc"
