/*
 * Signs a store's owner, two kinds of staff and a stranger's account in to a real backend and
 * checks what their rights let each of them write. Allowed work goes through a SyncDevice: the
 * repository writes locally, the queue fills with operations, and a cycle pushes them. Forbidden
 * work mostly goes by plain REST with the same accounts' tokens, so nothing on the device can stop
 * it first. The test functions share one database and run in declaration order, so stock,
 * payments, accounts and granted rights left by one are the starting point of the next. Reordering
 * them, or running a later one alone, breaks the expected figures.
 */
#include <QtTest>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "data/models/record_id.h"
#include "sale_lines.h"
#include "services/localdb/sync_operations.h"
#include "sync_device.h"

// Staff rights as the backend enforces them, per operation: a cashier holding only "sales" pushes a day's work from
// its own device through the real sync engine (its stock changes named by their kind), while the same token writing
// what its rights do not cover, or another store's rows, by plain REST is refused.
class StaffRightsTest : public QObject {
  Q_OBJECT

 private:
  BackendClientFixture m_fixture;
  // Reset by hand in cleanupTestCase, while m_fixture, which made the client inside it, still
  // exists.
  std::unique_ptr<SyncDevice> m_owner;
  std::unique_ptr<SyncDevice> m_cashier;
  // A second sign-in of the account m_cashier runs under. Its token serves the plain REST calls,
  // so they carry the same rights as the device.
  LocalBackendFixture::Account m_cashierAccount;
  LocalBackendFixture::Account m_otherOwner;
  QByteArray m_ownerToken;
  QByteArray m_keeperToken;  // a staff member holding only "inventory"
  // The owner's user id doubles as the store's id: it is the user_id of the seeded rows and the
  // owner_id in the staff profiles.
  QString m_store;

