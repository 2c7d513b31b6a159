/*
 * A data-driven Qt test that sends each table row to a locally started backend as different
 * callers and checks the HTTP answer. initTestCase starts the backend, signs up two owners and
 * seeds fixed rows that the table names by id, so it has to succeed first. For each row the test
 * function picks a staff account through staffHolding, sends the request through call, which fills
 * the placeholders and runs the row's seed SQL, and hands the reply to verifyRefused or
 * verifyAllowed. The staff cache and the call counter are shared by all rows, and the database is
 * not reset between them, so rows that archive or delete work on rows seeded for that one call.
 */
#include <QTest>

#include "local_backend_fixture.h"

// The rights table as the backend holds it, per operation, probed from outside with plain REST calls: for every row
// a staff token holding every right but the ones that allow the operation is refused with the standard error
// (403, 42501), a staff token holding only such a right passes, and the owner passes. Rows for "owner" are refused to
// a staff token holding every right; rows for "nobody" are refused to the owner too; rows for "everyone" pass for
// all three.
class RightsTableTest : public QObject {
  Q_OBJECT

 private:
  // The full set from which the test subtracts a row's allowing rights. A right missing here would
  // not be held by the refused staff member, so a backend that wrongly accepted it would go
  // unnoticed.
  const QStringList kRights{"sales", "purchases", "inventory", "expenses", "vault", "settings"};
  LocalBackendFixture m_backend;
  LocalBackendFixture::Account m_owner;
  // Owns far-sale and far-tea, which give the table a sale that exists but belongs to another
  // store.
  LocalBackendFixture::Account m_otherOwner;
  // Staff tokens and ids by the rights they hold, joined by ",".
  QHash<QString, LocalBackendFixture::Account> m_staff;
  // Raised once at the start of each call and read by filled, so the seed, body and path of one
  // call share a number while two calls do not.
  int m_calls = 0;

  QString sql(const QString& query) const { return m_backend.sql(query); }

  // A staff member of the store holding exactly `rights`, made at its first use.
  LocalBackendFixture::Account staffHolding(QStringList rights) {
    // Sorting makes the key independent of the caller's order: {"vault", "sales"} and {"sales",
    // "vault"} both become "sales,vault". An empty list gives an empty key, which stands for the
    // staff member without any right.
    rights.sort();
    const QString key = rights.join(',');
    if (m_staff.contains(key)) return m_staff.value(key);
    QJsonObject permissions;
    for (const QString& right : rights) permissions.insert(right, true);
    // The cache only grows, so its size is a number not used before: staff0 for the first
    // combination, staff1 for the next.
    const QString email = QStringLiteral("staff%1@rights.example").arg(m_staff.size());
    // Made with the owner's token and id, so m_owner must be signed up before the first use.
    // Rights not held are left out of the permissions object rather than sent as false.
    const HttpReply made = m_backend.rest("POST", "rpc/create_staff_user",
                                          QJsonDocument(QJsonObject{{"staff_email", email},
                                                                    {"staff_password", "secret-pass"},
                                                                    {"staff_permissions", permissions},
                                                                    {"staff_owner_id", m_owner.id},
                                                                    {"staff_full_name", "موظف"}}),
                                          m_owner.accessToken);
    // QVERIFY2 expands to a plain return and cannot be used in a function that returns a value, so
    // a failed setup aborts the whole run here.
    if (made.status != 200) qFatal("creating a staff account failed: %s", made.body.constData());
    m_staff.insert(key, m_backend.signIn(email));
    return m_staff.value(key);
  }