  QString sql(const QString& query) { return m_fixture.backend.sql(query); }
  // Sends as the cashier, whatever the path. With merge-duplicates a POST whose key already exists
  // updates that row instead of failing on the duplicate, so a refused POST is refused for its
  // rights and not for a clash. A body that is neither array nor object goes out as an empty
  // object.
  HttpReply write(const QByteArray& method, const QString& path, const QJsonValue& body) {
    const QJsonDocument document = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    return m_fixture.backend.rest(method, path, document, m_cashierAccount.accessToken,
                                  {{"Prefer", "resolution=merge-duplicates,return=representation"}});
  }
  // Every row of the tables the refused writes aim at, as one digest.
  QString storeDigest() {
    // Turns each row into its text form and hashes the texts in sorted order, so the digest
    // depends on content and not on the order rows are read in. It spans the rows of every store.
    // A table missing from this list, such as user_devices or sale_items, can change unnoticed, so
    // a new refusal case aimed at another table needs that table added here.
    QStringList parts;
    for (const char* table : {"products", "persons", "vault_transactions", "expenses", "warehouses", "purchases",
                              "item_movements", "system_settings", "sales", "warehouse_stocks"})
      parts << QStringLiteral("select t::text as r from public.%1 t").arg(QLatin1String(table));
    return sql(
        QStringLiteral("select md5(string_agg(r, ',' order by r)) from (%1) rows").arg(parts.join(" union all ")));
  }
  QJsonObject mine(QJsonObject row) {
    row.insert(QStringLiteral("user_id"), m_store);
    return row;
  }
  // The kinds the device's queued stock deltas name, each once; an unnamed one shows as "".
  static QStringList queuedStockKinds(SyncDevice& device) {
    // Reads the queue before it is pushed, so it has to be called between the local write and the
    // next cycle. The result is sorted, which means expected lists must be in alphabetical order:
    // "sale" before "sale_return".
    QStringList kinds;
    for (const SyncQueueData& row : awaitTask(device.store.service->getPendingOperations()))
      if (row.operation == SyncOperation::kStockDelta)
        kinds << QJsonDocument::fromJson(row.payload.toUtf8()).object().value("kind").toString();
    kinds.removeDuplicates();
    kinds.sort();
    return kinds;
  }
  // Has no customer; a caller selling to one sets customerId afterwards. The total is not worked
  // out from the lines, so callers pass it to match the seeded tea price of 7: 3 teas make 21, 2
  // make 14.
  SaleModel cashSale(double total) {
    SaleModel sale;
    sale.devicePrefix = QStringLiteral("K");
    sale.serialNumber = 0;
    sale.date = DateTime::now();
    sale.total = total;
    return sale;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    m_owner = std::make_unique<SyncDevice>(m_fixture.ownerClient(QStringLiteral("owner@rights.example")));
    m_store = m_owner->storeId();
    // Later figures start from these rows: tea at 100 in stock, customer c1 owing 10, and a
    // deposit, 'loose', that belongs to no person. The rows go in by direct SQL and not through an
    // account's token, so the rights under test play no part in the setup.
    sql(QStringLiteral("insert into public.profiles (id) values ('%1');"
                       "insert into public.warehouses (id, user_id, name, is_default) values ('w1', '%1', 'الرئيسي', "
                       "true);"
                       "insert into public.products (id, user_id, name, price, cost_price, stock) "
                       "values ('tea', '%1', 'شاي', 7, 5, 100);"
                       "insert into public.persons (id, user_id, name, type, opening_balance, balance) "
                       "values ('c1', '%1', 'سامي', 'customer', 10, 10), ('s1', '%1', 'مورد', 'supplier', 0, 0);"
                       "insert into public.vault_transactions (id, user_id, title, amount, type) "
                       "values ('loose', '%1', 'إيداع', 50, 'add_cash');")
            .arg(m_store));
    // The same object goes to the backend account and to the device's profile, so both sides start
    // out agreeing on what the cashier may do.
    const QJsonObject rights{{"sales", true}};
    m_cashier = std::make_unique<SyncDevice>(
        m_fixture.staffClient(*m_owner->client, QStringLiteral("cashier@rights.example"), rights));
    m_cashier->account.setProfile({{"owner_id", m_store}, {"role", "employee"}, {"permissions", rights}});
    m_cashierAccount = m_fixture.backend.signIn(QStringLiteral("cashier@rights.example"));
    // With an empty token the later refusals could come from a missing sign-in instead of a
    // missing right.
    QVERIFY(!m_cashierAccount.accessToken.isEmpty());
    m_otherOwner = m_fixture.backend.signUp(QStringLiteral("other@rights.example"));
    m_ownerToken = m_fixture.backend.signIn(QStringLiteral("owner@rights.example")).accessToken;
    // The returned client is dropped; the call is made for the account it creates, which the next
    // line signs in to.
    m_fixture.staffClient(*m_owner->client, QStringLiteral("keeper@rights.example"), {{"inventory", true}});
    m_keeperToken = m_fixture.backend.signIn(QStringLiteral("keeper@rights.example")).accessToken;
    QVERIFY(!m_ownerToken.isEmpty() && !m_keeperToken.isEmpty());
  }

  void aSalesCashierPushesItsWorkCleanly() {
    // The first cycle brings the store's rows to the device, which sells tea to c1 from its own
    // copy below.
    m_cashier->runCycle();
    LocalRepository& repository = m_cashier->repository();
    SaleModel sale = cashSale(21);
    sale.customerId = QStringLiteral("c1");
    // Paid together with the sale, hence the type "sale". The later collection of 5 is a ledger
    // row of its own with type "payment", and both lower what c1 owes.
    VaultTransactionModel paid{.title = QStringLiteral("دفعة"), .amount = 6, .type = QStringLiteral("sale")};
    paid.personId = QStringLiteral("c1");
    awaitTask(repository.performAtomicSaleInsertion(QStringLiteral("w1"), {saleLine("tea", 3)}, sale, paid));
    VaultTransactionModel payment{.title = QStringLiteral("تحصيل"), .amount = 5, .type = QStringLiteral("payment")};
    payment.personId = QStringLiteral("c1");
    awaitTask(repository.addLedgerRow(payment));
    // No type is given, and the row arrives at the backend as a customer. That matters here, since
    // a cashier may add customers while a supplier is refused.
    awaitTask(repository.upsertPerson(
        PersonModel{.id = QStringLiteral("c2"), .name = QStringLiteral("هدى"), .phone = QStringLiteral("0100")}));
    // The sale lowers the product's stock and the warehouse's, and both deltas must name "sale". A
    // delta without a kind would add an empty string to the list and fail here, before anything is
    // sent.
    QCOMPARE(queuedStockKinds(*m_cashier), QStringList{"sale"});

    m_cashier->runCycle();
    // An operation the backend refuses stays in the queue as failed, so the push counts as
    // complete when nothing has failed and nothing is left pending.
    QCOMPARE(awaitTask(m_cashier->store.service->getFailedOperations()).size(), 0);
    QCOMPARE(m_cashier->sync->pendingCount(), 0);
    QCOMPARE(sql("select count(*) from public.sales where customer_id = 'c1' and total = 21"), QStringLiteral("1"));
    QCOMPARE(sql("select count(*) from public.sale_items where product_id = 'tea'"), QStringLiteral("1"));
    // The product's total and the warehouse's row are moved by separate deltas, so both are
    // compared: 100 - 3 = 97 in each.
    QCOMPARE(sql("select stock from public.products where id = 'tea'"), QStringLiteral("97"));
    QCOMPARE(sql("select stock from public.warehouse_stocks where product_id = 'tea'"), QStringLiteral("97"));
    QCOMPARE(sql("select type, amount from public.vault_transactions where person_id = 'c1' order by type"),
             QStringLiteral("payment|5\nsale|6"));
    // 10 owed before, 21 sold, 6 paid with the sale and 5 later.
    QCOMPARE(sql("select balance from public.persons where id = 'c1'"), QStringLiteral("20"));
    QCOMPARE(sql("select name, type from public.persons where id = 'c2'"), QStringLiteral("هدى|customer"));

    // Everyone of the store saves how the own screens look.
    QCOMPARE(awaitTask(m_cashier->shared->saveSetting(QStringLiteral("is24Hour"), QStringLiteral("true"))),
             SharedSettingsService::Saved::Yes);
    // Unlike the clock format above, this setting governs the whole store, and the cashier holds
    // no right to change it.
    QCOMPARE(awaitTask(m_cashier->shared->saveSetting(QStringLiteral("allowNegativeStock"), QStringLiteral("true"))),
             SharedSettingsService::Saved::Refused);
  }

  // A partial return and a cancellation give stock back as returns of sales, which "sales" covers, movements
  // included.
  void aSalesCashierReturnsAndCancelsItsSales() {
    LocalRepository& repository = m_cashier->repository();
    const auto returned =
        awaitTask(repository.performAtomicSaleInsertion(QStringLiteral("w1"), {saleLine("tea", 2)}, cashSale(14), {}));
    // Gives back one of the two teas just sold. The line is found by the id that the insertion
    // gave it, so the sale has to be written first.
    awaitTask(repository.returnSaleLine(*returned.items.first().id, 1, QStringLiteral("1 قطعة")));
    const auto cancelled =
        awaitTask(repository.performAtomicSaleInsertion(QStringLiteral("w1"), {saleLine("tea", 1)}, cashSale(7), {}));
    awaitTask(repository.cancelSale(*cancelled.sale.id));
    // Two sales, one partial return and one cancellation come down to two kinds, because the
    // cancellation's stock is also named "sale_return".
    QCOMPARE(queuedStockKinds(*m_cashier), (QStringList{"sale", "sale_return"}));

    m_cashier->runCycle();
    QCOMPARE(awaitTask(m_cashier->store.service->getFailedOperations()).size(), 0);
    QCOMPARE(m_cashier->sync->pendingCount(), 0);
    // 97 after the first sale: 2 sold and 1 back, 1 sold and cancelled.
    QCOMPARE(sql("select stock from public.products where id = 'tea'"), QStringLiteral("96"));
    QCOMPARE(sql("select stock from public.warehouse_stocks where product_id = 'tea'"), QStringLiteral("96"));
    // The movement's type is a different word from the delta's kind: a cancellation is recorded as
    // 'sale_delete' while its stock change is named "sale_return". The partial return must not
    // count here, so the expected number is 1.
    QCOMPARE(sql("select count(*) from public.item_movements where type = 'sale_delete'"), QStringLiteral("1"));
  }