  // Fills a probe's placeholders for one call: $ID a fresh id, $N a fresh number, $STORE the owner's id, $SELF the
  // caller's id, $OTHER the other store's id.
  QString filled(QString text, const QString& self) const {
    // Plain text replacement, so a placeholder may be followed directly by other characters: in
    // call 7, "$ID" becomes "r7" and "00.$NZ" becomes "00.7Z". A new placeholder must not begin
    // with "$N" or "$ID", as these are replaced first and would eat its start.
    return text.replace("$ID", QStringLiteral("r%1").arg(m_calls))
        .replace("$N", QString::number(m_calls))
        .replace("$STORE", m_owner.id)
        .replace("$SELF", self)
        .replace("$OTHER", m_otherOwner.id);
  }

  // Sends one probe as `caller`. The seed runs first, and because seed, body and path are filled
  // with the same number, a row seeded as 'r7' is the one that "products?id=eq.$ID" then
  // addresses.
  HttpReply call(const LocalBackendFixture::Account& caller, const QByteArray& method, const QString& path,
                 const QString& body, const QString& seed) {
    // Must come before the first filled, and just once: a second increment between seed and path
    // would make the path look for a row that was not seeded.
    ++m_calls;
    // Runs again for each caller, so the owner's probe has its own row even when a staff member's
    // probe has already archived or deleted one.
    if (!seed.isEmpty()) sql(filled(seed, caller.id));
    const QString text = filled(body, caller.id);
    // The DELETE rows have an empty body, which stays a null document instead of being parsed as
    // JSON.
    const QJsonDocument document = text.isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(text.toUtf8());
    // return=representation makes PostgREST send back the rows it wrote, which verifyAllowed needs
    // to judge a PATCH or DELETE. merge-duplicates turns a POST that hits an existing primary key
    // into an update. Function calls write no table directly and get neither.
    const HeaderList prefer = path.startsWith("rpc/")
                                  ? HeaderList{}
                                  : HeaderList{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    return m_backend.rest(method, filled(path, caller.id), document, caller.accessToken, prefer);
  }

  // Status and start of the body for failure messages. The body is inserted last, so a percent
  // sequence inside it is not taken for a placeholder.
  static QString describe(const HttpReply& reply) {
    return QStringLiteral("%1 %2").arg(reply.status).arg(QString::fromUtf8(reply.body.left(300)));
  }
  // Both the status and the SQL error code must match, so a 401, a 404 or an empty 200 does not
  // count as a refusal. A failing QVERIFY2 returns from this helper only; the test function goes
  // on to its next caller.
  static void verifyRefused(const HttpReply& reply, const char* who) {
    QVERIFY2(reply.status == 403 && reply.object().value("code").toString() == QLatin1String("42501"),
             qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(who), describe(reply))));
  }
  // Passed, and changed something: a write that row security filtered away answers with no row.
  static void verifyAllowed(const HttpReply& reply, const QByteArray& method, const char* who) {
    // For a POST a 2xx status is enough, since a function need not answer with an array. A PATCH
    // or DELETE must also return a row: 200 with "[]" means nothing matched and fails here. The
    // body "false" fails too, so a function that reports false under a 200 is not counted as
    // passed.
    const bool passed = reply.status >= 200 && reply.status < 300 && (method == "POST" || !reply.array().isEmpty()) &&
                        reply.body != "false";
    QVERIFY2(passed, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(who), describe(reply))));
  }

 private slots:
  void initTestCase() {
    // When initTestCase fails, Qt Test runs none of the table rows, so they can rely on the
    // backend being up.
    QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
    // Both accounts must exist before the seed SQL, which writes their ids into its rows as %1 and
    // %2.
    m_owner = m_backend.signUp(QStringLiteral("owner@rights.example"));
    m_otherOwner = m_backend.signUp(QStringLiteral("other@rights.example"));
    // The store: warehouses, tea (on a sale and a purchase) and sugar (on neither), a customer and a supplier, a
    // deposit; the other store's sale of its own product.
    sql(QStringLiteral(
            "insert into public.profiles (id, email) values ('%1', 'owner@rights.example'), "
            "('%2', 'other@rights.example');"
            "insert into public.warehouses (id, user_id, name, is_default) values ('w1', '%1', 'الرئيسي', true), "
            "('w2', '%1', 'الفرع', false);"
            "insert into public.products (id, user_id, name, price, cost_price, stock) values "
            "('tea', '%1', 'شاي', 7, 5, 100), ('sugar', '%1', 'سكر', 3, 2, 50), ('far-tea', '%2', 'شاي', 7, 5, 9);"
            "insert into public.persons (id, user_id, name, type) values ('c1', '%1', 'سامي', 'customer'), "
            "('s1', '%1', 'مورد', 'supplier');"
            "insert into public.sales (id, user_id, total) values ('sale1', '%1', 14), ('far-sale', '%2', 7);"
            "insert into public.sale_items (id, user_id, sale_id, product_id, quantity) values "
            "('sale1-l', '%1', 'sale1', 'tea', 2), ('far-sale-l', '%2', 'far-sale', 'far-tea', 1);"
            "insert into public.purchases (id, user_id, total, supplier_id) values ('buy1', '%1', 50, 's1');"
            "insert into public.purchase_items (id, user_id, purchase_id, product_id, quantity) values "
            "('buy1-l', '%1', 'buy1', 'tea', 10);")
            .arg(m_owner.id, m_otherOwner.id));
  }

  // The rows run in this order against one database. A row that passes may change tea or sugar,
  // but must leave sale1, buy1 and their lines in place for the rows after it.
  void everyOperationIsHeldToItsRight_data() {
    QTest::addColumn<QString>("rights");  // the rights that allow it, or owner, nobody, everyone
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("seed");  // SQL run as the database owner before each call

    // Only %1, the person's type, is filled while the table is built; the $ placeholders stay in
    // the text until call replaces them.
    const QString person = "insert into public.persons (id, user_id, name, type) values ('$ID', '$STORE', 'x', '%1');";
    // Filled in the order product, signed change, kind, invoice part.
    // delta.arg("tea").arg(-1).arg("sale", invoice("sale1")) ends in
    // "p_delta":-1,"p_kind":"sale","p_invoice_id":"sale1"}. The change has no quotes, so it
    // arrives as a JSON number.
    const QString delta = R"({"p_operation_id":"$ID","p_product_id":"%1","p_delta":%2,"p_kind":"%3"%4})";
    // Brings its own leading comma, so that passing "" instead leaves valid JSON without an
    // invoice id.
    const auto invoice = [](const char* id) { return QStringLiteral(R"(,"p_invoice_id":"%1")").arg(id); };

    // sales
    QTest::newRow("a sale") << "sales" << QByteArray("POST") << "sales"
                            << R"({"id":"$ID","user_id":"$STORE"})"
                            << "";
    QTest::newRow("a sale's line") << "sales" << QByteArray("POST") << "sale_items"
                                   << R"({"id":"$ID","user_id":"$STORE","sale_id":"sale1","product_id":"tea"})"
                                   << "";
    QTest::newRow("a sale's stock change, naming its sale")
        << "sales" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("tea").arg(-1).arg("sale", invoice("sale1")) << "";
    QTest::newRow("a sale's warehouse change, naming its sale")
        << "sales" << QByteArray("POST") << "rpc/apply_warehouse_stock_delta"
        << QStringLiteral(R"({"p_operation_id":"$ID","p_warehouse_id":"w1","p_product_id":"tea","p_delta":-1,)"
                          R"("p_kind":"sale","p_invoice_id":"sale1"})")
        << "";
    // Several rows post to vault_transactions with nearly the same body; the type column decides
    // which right is expected: sale needs sales, expense needs expenses, add_cash needs vault.
    QTest::newRow("a sale's vault row") << "sales" << QByteArray("POST") << "vault_transactions"
                                        << R"({"id":"$ID","user_id":"$STORE","type":"sale","amount":$N})"
                                        << "";
    // The same body as the supplier's payment further down except for the person: c1 is seeded as
    // a customer, so sales is expected, while s1 is a supplier and calls for purchases.
    QTest::newRow("a customer's payment")
        << "sales" << QByteArray("POST") << "vault_transactions"
        << R"({"id":"$ID","user_id":"$STORE","type":"payment","person_id":"c1","amount":$N})"
        << "";
    QTest::newRow("a customer added") << "sales" << QByteArray("POST") << "persons"
                                      << R"({"id":"$ID","user_id":"$STORE","name":"x","type":"customer"})"
                                      << "";

    // purchases
    QTest::newRow("a purchase") << "purchases" << QByteArray("POST") << "purchases"
                                << R"({"id":"$ID","user_id":"$STORE"})"
                                << "";
    QTest::newRow("a purchase's stock change, naming its purchase")
        << "purchases" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("tea").arg(1).arg("purchase", invoice("buy1")) << "";
    QTest::newRow("a supplier's payment")
        << "purchases" << QByteArray("POST") << "vault_transactions"
        << R"({"id":"$ID","user_id":"$STORE","type":"payment","person_id":"s1","amount":$N})"
        << "";
    QTest::newRow("a supplier added") << "purchases" << QByteArray("POST") << "persons"
                                      << R"({"id":"$ID","user_id":"$STORE","name":"x","type":"supplier"})"
                                      << "";
    // With two rights listed, the refused staff member lacks both, and the first one, purchases,
    // is the right tried alone. Stock 0 matters: the row that adds a product with stock 40 expects
    // inventory only.
    QTest::newRow("a product a purchase adds, without stock")
        << "purchases,inventory" << QByteArray("POST") << "products"
        << R"({"id":"$ID","user_id":"$STORE","name":"جديد $N","stock":0})"
        << "";
    // tea is on the seeded purchase buy1, which is why purchases is enough here. The next PATCH of
    // a price uses sugar, which is on no purchase, and expects inventory.
    QTest::newRow("the price and cost a purchase sets, on a product it names")
        << "purchases,inventory" << QByteArray("PATCH") << "products?id=eq.tea"
        << R"({"price":$N,"cost_price":$N})"
        << "";
    // The type separates this from the expense category below, which goes to the same table but
    // expects the expenses right.
    QTest::newRow("a category a purchase adds") << "purchases,inventory" << QByteArray("POST") << "categories"
                                                << R"({"user_id":"$STORE","name":"صنف $N","type":"product"})"
                                                << "";

    // inventory
    QTest::newRow("a product's price, on a product no purchase names")
        << "inventory" << QByteArray("PATCH") << "products?id=eq.sugar"
        << R"({"price":$N})"
        << "";
    // Sets the figure outright instead of applying a change tied to an invoice, so inventory is
    // expected even though tea is on a sale and a purchase.
    QTest::newRow("a product's absolute stock") << "inventory" << QByteArray("PATCH") << "products?id=eq.tea"
                                                << R"({"stock":$N})"
                                                << "";
    QTest::newRow("a product's wholesale price") << "inventory" << QByteArray("PATCH") << "products?id=eq.tea"
                                                 << R"({"price_wholesale":$N})"
                                                 << "";
    QTest::newRow("a product's name") << "inventory" << QByteArray("PATCH") << "products?id=eq.tea"
                                      << R"({"name":"شاي $N"})"
                                      << "";
    QTest::newRow("a product added with stock") << "inventory" << QByteArray("POST") << "products"
                                                << R"({"id":"$ID","user_id":"$STORE","name":"x","stock":40})"
                                                << "";
    // Archives a product seeded for this call, so tea and sugar stay usable for later rows.
    QTest::newRow("a product archived")
        << "inventory" << QByteArray("PATCH") << "products?id=eq.$ID"
        << R"({"is_deleted":true})"
        << "insert into public.products (id, user_id, name) values ('$ID', '$STORE', 'x');";
    QTest::newRow("a warehouse") << "inventory" << QByteArray("POST") << "warehouses"
                                 << R"({"id":"$ID","user_id":"$STORE","name":"مخزن $N"})"
                                 << "";
    QTest::newRow("a transfer") << "inventory" << QByteArray("POST") << "stock_transfers"
                                << R"({"id":"$ID","user_id":"$STORE","from_warehouse_id":"w1","to_warehouse_id":"w2"})"
                                << "";
    // Names no invoice, and the kind is adjustment, so neither sales nor purchases is expected to
    // cover it.
    QTest::newRow("a stock adjustment") << "inventory" << QByteArray("POST") << "rpc/apply_product_stock_delta"
                                        << delta.arg("tea").arg(1).arg("adjustment", "") << "";
    QTest::newRow("a stock movement") << "inventory" << QByteArray("POST") << "item_movements"
                                      << R"({"id":"$ID","user_id":"$STORE","product_id":"tea","type":"adjustment"})"
                                      << "";

    // expenses
    QTest::newRow("an expense") << "expenses" << QByteArray("POST") << "expenses"
                                << R"({"id":"$ID","user_id":"$STORE","title":"كهرباء","amount":$N})"
                                << "";
    QTest::newRow("an expense category") << "expenses" << QByteArray("POST") << "categories"
                                         << R"({"user_id":"$STORE","name":"بند $N","type":"expense"})"
                                         << "";
    QTest::newRow("an expense's vault row") << "expenses" << QByteArray("POST") << "vault_transactions"
                                            << R"({"id":"$ID","user_id":"$STORE","type":"expense","amount":$N})"
                                            << "";

    // vault
    QTest::newRow("income in the vault") << "vault" << QByteArray("POST") << "vault_transactions"
                                         << R"({"id":"$ID","user_id":"$STORE","type":"add_cash","amount":$N})"
                                         << "";
    // The seeded payment leaves invoice_id unset; that is what makes it a row no invoice owns.
    QTest::newRow("a ledger row no invoice owns archived")
        << "vault" << QByteArray("PATCH") << "vault_transactions?id=eq.$ID"
        << R"({"is_deleted":true})"
        << "insert into public.vault_transactions (id, user_id, type, person_id, amount) "
           "values ('$ID', '$STORE', 'payment', 'c1', 5);";
    // Archiving expects vault for customers and suppliers alike, although adding them expects
    // sales or purchases.
    QTest::newRow("a customer archived") << "vault" << QByteArray("PATCH") << "persons?id=eq.$ID"
                                         << R"({"is_deleted":true})" << person.arg("customer");
    QTest::newRow("a supplier archived") << "vault" << QByteArray("PATCH") << "persons?id=eq.$ID"
                                         << R"({"is_deleted":true})" << person.arg("supplier");

    // settings
    QTest::newRow("a business setting") << "settings" << QByteArray("POST") << "system_settings"
                                        << R"({"user_id":"$STORE","key":"allowNegativeStock","value":"$N"})"
                                        << "";
    // Same table and shape as the business setting above; only the key differs, and with it who
    // may write.
    QTest::newRow("a display preference") << "everyone" << QByteArray("POST") << "system_settings"
                                          << R"({"user_id":"$STORE","key":"is24Hour","value":"$N"})"
                                          << "";

    // the owner's
    QTest::newRow("the store profile") << "owner" << QByteArray("PATCH") << "profiles?id=eq.$STORE"
                                       << R"({"shop_name":"متجر $N","tax_enabled":true})"
                                       << "";
    // For a staff caller $SELF is the staff member's own profile, for the owner it is the same row
    // as $STORE. Staff are expected to be refused even on their own row.
    QTest::newRow("the store columns of one's own profile") << "owner" << QByteArray("PATCH") << "profiles?id=eq.$SELF"
                                                            << R"({"address":"شارع $N"})"
                                                            << "";
    // The same profile row as in the store profile probe, but another column, so the expected
    // answer depends on the column written and not just on the row.
    QTest::newRow("the store's presence") << "everyone" << QByteArray("PATCH") << "profiles?id=eq.$STORE"
                                          << R"({"last_active_at":"2026-01-01T00:00:00.$NZ"})"
                                          << "";
    // All three flags stay false because the owner's call goes through and later rows still name
    // sale1, tea and sugar.
    QTest::newRow("a store reset") << "owner" << QByteArray("POST") << "rpc/reset_store_data"
                                   << R"({"p_persons":false,"p_products":false,"p_transactions":false})"
                                   << "";
    // The number keeps the address new for each call, and the "new" prefix keeps it apart from the
    // staff accounts made by staffHolding.
    QTest::newRow("a staff account") << "owner" << QByteArray("POST") << "rpc/create_staff_user"
                                     << R"({"staff_email":"new$N@rights.example","staff_password":"secret-pass",)"
                                        R"("staff_permissions":{},"staff_owner_id":"$STORE","staff_full_name":"x"})"
                                     << "";
    QTest::newRow("a device's sign-in") << "everyone" << QByteArray("POST") << "user_devices"
                                        << R"({"user_id":"$STORE","device_id":"$ID","device_name":"جهاز"})"
                                        << "";
    // registered_by is $SELF, so each caller works on a device of its own. The two rows after this
    // one use the same seed and expect staff to be refused, which shows that registering a device
    // allows its sign-in time and nothing more.
    QTest::newRow("the sign-in time of a device one registered")
        << "everyone" << QByteArray("PATCH") << "user_devices?device_id=eq.$ID"
        << R"({"last_login":"2026-01-01T00:00:00.$NZ"})"
        << "insert into public.user_devices (user_id, device_id, registered_by) values ('$STORE', '$ID', '$SELF');";
    QTest::newRow("renaming a device one registered")
        << "owner" << QByteArray("PATCH") << "user_devices?device_id=eq.$ID"
        << R"({"device_name":"جهاز $N"})"
        << "insert into public.user_devices (user_id, device_id, registered_by) values ('$STORE', '$ID', '$SELF');";
    QTest::newRow("unlinking a device one registered")
        << "owner" << QByteArray("DELETE") << "user_devices?device_id=eq.$ID"
        << ""
        << "insert into public.user_devices (user_id, device_id, registered_by) values ('$STORE', '$ID', '$SELF');";
    // registered_by is $STORE here, so for a staff caller the device is another's, while for the
    // owner it is still the owner's own.
    QTest::newRow("unlinking another's device")
        << "owner" << QByteArray("DELETE") << "user_devices?device_id=eq.$ID"
        << ""
        << "insert into public.user_devices (user_id, device_id, registered_by) values ('$STORE', '$ID', '$STORE');";
    // Without an invoice id there is no sale to hold the change against, and only the owner is
    // expected to pass.
    QTest::newRow("a sale return's stock change naming no sale")
        << "owner" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("tea").arg(1000).arg("sale_return", "") << "";
    QTest::newRow("a cancellation's stock change naming no purchase")
        << "owner" << QByteArray("POST") << "rpc/apply_warehouse_stock_delta"
        << QStringLiteral(R"({"p_operation_id":"$ID","p_warehouse_id":"w1","p_product_id":"tea","p_delta":5,)"
                          R"("p_kind":"purchase_delete"})")
        << "";

    // nobody's
    QTest::newRow("the reset stamp") << "nobody" << QByteArray("PATCH") << "profiles?id=eq.$STORE"
                                     << R"({"last_data_reset":"2026-01-01T00:00:00.$NZ"})"
                                     << "";
    // sale1 holds only tea, so a return of sugar against it does not match any of its lines.
    QTest::newRow("a sale return's stock change naming a sale without the product")
        << "nobody" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("sugar").arg(1000).arg("sale_return", invoice("sale1")) << "";
    // far-sale exists but belongs to the other store, so this tells a check of the sale's owner
    // from a mere check that the id exists.
    QTest::newRow("a sale return's stock change naming another store's sale")
        << "nobody" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("tea").arg(1000).arg("sale_return", invoice("far-sale")) << "";
    // The id is real and the sale even holds tea, but a purchase kind has to name a purchase.
    QTest::newRow("a purchase's stock change naming a sale")
        << "nobody" << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << delta.arg("tea").arg(1000).arg("purchase", invoice("sale1")) << "";
    // The seeded row makes sure there is something to delete. The refusal must be a 403: a delete
    // that row security merely filtered would answer 200 with "[]" and fail the row.
    QTest::newRow("a sale deleted") << "nobody" << QByteArray("DELETE") << "sales?id=eq.$ID"
                                    << ""
                                    << "insert into public.sales (id, user_id) values ('$ID', '$STORE');";
    QTest::newRow("a sale's vault row deleted")
        << "nobody" << QByteArray("DELETE") << "vault_transactions?id=eq.$ID"
        << ""
        << "insert into public.vault_transactions (id, user_id, type, invoice_id) values ('$ID', '$STORE', 'sale', "
           "'sale1');";
    QTest::newRow("a product deleted") << "nobody" << QByteArray("DELETE") << "products?id=eq.$ID"
                                       << ""
                                       << "insert into public.products (id, user_id) values ('$ID', '$STORE');";
    QTest::newRow("a customer deleted") << "nobody" << QByteArray("DELETE") << "persons?id=eq.$ID"
                                        << "" << person.arg("customer");
    QTest::newRow("a movement deleted")
        << "nobody" << QByteArray("DELETE") << "item_movements?id=eq.$ID"
        << ""
        << "insert into public.item_movements (id, user_id, product_id) values ('$ID', '$STORE', 'tea');";
  }

  // Probes one row with two or three calls. A row naming rights is tried by staff without them,
  // staff with the first of them, and the owner; owner, nobody and everyone rows skip the middle
  // call.
  void everyOperationIsHeldToItsRight() {
    QFETCH(QString, rights);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(QString, seed);
    const bool owners = rights == QLatin1String("owner");
    const bool nobodys = rights == QLatin1String("nobody");
    const bool everyones = rights == QLatin1String("everyone");
    // The three special words are not rights, so they give an empty list, which leaves the full
    // set in `others` below and skips the staff-with-the-right call.
    const QStringList allowing = owners || nobodys || everyones ? QStringList() : rights.split(',');

    // For "purchases,inventory" this leaves sales, expenses, vault and settings. For owner and
    // nobody rows nothing is removed, so the refused staff member holds all six rights.
    QStringList others = kRights;
    for (const QString& right : allowing) others.removeAll(right);
    // An everyone row is sent by staff with no rights at all, the weakest caller there is, so
    // passing shows that no right is needed.
    const HttpReply without = call(staffHolding(everyones ? QStringList() : others), method, path, body, seed);
    if (everyones)
      verifyAllowed(without, method, "staff without any right");
    else
      verifyRefused(without, "staff without the right");
    // Tries the first listed right alone, which shows it is enough without help from another.
    if (!allowing.isEmpty())
      verifyAllowed(call(staffHolding({allowing.first()}), method, path, body, seed), method, "staff with the right");
    // Sent last and for each row. Its call number is new, so it meets a freshly seeded row and not
    // one the staff probes have changed.
    const HttpReply owner = call(m_owner, method, path, body, seed);
    if (nobodys)
      verifyRefused(owner, "the owner");
    else
      verifyAllowed(owner, method, "the owner");
  }

  void cleanupTestCase() { m_backend.stop(); }
};

// Runs the class under a QCoreApplication, which gives an event loop without needing a display.
// The .moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(RightsTableTest)
#include "tst_rights_table.moc"