  // A clerk holding only "purchases" buys into the store; the stock changes it names are purchases.
  void aPurchasesClerkPushesAPurchase() {
    const QJsonObject rights{{"purchases", true}};
    // Lives for this function alone, so the operation that fails at its end does not linger on a
    // device other tests use. The account stays on the backend, and devicesAreUnlinkedByTheStore
    // signs in to it later.
    SyncDevice clerk(m_fixture.staffClient(*m_owner->client, QStringLiteral("clerk@rights.example"), rights));
    clerk.account.setProfile({{"owner_id", m_store}, {"role", "employee"}, {"permissions", rights}});
    clerk.runCycle();
    PurchaseItemModel line;
    line.productId = QStringLiteral("tea");
    line.productName = QStringLiteral("شاي");
    line.quantity = 5;
    line.costPrice = 5;
    PurchaseModel purchase;
    // 5 pieces at a cost of 5 each.
    purchase.total = 25;
    purchase.paymentType = QStringLiteral("credit");
    purchase.supplierId = QStringLiteral("s1");
    awaitTask(clerk.repository().performAtomicPurchaseInsertion(QStringLiteral("w1"), {line}, purchase, {}));
    QCOMPARE(queuedStockKinds(clerk), QStringList{"purchase"});

    clerk.runCycle();
    QCOMPARE(awaitTask(clerk.store.service->getFailedOperations()).size(), 0);
    QCOMPARE(sql("select count(*) from public.purchases where supplier_id = 's1' and total = 25"), QStringLiteral("1"));
    // 96 left by the cashier's sales and returns, plus the 5 bought.
    QCOMPARE(sql("select stock from public.products where id = 'tea'"), QStringLiteral("101"));
    QCOMPARE(sql("select stock from public.warehouse_stocks where product_id = 'tea'"), QStringLiteral("101"));

    // The push names the kind: a sale's delta from the same clerk is refused and stays queued as failed.
    clerk.queue(QStringLiteral("products"), SyncOperation::kStockDelta, QStringLiteral("sold-by-clerk"),
                {{"product_id", "tea"}, {"delta", -1}, {"kind", "sale"}, {"reason", "sale"}});
    QCOMPARE(clerk.push(), QStringList());
    QCOMPARE(awaitTask(clerk.store.service->getFailedOperations()).size(), 1);
    QCOMPARE(sql("select stock from public.products where id = 'tea'"), QStringLiteral("101"));
  }

  void writesBeyondTheRightsAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("row");
    // Stamps the row with the cashier's own store, so a refusal is about the missing right and not
    // about a foreign store.
    const auto row = [this](QJsonObject fields) { return mine(std::move(fields)); };
    QTest::newRow("a product") << QByteArray("POST") << "products" << row({{"id", "p9"}, {"name", "x"}});
    // A PATCH takes its target from the filter in the path and sends just the changed column, so
    // these rows need no user_id.
    QTest::newRow("a product's price") << QByteArray("PATCH") << "products?id=eq.tea" << QJsonObject{{"price", 1}};
    QTest::newRow("an expense") << QByteArray("POST") << "expenses" << row({{"id", "e9"}, {"amount", 5}});
    QTest::newRow("a warehouse") << QByteArray("POST") << "warehouses" << row({{"id", "w9"}, {"name", "x"}});
    QTest::newRow("a supplier") << QByteArray("POST") << "persons"
                                << row({{"id", "s9"}, {"name", "x"}, {"type", "supplier"}});
    QTest::newRow("a customer turned supplier")
        << QByteArray("PATCH") << "persons?id=eq.c1" << QJsonObject{{"type", "supplier"}};
    QTest::newRow("a customer archived") << QByteArray("PATCH") << "persons?id=eq.c1"
                                         << QJsonObject{{"is_deleted", true}};
    QTest::newRow("income in the vault") << QByteArray("POST") << "vault_transactions"
                                         << row({{"id", "v9"}, {"amount", 5}, {"type", "add_cash"}});
    // Aims at the payment of 5 that aSalesCashierPushesItsWorkCleanly left behind. If no row
    // matched the filter there would be nothing to refuse, so that function must run first.
    QTest::newRow("a loose payment archived")
        << QByteArray("PATCH") << "vault_transactions?type=eq.payment" << QJsonObject{{"is_deleted", true}};
    // The deposit seeded in initTestCase. A right to write sales must not let the cashier turn an
    // existing row of another type into one.
    QTest::newRow("a deposit retyped as a sale")
        << QByteArray("PATCH") << "vault_transactions?id=eq.loose" << QJsonObject{{"type", "sale"}};
    QTest::newRow("a purchase") << QByteArray("POST") << "purchases" << row({{"id", "b9"}});
    QTest::newRow("a stock adjustment") << QByteArray("POST") << "item_movements"
                                        << row({{"id", "m9"}, {"product_id", "tea"}, {"type", "adjustment"}});
    QTest::newRow("a business setting") << QByteArray("POST") << "system_settings"
                                        << row({{"key", "lowStockThreshold"}, {"value", "1"}});
    QTest::newRow("a stock adjustment by delta")
        << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << QJsonObject{{"p_operation_id", "op9"}, {"p_product_id", "tea"}, {"p_delta", 5}, {"p_kind", "adjustment"}};
    QTest::newRow("a purchase by delta") << QByteArray("POST") << "rpc/apply_product_stock_delta"
                                         << QJsonObject{{"p_operation_id", "op11"},
                                                        {"p_product_id", "tea"},
                                                        {"p_delta", 5},
                                                        {"p_kind", "purchase"}};
    QTest::newRow("a warehouse's stock by delta") << QByteArray("POST") << "rpc/apply_warehouse_stock_delta"
                                                  << QJsonObject{{"p_operation_id", "op12"},
                                                                 {"p_warehouse_id", "w1"},
                                                                 {"p_product_id", "tea"},
                                                                 {"p_delta", 5},
                                                                 {"p_kind", "adjustment"}};
    // Built without the row helper, because the point is a foreign user_id: "sales" is a right the
    // cashier holds, but not in this store.
    QTest::newRow("a sale under another store")
        << QByteArray("POST") << "sales" << QJsonObject{{"id", "x9"}, {"user_id", m_otherOwner.id}};
  }

  void writesBeyondTheRightsAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QJsonObject, row);
    const QString before = storeDigest();
    const HttpReply reply = write(method, path, row);
    // The status and code show that the backend answered with a refusal. 42501 is PostgreSQL's
    // code for insufficient privilege. The digest then shows that the refused call left no partial
    // write behind.
    QCOMPARE(reply.status, 403);
    QCOMPARE(reply.object().value("code").toString(), QStringLiteral("42501"));
    QCOMPARE(storeDigest(), before);
  }

  // A stock change is judged by the kind it names. One that names none is a manual change and needs "inventory";
  // a kind the store does not know moves nothing, not even for the owner.
  void stockChangesAreJudgedByTheirKind_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("kind");  // empty: the call names none
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    const QString product = QStringLiteral("apply_product_stock_delta");
    const QString warehouse = QStringLiteral("apply_warehouse_stock_delta");
    // "sale" is a kind the cashier's own pushes use, yet it is not enough by itself: the arguments
    // built in the test function hold an operation, a product and an amount, with nothing that
    // points to a sale.
    QTest::newRow("a cashier's sale naming no sale") << "cashier" << product << "sale" << 403 << "42501";
    QTest::newRow("a cashier's change of no kind") << "cashier" << product << "" << 403 << "42501";
    QTest::newRow("a cashier's warehouse change of no kind") << "cashier" << warehouse << "" << 403 << "42501";
    // An unknown kind gets a different status and code from a missing right, so the two causes
    // stay apart. The owner's row below gets the same answer.
    QTest::newRow("a cashier's unknown kind") << "cashier" << product << "inventory" << 400 << "22023";
    QTest::newRow("a keeper's change of no kind") << "keeper" << product << "" << 200 << QString();
    QTest::newRow("a keeper's warehouse change of no kind") << "keeper" << warehouse << "" << 200 << QString();
    QTest::newRow("the owner's change of no kind") << "owner" << product << "" << 200 << QString();
    QTest::newRow("the owner's warehouse change of no kind") << "owner" << warehouse << "" << 200 << QString();
    QTest::newRow("the owner's unknown kind") << "owner" << warehouse << "gift" << 400 << "22023";
  }

  void stockChangesAreJudgedByTheirKind() {
    QFETCH(QString, who);
    QFETCH(QString, procedure);
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, code);
    // A name in the "who" column that is missing from this map yields an empty token and no error,
    // so a new account must be added here too.
    const QHash<QString, QByteArray> tokens{
        {"cashier", m_cashierAccount.accessToken}, {"keeper", m_keeperToken}, {"owner", m_ownerToken}};
    // A fresh operation id for each data row keeps the calls from being taken for repeats of one
    // another.
    QJsonObject arguments{{"p_operation_id", newRecordId()}, {"p_product_id", "tea"}, {"p_delta", 1}};
    if (procedure.contains("warehouse")) arguments.insert("p_warehouse_id", "w1");
    // Leaves the argument out altogether instead of sending an empty string, which is what naming
    // no kind means to the procedure.
    if (!kind.isEmpty()) arguments.insert("p_kind", kind);
    const QString before = storeDigest();
    const HttpReply reply =
        m_fixture.backend.rest("POST", "rpc/" + procedure, QJsonDocument(arguments), tokens.value(who), {});
    QCOMPARE(reply.status, status);
    if (status == 200) {
      QCOMPARE(reply.body, QByteArray("true"));
      // A status of 200 alone could hide a call that did nothing, so an accepted change must also
      // show in the tables.
      QVERIFY(storeDigest() != before);
    } else {
      QCOMPARE(reply.object().value("code").toString(), code);
      QCOMPARE(storeDigest(), before);
    }
  }

  // A batch of stock changes is judged change by change as the single calls are: the cashier's are refused within
  // an answer that applies nothing, the keeper's applied.
  void aBatchOfStockChangesIsJudgedChangeByChange() {
    // The first change names "sale" and no warehouse, the second a warehouse and no kind. The
    // keeper's "inventory" covers the second alone. Both sends reuse the same two ids, so the
    // keeper's success also shows that a refused change does not use up its id.
    const QJsonArray changes{
        QJsonObject{{"id", newRecordId()}, {"product_id", "tea"}, {"delta", 1}, {"kind", "sale"}},
        QJsonObject{{"id", newRecordId()}, {"product_id", "tea"}, {"delta", 1}, {"warehouse_id", "w1"}}};
    // Joins each answer's state and code with a space, in the order of the changes. An applied
    // change has no code, which is why "applied " ends in a space. A reply that is no JSON array
    // gives an empty string and fails the comparison.
    const auto send = [&](const QByteArray& token) {
      const HttpReply reply = m_fixture.backend.rest("POST", "rpc/apply_stock_deltas",
                                                     QJsonDocument(QJsonObject{{"p_deltas", changes}}), token, {});
      QStringList states;
      for (const QJsonValue& answer : QJsonDocument::fromJson(reply.body).array())
        states << answer["state"].toString() + u' ' + answer["code"].toString();
      return states.join(u',');
    };
    const QString before = storeDigest();
    QCOMPARE(send(m_cashierAccount.accessToken), QStringLiteral("refused 42501,refused 42501"));
    QCOMPARE(storeDigest(), before);
    QCOMPARE(send(m_keeperToken), QStringLiteral("refused 42501,applied "));
    QVERIFY(storeDigest() != before);
  }

  // The refusals follow the rights, read at each write: the owner grants "inventory", and the same token may now add
  // a product.
  void aGrantedRightTakesEffectAtOnce() {
    // Lists "sales" again beside the new right, so the call passes the full set the cashier should
    // hold. This has to come after the refusal tests: with "inventory" granted, their product and
    // adjustment rows would be accepted.
    const QJsonObject rights{{"sales", true}, {"inventory", true}};
    awaitTask(m_owner->client->rpc(QStringLiteral("update_staff_user"), {{"staff_id", m_cashierAccount.id},
                                                                         {"staff_full_name", "كاشير"},
                                                                         {"staff_permissions", rights},
                                                                         {"staff_password", QJsonValue()}}));
    // write() still uses the token from initTestCase, with no new sign-in in between. That is what
    // shows the rights are not fixed at the moment the token was issued.
    QCOMPARE(write("POST", "products", mine({{"id", "p10"}, {"name", "جديد"}})).status, 201);
    QCOMPARE(write("POST", "rpc/apply_product_stock_delta",
                   QJsonObject{
                       {"p_operation_id", "op10"}, {"p_product_id", "p10"}, {"p_delta", 4}, {"p_kind", "adjustment"}})
                 .body,
             QByteArray("true"));
    QCOMPARE(sql("select stock from public.products where id = 'p10'"), QStringLiteral("4"));
    // Still no expenses.
    QCOMPARE(write("POST", "expenses", mine({{"id", "e10"}, {"amount", 5}})).status, 403);
  }

  // Unlinking is the owner's (and a platform administrator's): a staff member unlinks no device, not even one it
  // registered.
  void devicesAreUnlinkedByTheStore() {
    // Registers the device under the store's id whoever calls, so the account that made the call
    // is told apart by registered_by alone.
    const auto registerOn = [this](SyncDevice& device, const QString& id) {
      awaitTask(device.registry->registerDevice(UserDeviceModel{.userId = m_store, .deviceId = id}));
    };
    const auto devices = [this] {
      return sql("select device_id from public.user_devices where user_id = '" + m_store + "' order by device_id");
    };
    registerOn(*m_owner, QStringLiteral("till-owner"));
    registerOn(*m_cashier, QStringLiteral("till-a"));
    registerOn(*m_cashier, QStringLiteral("till-b"));
    // The owner registered this till first. Registering it again from the cashier's device must
    // not hand it over, which the 'f' for till-owner below checks.
    registerOn(*m_cashier, QStringLiteral("till-owner"));
    // The registrant is the backend's to set.
    QCOMPARE(write("POST", "user_devices", mine({{"device_id", "till-c"}, {"registered_by", m_store}})).status, 201);
    QCOMPARE(sql("select device_id, registered_by = '" + m_cashierAccount.id +
                 "' from public.user_devices order by device_id"),
             QStringLiteral("till-a|t\ntill-b|t\ntill-c|t\ntill-owner|f"));

    for (const QString device : {"till-owner", "till-a"}) {
      try {
        awaitTask(m_cashier->registry->unregisterDevice(device));
        // Reached when no exception was thrown, that is, when the backend let the unlinking
        // through.
        QFAIL("a staff member unlinked a device");
      } catch (const BackendError& refusal) {
        QCOMPARE(refusal.code(), QStringLiteral("42501"));
      }
    }
    QCOMPARE(devices(), QStringLiteral("till-a\ntill-b\ntill-c\ntill-owner"));
    awaitTask(m_owner->registry->unregisterDevice(QStringLiteral("till-a")));
    awaitTask(m_owner->registry->unregisterDevice(QStringLiteral("till-b")));
    QCOMPARE(devices(), QStringLiteral("till-c\ntill-owner"));

    // A staff member who is a platform administrator.
    QVERIFY(m_fixture.backend.makeAdmin(QStringLiteral("clerk@rights.example")));
    const QByteArray admin = m_fixture.backend.signIn(QStringLiteral("clerk@rights.example")).accessToken;
    QCOMPARE(m_fixture.backend.rest("DELETE", "user_devices?device_id=eq.till-c", {}, admin, {}).status, 204);
    QCOMPARE(devices(), QStringLiteral("till-owner"));
  }

  // On any device row, its own included, a sign-in's time is all a staff member may record. The owner changes any
  // device of the store, and nobody reaches another store's.
  void devicesAreChangedByTheirRegistrantOrTheStore_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QString>("refusal");  // the error's code; empty when the change is made or finds no row
    // Kept apart from the refusal because there are three outcomes: refused with a code and
    // nothing changed, accepted and changed, or accepted with nothing changed. The last is the
    // answer for another store's till, whose row the caller's request does not find.
    QTest::addColumn<bool>("changes");
    const QJsonObject renamed{{"device_name", "جهاز آخر"}};
    QTest::newRow("a cashier renames another member's till")
        << "cashier" << QByteArray("PATCH") << "till-owner" << renamed << "42501" << false;
    QTest::newRow("a cashier re-prefixes another member's till")
        << "cashier" << QByteArray("PATCH") << "till-owner" << QJsonObject{{"device_prefix", "K"}} << "42501" << false;
    QTest::newRow("a cashier takes over another member's till's identity")
        << "cashier" << QByteArray("PATCH") << "till-owner" << QJsonObject{{"device_id", "till-new"}} << "42501"
        << false;
    QTest::newRow("a cashier deletes another member's till")
        << "cashier" << QByteArray("DELETE") << "till-owner" << QJsonObject() << "42501" << false;
    // The same account, row and method as the refused renaming above; the column alone makes the
    // difference.
    QTest::newRow("a cashier's sign-in on another member's till")
        << "cashier" << QByteArray("PATCH") << "till-owner" << QJsonObject{{"last_login", "2026-12-01T08:00:00Z"}} << ""
        << true;
    QTest::newRow("a cashier renames its own till")
        << "cashier" << QByteArray("PATCH") << "till-mine" << renamed << "42501" << false;
    QTest::newRow("a cashier deletes its own till")
        << "cashier" << QByteArray("DELETE") << "till-mine" << QJsonObject() << "42501" << false;
    QTest::newRow("a cashier's sign-in on its own till")
        << "cashier" << QByteArray("PATCH") << "till-mine" << QJsonObject{{"last_login", "2026-12-01T08:00:00Z"}} << ""
        << true;
    QTest::newRow("the owner renames a cashier's till")
        << "owner" << QByteArray("PATCH") << "till-mine" << renamed << "" << true;
    QTest::newRow("the owner deletes a cashier's till")
        << "owner" << QByteArray("DELETE") << "till-mine" << QJsonObject() << "" << true;
    QTest::newRow("a cashier renames another store's till")
        << "cashier" << QByteArray("PATCH") << "till-far" << renamed << "" << false;
    QTest::newRow("the owner deletes another store's till")
        << "owner" << QByteArray("DELETE") << "till-far" << QJsonObject() << "" << false;
  }

  void devicesAreChangedByTheirRegistrantOrTheStore() {
    QFETCH(QString, who);
    QFETCH(QByteArray, method);
    QFETCH(QString, device);
    QFETCH(QJsonObject, change);
    QFETCH(QString, refusal);
    QFETCH(bool, changes);
    // Rebuilt for each data row, because some rows delete or alter a till the following ones need.
    // The tills are registered by the owner, the cashier and the other store's owner in turn, so
    // each case has its own target.
    sql(QStringLiteral(
            "delete from public.user_devices;"
            "insert into public.user_devices (user_id, device_id, device_name, device_prefix, registered_by) "
            "values ('%1', 'till-owner', 'الرئيسي', 'A', '%1'), ('%1', 'till-mine', 'كاشير', 'B', '%2'), "
            "('%3', 'till-far', 'بعيد', 'A', '%3')")
            .arg(m_store, m_cashierAccount.id, m_otherOwner.id));
    // Covers the devices of both stores, so a change that reached till-far would show as well.
    const auto devices = [this] {
      return sql("select md5(string_agg(t::text, ',' order by device_id)) from public.user_devices t");
    };
    const QString before = devices();
    const HttpReply reply = m_fixture.backend.rest(method, "user_devices?device_id=eq." + device,
                                                   change.isEmpty() ? QJsonDocument() : QJsonDocument(change),
                                                   who == "owner" ? m_ownerToken : m_cashierAccount.accessToken, {});
    if (refusal.isEmpty()) {
      // Any success status will do, since a request that matches no row is still answered as a
      // success. The comparison at the end tells whether something really changed.
      QCOMPARE_LT(reply.status, 300);
    } else {
      QCOMPARE(reply.status, 403);
      QCOMPARE(reply.object().value("code").toString(), refusal);
    }
    QCOMPARE(devices() != before, changes);
  }

  void cleanupTestCase() {
    m_cashier.reset();
    m_owner.reset();
  }
};

// Runs the tests on a QCoreApplication, with no display needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(StaffRightsTest)
#include "tst_staff_rights.moc"
