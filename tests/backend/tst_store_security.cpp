/*
 * Drives a real local backend over HTTP and checks what each kind of account may read, write or
 * call. One shared fixture serves the whole run: initTestCase starts it, creates two store owners
 * and one staff member of the first, and seeds a matching set of rows in both stores. Each slot
 * then sends requests with one account's token and compares the status, the error code and the
 * data left behind. Slots run in declaration order and build on each other's rows, so a slot
 * cannot be moved or run alone without checking which rows and accounts it expects.
 */
#include <QTest>

#include "local_backend_fixture.h"

// Tenancy and staff rights are decided by the server: row-level security and the account procedures.
class StoreSecurityTest : public QObject {
  Q_OBJECT

 private:
  // Shared by every slot, so rows, accounts and look-up counts written by one slot are still there
  // for the next; nothing is reset in between.
  LocalBackendFixture m_backend;
  LocalBackendFixture::Account m_ownerA;
  LocalBackendFixture::Account m_ownerB;
  // Signed in once in initTestCase. staffAccountsBelongToTheirOwner changes its password and then
  // deletes the account, so slots placed after that one cannot use it.
  LocalBackendFixture::Account m_staffA;

  static QJsonDocument doc(const QJsonObject& o) { return QJsonDocument(o); }

  // The caller is decided by the access token alone. Ids inside args are only claims, which is
  // what the staff account tests rely on.
  HttpReply call(const LocalBackendFixture::Account& who, const QString& function, const QJsonObject& args) {
    return m_backend.rest("POST", QStringLiteral("rpc/") + function, doc(args), who.accessToken);
  }
  // The Prefer header asks for the stored row in the reply; success is 201. Tests that need
  // another Prefer value, such as an upsert, call the fixture directly.
  HttpReply insert(const LocalBackendFixture::Account& who, const QString& table, const QJsonObject& row) {
    return m_backend.rest("POST", table, doc(row), who.accessToken, {{"Prefer", "return=representation"}});
  }
  // Drops the status, so it suits reads that are expected to work. Where a refused read matters,
  // the test calls the fixture directly and looks at the status.
  QJsonArray select(const LocalBackendFixture::Account& who, const QString& query) {
    return m_backend.rest("GET", query, {}, who.accessToken).array();
  }
  // Upserts on id, so a profile row that already exists for the account is merged instead of
  // raising a duplicate key. A failed QCOMPARE returns only from this helper; the caller carries
  // on, though the running test is marked as failed.
  void makeProfile(const LocalBackendFixture::Account& who, const QString& phone) {
    QCOMPARE(m_backend
                 .rest("POST", QStringLiteral("profiles?on_conflict=id"),
                       doc(QJsonObject{{QStringLiteral("id"), who.id},
                                       {QStringLiteral("email"), who.email},
                                       {QStringLiteral("role"), QStringLiteral("user")},
                                       {QStringLiteral("phone"), phone}}),
                       who.accessToken, {{"Prefer", "resolution=merge-duplicates"}})
                 .status,
             201);
  }
  // Error replies carry a database code in their JSON body: 42501 is insufficient privilege, 23505
  // a unique violation. The same 42501 arrives with status 403 for a signed-in caller and 401 for
  // an anonymous one. A reply with no such field gives an empty string, which can never equal an
  // expected code.
  static QString code(const HttpReply& r) { return r.object()[QStringLiteral("code")].toString(); }
  // Rows every other row may name: "<prefix>-w" (and -w2) warehouses, -p product, -c person, -s sale, -b purchase,
  // -t transfer.
  void seedReferencedRows(const LocalBackendFixture::Account& who, const QString& prefix) {
    const QJsonValue user = who.id;
    // Order matters: the transfer names both warehouses, so they are inserted first. The product's
    // stock of 10 is used again in the arithmetic of anotherStoreCannotTakeAWarehousePair.
    const QList<std::pair<QString, QJsonObject>> rows{
        {QStringLiteral("warehouses"), {{"id", prefix + "-w"}, {"user_id", user}}},
        {QStringLiteral("warehouses"), {{"id", prefix + "-w2"}, {"user_id", user}}},
        {QStringLiteral("products"), {{"id", prefix + "-p"}, {"user_id", user}, {"stock", 10}}},
        {QStringLiteral("persons"), {{"id", prefix + "-c"}, {"user_id", user}}},
        {QStringLiteral("sales"), {{"id", prefix + "-s"}, {"user_id", user}}},
        {QStringLiteral("purchases"), {{"id", prefix + "-b"}, {"user_id", user}}},
        {QStringLiteral("stock_transfers"),
         {{"id", prefix + "-t"},
          {"user_id", user},
          {"from_warehouse_id", prefix + "-w"},
          {"to_warehouse_id", prefix + "-w2"}}}};
    // The rows go in through the account's own token, so the seeding itself also shows that an
    // owner can write to each of these tables.
    for (const auto& [table, row] : rows) QCOMPARE(insert(who, table, row).status, 201);
  }

 private slots:
  // Qt runs this before every other slot and skips them all if it fails. The steps depend on each
  // other: the staff account needs its owner, and signing in needs the account.
  void initTestCase() {
    QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
    m_ownerA = m_backend.signUp(QStringLiteral("a@store.example"));
    m_ownerB = m_backend.signUp(QStringLiteral("b@store.example"));
    makeProfile(m_ownerA, QStringLiteral("201012345678"));
    makeProfile(m_ownerB, QStringLiteral("966512345678"));
    // The mixed-case email and the lower-case prefix "ab" are deliberate. The sign-in below uses
    // the email in lower case, and staffWorkInTheirOwnersStore expects the stored forms to be the
    // lower-case email and "AB".
    const HttpReply created = call(m_ownerA, QStringLiteral("create_staff_user"),
                                   QJsonObject{{QStringLiteral("staff_email"), QStringLiteral("Clerk@Store.example")},
                                               {QStringLiteral("staff_password"), QStringLiteral("clerk-pass")},
                                               {QStringLiteral("staff_permissions"),
                                                QJsonObject{{QStringLiteral("sales"), true},
                                                            {QStringLiteral("invoice_prefix"), QStringLiteral("ab")}}},
                                               {QStringLiteral("staff_owner_id"), m_ownerA.id},
                                               {QStringLiteral("staff_full_name"), QStringLiteral("Clerk")}});
    QCOMPARE(created.status, 200);
    m_staffA = m_backend.signIn(QStringLiteral("clerk@store.example"), QStringLiteral("clerk-pass"));
    QVERIFY(!m_staffA.accessToken.isEmpty());
    // The procedure answers with a bare JSON string. Wrapping the body in brackets turns it into a
    // one-element array, which QJsonDocument can parse as a document, and the first element is the
    // new account's id.
    QCOMPARE(m_staffA.id, QJsonDocument::fromJson("[" + created.body + "]").array().first().toString());
    // The two sets differ only in their prefix. rowsNameOnlyTheirOwnStoresRows depends on that
    // when it turns a reference to A's row into one to B's by swapping "ra-" for "rb-".
    seedReferencedRows(m_ownerA, QStringLiteral("ra"));
    seedReferencedRows(m_ownerB, QStringLiteral("rb"));
  }

  void storesNeverSeeEachOthersRows() {
    // This row stays for the rest of the run; staffWorkInTheirOwnersStore lists it again.
    QCOMPARE(insert(m_ownerA, QStringLiteral("products"),
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("pa")},
                                {QStringLiteral("user_id"), m_ownerA.id},
                                {QStringLiteral("name"), QStringLiteral("A's")}})
                 .status,
             201);
    // This row is the target that writesUnderAnotherStoreAreRefused later tries to overwrite as A.
    QCOMPARE(insert(m_ownerB, QStringLiteral("products"),
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("pb")}, {QStringLiteral("user_id"), m_ownerB.id}})
                 .status,
             201);
    // An unfiltered read returns only the caller's store.
    QCOMPARE(select(m_ownerA, QStringLiteral("products?select=id&order=id.asc")),
             (QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("pa")}},
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("ra-p")}}}));
    // Asking for the foreign row by id gives an empty list and no error, so B cannot tell a hidden
    // row from one that does not exist.
    QCOMPARE(select(m_ownerB, QStringLiteral("products?select=id&id=eq.pa")), QJsonArray());
    // Updates of another store's row find nothing; the store's rows are archived, never deleted, by anyone.
    QCOMPARE(m_backend
                 .rest("PATCH", QStringLiteral("products?id=eq.pa"),
                       doc(QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}), m_ownerB.accessToken,
                       {{"Prefer", "return=representation"}})
                 .array(),
             QJsonArray());
    // A delete that merely matched no visible row would succeed without touching anything. The 403
    // therefore shows that the delete itself is refused, not just that the row is hidden.
    QCOMPARE(m_backend.rest("DELETE", QStringLiteral("products?id=eq.pa"), {}, m_ownerB.accessToken).status, 403);
    // Read back as A, because B's empty replies alone would not prove that the name was left
    // unchanged.
    QCOMPARE(
        select(m_ownerA, QStringLiteral("products?select=name&id=eq.pa")).first()[QStringLiteral("name")].toString(),
        QStringLiteral("A's"));
  }

  // The prefer column picks the kind of write: "return=minimal" is a plain insert, while
  // "resolution=merge-duplicates" makes it an upsert that may update an existing row. Both paths
  // need their own refusal.
  void writesUnderAnotherStoreAreRefused_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prefer");
    QTest::newRow("insert under B's id") << "products"
                                         << "return=minimal";
    QTest::newRow("upsert over B's row") << "products"
                                         << "resolution=merge-duplicates";
    QTest::newRow("setting under B's id") << "system_settings"
                                          << "resolution=merge-duplicates";
  }

  void writesUnderAnotherStoreAreRefused() {
    QFETCH(QString, table);
    QFETCH(QString, prefer);
    // The settings row has a key where the product row has an id, so the two tables need different
    // bodies. Both carry B's user_id while the request is sent with A's token.
    const QJsonObject row =
        table == QLatin1String("products")
            ? QJsonObject{{QStringLiteral("id"), QStringLiteral("pb")}, {QStringLiteral("user_id"), m_ownerB.id}}
            : QJsonObject{{QStringLiteral("key"), QStringLiteral("k")},
                          {QStringLiteral("user_id"), m_ownerB.id},
                          {QStringLiteral("value"), QStringLiteral("v")}};
    const HttpReply r = m_backend.rest("POST", table, doc(row), m_ownerA.accessToken, {{"Prefer", prefer.toUtf8()}});
    QCOMPARE(r.status, 403);
    QCOMPARE(code(r), QStringLiteral("42501"));
    // Taking over B's row by sending its id under A's own store fails too (the row is not A's to update).
    if (prefer.startsWith(QLatin1String("resolution")) && table == QLatin1String("products")) {
      const HttpReply takeover = m_backend.rest(
          "POST", table,
          doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("pb")}, {QStringLiteral("user_id"), m_ownerA.id}}),
          m_ownerA.accessToken, {{"Prefer", prefer.toUtf8()}});
      QCOMPARE(code(takeover), QStringLiteral("42501"));
    }
  }

  // Each case is a row that B owns but that points at one thing of A's. Any other reference in it
  // is B's own, so a refusal can only come from the single foreign one.
  void rowsNameOnlyTheirOwnStoresRows_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("row");  // B's row; "ra-" ids are A's, each has a "rb-" twin of B's
    QTest::newRow("stock row on A's warehouse")
        << "warehouse_stocks" << QByteArray(R"({"warehouse_id":"ra-w","product_id":"rb-p"})");
    // Uses rb-w2 where the case above ends up on rb-w. Once the references are swapped to B's
    // rows, the two cases insert the pairs (rb-w, rb-p) and (rb-w2, rb-p); with the same warehouse
    // they would collide on the unique pair.
    QTest::newRow("stock row of A's product")
        << "warehouse_stocks" << QByteArray(R"({"warehouse_id":"rb-w2","product_id":"ra-p"})");
    QTest::newRow("sale line of A's sale") << "sale_items" << QByteArray(R"({"sale_id":"ra-s","product_id":"rb-p"})");
    QTest::newRow("sale line of A's product")
        << "sale_items" << QByteArray(R"({"sale_id":"rb-s","product_id":"ra-p"})");
    QTest::newRow("sale to A's customer") << "sales" << QByteArray(R"({"customer_id":"ra-c"})");
    QTest::newRow("sale from A's warehouse") << "sales" << QByteArray(R"({"warehouse_id":"ra-w"})");
    QTest::newRow("purchase line of A's purchase")
        << "purchase_items" << QByteArray(R"({"purchase_id":"ra-b","product_id":"rb-p"})");
    QTest::newRow("movement in A's warehouse")
        << "item_movements" << QByteArray(R"({"product_id":"rb-p","warehouse_id":"ra-w"})");
    // After the swap this becomes a transfer from rb-w to rb-w, which the test expects to be
    // accepted. A new rule against equal warehouses would need another row here.
    QTest::newRow("transfer into A's warehouse")
        << "stock_transfers" << QByteArray(R"({"from_warehouse_id":"rb-w","to_warehouse_id":"ra-w"})");
    QTest::newRow("transfer line of A's transfer")
        << "stock_transfer_items" << QByteArray(R"({"transfer_id":"ra-t","product_id":"rb-p"})");
    QTest::newRow("vault row of A's person") << "vault_transactions" << QByteArray(R"({"person_id":"ra-c"})");
    QTest::newRow("product of A's supplier") << "products" << QByteArray(R"({"supplier_id":"ra-c"})");
    // The quoted "A" is a placeholder that the test replaces with A's account id.
    QTest::newRow("expense made by A") << "expenses" << QByteArray(R"({"created_by":"A"})");
  }

  void rowsNameOnlyTheirOwnStoresRows() {
    QFETCH(QString, table);
    QFETCH(QByteArray, row);
    // The quotes are part of the search text, so only a value that is exactly "A" is replaced and
    // ids such as ra-w stay as they are. The fetched row itself is not altered.
    const QByteArray naming = QByteArray(row).replace("\"A\"", "\"" + m_ownerA.id.toUtf8() + '"');
    // Builds a distinct id from the case name: "sale to A's customer" becomes
    // "x-sale-to-As-customer". Dropping the apostrophe matters because the id is pasted into a
    // quoted SQL literal and into a URL filter below.
    const QString id =
        QStringLiteral("x-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove('\'');
    QJsonObject body = QJsonDocument::fromJson(naming).object();
    body[QStringLiteral("id")] = id;
    body[QStringLiteral("user_id")] = m_ownerB.id;
    const HttpReply refused = insert(m_ownerB, table, body);
    QCOMPARE(refused.status, 403);
    QCOMPARE(code(refused), QStringLiteral("42501"));
    // Counts in the database itself, so the result does not depend on which rows B's token is
    // allowed to see.
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from public.%1 where id = '%2'").arg(table, id)),
             QStringLiteral("0"));

    // The same row naming B's own rows is B's to write, and no change may then point it at A's.
    QJsonObject own = QJsonDocument::fromJson(
                          QByteArray(naming).replace("ra-", "rb-").replace(m_ownerA.id.toUtf8(), m_ownerB.id.toUtf8()))
                          .object();
    // Reuses the refused row's id on purpose: the 201 below also shows that the refused insert
    // left nothing behind under it.
    own[QStringLiteral("id")] = id;
    own[QStringLiteral("user_id")] = m_ownerB.id;
    QCOMPARE(insert(m_ownerB, table, own).status, 201);
    // Sends the original references without id or user_id, so the row stays B's and only what it
    // points at would change. This covers the update path, which an insert rule alone would not.
    const HttpReply moved =
        m_backend.request("PATCH", QStringLiteral("/rest/v1/%1?id=eq.%2").arg(table, id), naming, m_ownerB.accessToken);
    QCOMPARE(code(moved), QStringLiteral("42501"));
  }

  void anotherStoreCannotTakeAWarehousePair() {
    // Sends one stock change as the given account. The warehouse and product are free arguments,
    // so a caller can name a pair that is not its own.
    const auto delta = [this](const LocalBackendFixture::Account& who, const QString& operation,
                              const QString& warehouse, const QString& product, double change) {
      return call(who, QStringLiteral("apply_warehouse_stock_delta"),
                  QJsonObject{{QStringLiteral("p_operation_id"), operation},
                              {QStringLiteral("p_warehouse_id"), warehouse},
                              {QStringLiteral("p_product_id"), product},
                              {QStringLiteral("p_delta"), change}});
    };
    // Here both halves of the pair are A's. The next call uses B's own warehouse with A's product,
    // showing that one foreign half is enough for a refusal.
    QCOMPARE(code(delta(m_ownerB, QStringLiteral("b-1"), QStringLiteral("ra-w"), QStringLiteral("ra-p"), 5)),
             QStringLiteral("42501"));
    QCOMPARE(code(delta(m_ownerB, QStringLiteral("b-2"), QStringLiteral("rb-w"), QStringLiteral("ra-p"), 5)),
             QStringLiteral("42501"));
    // Tries the same pair by writing to the table directly, going around the procedure. The row
    // claims B as its owner, so the refusal must come from the references.
    const HttpReply upsert =
        m_backend.rest("POST", QStringLiteral("warehouse_stocks?on_conflict=warehouse_id,product_id"),
                       doc(QJsonObject{{QStringLiteral("user_id"), m_ownerB.id},
                                       {QStringLiteral("warehouse_id"), QStringLiteral("ra-w")},
                                       {QStringLiteral("product_id"), QStringLiteral("ra-p")},
                                       {QStringLiteral("stock"), 1}}),
                       m_ownerB.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
    QCOMPARE(code(upsert), QStringLiteral("42501"));
    // Has to run before A's own deltas, which create the pair. Zero rows means that none of B's
    // three attempts reserved it.
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from public.warehouse_stocks where product_id = 'ra-p'")),
             QStringLiteral("0"));

    // A's own deltas on the pair work as if B had never tried.
    QCOMPARE(delta(m_ownerA, QStringLiteral("a-1"), QStringLiteral("ra-w"), QStringLiteral("ra-p"), -4).body,
             QByteArray("true"));
    QCOMPARE(delta(m_ownerA, QStringLiteral("a-2"), QStringLiteral("ra-w"), QStringLiteral("ra-p"), 3).body,
             QByteArray("true"));
    // The expected 13 is the product's seeded stock of 10 plus the second delta of 3. The first
    // delta of -4 does not show in the total: adding both to 10 would give 9. Keep this in mind
    // when changing the seed or the deltas.
    QCOMPARE(select(m_ownerA, QStringLiteral("warehouse_stocks?select=stock,user_id&product_id=eq.ra-p")),
             (QJsonArray{QJsonObject{{QStringLiteral("stock"), 13}, {QStringLiteral("user_id"), m_ownerA.id}}}));
  }

  void staffWorkInTheirOwnersStore() {
    // The staff token sees the same two products as the owner. The row "pa" comes from
    // storesNeverSeeEachOthersRows, so that slot has to run first.
    QCOMPARE(select(m_staffA, QStringLiteral("products?select=id&order=id.asc")),
             (QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("pa")}},
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("ra-p")}}}));
    // The row belongs to the owner's store while created_by records the staff member.
    // staffAccountsBelongToTheirOwner reads this sale again after the account is deleted.
    QCOMPARE(insert(m_staffA, QStringLiteral("sales"),
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("sale-staff")},
                                {QStringLiteral("user_id"), m_ownerA.id},
                                {QStringLiteral("created_by"), m_staffA.id}})
                 .status,
             201);
    // Embeds the creator's profile in the sale. The foreign key name after the exclamation mark
    // tells the server which link between the two tables to follow, and "creator" is the name
    // given to the result.
    const QJsonArray sales =
        select(m_ownerA, QStringLiteral("sales?select=id,creator:profiles!sales_created_by_fkey(full_name,email)"
                                        "&id=eq.sale-staff"));
    QCOMPARE(sales.first()[QStringLiteral("creator")].toObject(),
             (QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Clerk")},
                          {QStringLiteral("email"), QStringLiteral("clerk@store.example")}}));
    // The staff member's own id is not a store.
    QCOMPARE(code(insert(
                 m_staffA, QStringLiteral("products"),
                 QJsonObject{{QStringLiteral("id"), QStringLiteral("ps")}, {QStringLiteral("user_id"), m_staffA.id}})),
             QStringLiteral("42501"));
    // Store members read each other's profiles; other stores' profiles stay hidden.
    QCOMPARE(select(m_staffA, QStringLiteral("profiles?select=id&order=email.asc")).size(), 2);
    QCOMPARE(select(m_ownerB, QStringLiteral("profiles?select=id")).size(), 1);
    const QJsonObject staffRow =
        select(m_ownerA, QStringLiteral("profiles?select=role,owner_id,invoice_prefix&id=eq.") + m_staffA.id)
            .first()
            .toObject();
    QCOMPARE(staffRow[QStringLiteral("role")].toString(), QStringLiteral("employee"));
    QCOMPARE(staffRow[QStringLiteral("owner_id")].toString(), m_ownerA.id);
    QCOMPARE(staffRow[QStringLiteral("invoice_prefix")].toString(), QStringLiteral("AB"));
  }

  // "who" sends the request and "target" is the profile being changed. The last case crosses them:
  // staff can read the owner's profile, yet may not rename the shop.
  void profilesCannotBeRaisedOrMoved_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("change");
    QTest::newRow("staff grants itself rights") << "staff"
                                                << "staff" << QByteArray(R"({"permissions":{"settings":true}})");
    QTest::newRow("staff sets its own invoice prefix") << "staff"
                                                       << "staff" << QByteArray(R"({"invoice_prefix":"ZZ"})");
    QTest::newRow("staff leaves its store") << "staff"
                                            << "staff" << QByteArray(R"({"owner_id":null})");
    QTest::newRow("owner promotes itself") << "owner"
                                           << "owner" << QByteArray(R"({"role":"admin"})");
    QTest::newRow("owner joins another store") << "owner"
                                               << "owner" << QByteArray(R"({"owner_id":"OTHER"})");
    QTest::newRow("staff renames the shop") << "staff"
                                            << "owner" << QByteArray(R"({"shop_name":"Mine"})");
  }

  void profilesCannotBeRaisedOrMoved() {
    QFETCH(QString, who);
    QFETCH(QString, target);
    QFETCH(QByteArray, change);
    const auto& caller = who == QLatin1String("staff") ? m_staffA : m_ownerA;
    const auto& row = target == QLatin1String("staff") ? m_staffA : m_ownerA;
    // B's account id is filled in only for the case that contains the placeholder; the other
    // changes pass through as written.
    change.replace("OTHER", m_ownerB.id.toUtf8());
    const HttpReply r =
        m_backend.request("PATCH", QStringLiteral("/rest/v1/profiles?id=eq.") + row.id, change, caller.accessToken);
    // In each case the caller can see the profile, so the update does find its row. It has to fail
    // with an error, unlike an update of a hidden row, which returns an empty list.
    QCOMPARE(r.status, 403);
    QCOMPARE(code(r), QStringLiteral("42501"));
  }

  // Staff stamp their store's presence; the reset stamp is the reset procedure's alone (tst_rights_table).
  void staffMayStampTheOwnersPresence() {
    // Asking for the changed rows back is what gives the check its worth: an update that matched
    // nothing would also answer 200, but with an empty array. The size of 1 proves that the
    // owner's row was reached.
    const HttpReply r =
        m_backend.rest("PATCH", QStringLiteral("profiles?id=eq.") + m_ownerA.id,
                       doc(QJsonObject{{QStringLiteral("last_active_at"), QStringLiteral("2026-01-01T00:00:00Z")}}),
                       m_staffA.accessToken, {{"Prefer", "return=representation"}});
    QCOMPARE(r.status, 200);
    QCOMPARE(r.array().size(), 1);
  }

  // Runs the refused attempts first, while the account still has its original password, then lets
  // the real owner change and delete it. The later steps depend on that order.
  void staffAccountsBelongToTheirOwner() {
    const QJsonObject update{{QStringLiteral("staff_id"), m_staffA.id},
                             {QStringLiteral("staff_full_name"), QStringLiteral("Taken")},
                             {QStringLiteral("staff_permissions"), QJsonObject()},
                             {QStringLiteral("staff_password"), QJsonValue::Null}};
    // The same update is sent by another owner and by the staff member itself. Being the subject
    // of the account gives no right to edit it through this procedure.
    QCOMPARE(code(call(m_ownerB, QStringLiteral("update_staff_user"), update)), QStringLiteral("42501"));
    QCOMPARE(code(call(m_staffA, QStringLiteral("update_staff_user"), update)), QStringLiteral("42501"));
    // B passes A's id as the owner, which is the correct value. It is refused all the same, so the
    // procedure does not take the caller's word for who owns the account.
    QCOMPARE(code(call(m_ownerB, QStringLiteral("delete_staff_user"),
                       QJsonObject{{QStringLiteral("staff_id"), m_staffA.id},
                                   {QStringLiteral("staff_owner_id"), m_ownerA.id}})),
             QStringLiteral("42501"));
    QCOMPARE(code(call(m_staffA, QStringLiteral("create_staff_user"),
                       QJsonObject{{QStringLiteral("staff_email"), QStringLiteral("x@store.example")},
                                   {QStringLiteral("staff_password"), QStringLiteral("123456")},
                                   {QStringLiteral("staff_permissions"), QJsonObject()},
                                   {QStringLiteral("staff_owner_id"), m_ownerA.id},
                                   {QStringLiteral("staff_full_name"), QStringLiteral("X")}})),
             QStringLiteral("42501"));
    // The email belongs to owner B, so this shows that an address is unique across all stores and
    // not just within one.
    const HttpReply duplicate = call(m_ownerA, QStringLiteral("create_staff_user"),
                                     QJsonObject{{QStringLiteral("staff_email"), QStringLiteral("b@store.example")},
                                                 {QStringLiteral("staff_password"), QStringLiteral("123456")},
                                                 {QStringLiteral("staff_permissions"), QJsonObject()},
                                                 {QStringLiteral("staff_owner_id"), m_ownerA.id},
                                                 {QStringLiteral("staff_full_name"), QStringLiteral("B")}});
    QCOMPARE(duplicate.status, 409);
    QVERIFY(duplicate.object()[QStringLiteral("message")].toString().contains(QStringLiteral("Email exists")));
    // A password hash reads 72 bytes; a longer password is refused instead of cut.
    const HttpReply tooLong = call(m_ownerA, QStringLiteral("create_staff_user"),
                                   QJsonObject{{QStringLiteral("staff_email"), QStringLiteral("long@store.example")},
                                               {QStringLiteral("staff_password"), QString(73, QLatin1Char('p'))},
                                               {QStringLiteral("staff_permissions"), QJsonObject()},
                                               {QStringLiteral("staff_owner_id"), m_ownerA.id},
                                               {QStringLiteral("staff_full_name"), QStringLiteral("Long")}});
    // The 73 letters take one byte each, so the password is exactly one byte over the limit of 72.
    QCOMPARE(tooLong.status, 400);
    // A refused call must not leave a half-made account behind, so the accounts table is checked
    // as well as the status.
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from auth.users where email = 'long@store.example'")),
             QStringLiteral("0"));

    // The owner changes the password: the old one and the staff member's sessions stop working.
    QJsonObject ownUpdate = update;
    // Changes a copy, so update keeps its values.
    ownUpdate[QStringLiteral("staff_password")] = QStringLiteral("new-clerk-pass");
    ownUpdate[QStringLiteral("staff_full_name")] = QStringLiteral("Clerk Two");
    QCOMPARE(call(m_ownerA, QStringLiteral("update_staff_user"), ownUpdate).status, 204);
    QVERIFY(
        m_backend.signIn(QStringLiteral("clerk@store.example"), QStringLiteral("clerk-pass")).accessToken.isEmpty());
    // The refresh token dates from the sign-in in initTestCase, before the password change. If it
    // still worked, an old session could keep renewing itself. The full path is needed because
    // this endpoint is outside the REST tables.
    const HttpReply refresh = m_backend.request(
        "POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
        QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), m_staffA.refreshToken}}).toJson());
    QCOMPARE(refresh.status, 400);
    const auto again = m_backend.signIn(QStringLiteral("clerk@store.example"), QStringLiteral("new-clerk-pass"));
    QVERIFY(!again.accessToken.isEmpty());

    QCOMPARE(
        call(m_ownerA, QStringLiteral("delete_staff_user"),
             QJsonObject{{QStringLiteral("staff_id"), m_staffA.id}, {QStringLiteral("staff_owner_id"), m_ownerA.id}})
            .status,
        204);
    // Uses the new password, which worked a moment ago, so the failure can only come from the
    // deletion.
    QVERIFY(m_backend.signIn(QStringLiteral("clerk@store.example"), QStringLiteral("new-clerk-pass"))
                .accessToken.isEmpty());
    // The staff member's sales stay, without their creator.
    QCOMPARE(select(m_ownerA, QStringLiteral("sales?select=created_by&id=eq.sale-staff"))
                 .first()[QStringLiteral("created_by")],
             QJsonValue(QJsonValue::Null));
  }

  void anonymousCallersLearnOnlyWhatSignInNeeds() {
    // The empty token makes the request anonymous, and the reply is an error rather than an empty
    // list.
    const HttpReply profiles = m_backend.rest("GET", QStringLiteral("profiles?select=email"), {}, {});
    QCOMPARE(profiles.status, 401);
    QCOMPARE(code(profiles), QStringLiteral("42501"));
    QCOMPARE(m_backend.rest("GET", QStringLiteral("products"), {}, {}).status, 401);

    // Returns the raw JSON body, so a match is a string with its quotes and no match is the bare
    // word null.
    const auto emailFor = [this](const QString& phone) {
      return m_backend
          .rest("POST", QStringLiteral("rpc/email_for_phone"), doc(QJsonObject{{QStringLiteral("p_phone"), phone}}), {})
          .body;
    };
    // The stored number has no plus sign or spaces, so the match shows that punctuation is
    // ignored.
    QCOMPARE(emailFor(QStringLiteral("+20 101 234 5678")), QByteArray("\"a@store.example\""));
    QCOMPARE(emailFor(QStringLiteral("1012345678")), QByteArray("null"));  // not the stored number exactly
    // The leading digits of a stored number find nothing, so an account cannot be found by trying
    // ever longer prefixes.
    QCOMPARE(emailFor(QStringLiteral("2010")), QByteArray("null"));
    // Another account cannot take the number, so it cannot switch A's phone sign-in off.
    const HttpReply taken = m_backend.rest(
        "PATCH", QStringLiteral("profiles?id=eq.") + m_ownerB.id,
        doc(QJsonObject{{QStringLiteral("phone"), QStringLiteral("+20 10 1234 5678")}}), m_ownerB.accessToken);
    // The new number is spaced differently from A's stored one but has the same digits. The
    // conflict shows that uniqueness is judged on the digits, not on the text as typed.
    QCOMPARE(taken.status, 409);
    QCOMPARE(code(taken), QStringLiteral("23505"));
    QCOMPARE(emailFor(QStringLiteral("201012345678")), QByteArray("\"a@store.example\""));
    // A sends its own number again along with a shop name. The unique rule must not count a row as
    // a clash with itself, or saving a profile form would fail.
    QCOMPARE(m_backend
                 .rest("PATCH", QStringLiteral("profiles?id=eq.") + m_ownerA.id,
                       doc(QJsonObject{{QStringLiteral("phone"), QStringLiteral("201012345678")},
                                       {QStringLiteral("shop_name"), QStringLiteral("A")}}),
                       m_ownerA.accessToken)
                 .status,
             204);

    const auto exists = [this](const QString& email) {
      return m_backend
          .rest("POST", QStringLiteral("rpc/check_email_exists"),
                doc(QJsonObject{{QStringLiteral("email_to_check"), email}}), {})
          .body;
    };
    // Outer spaces and letter case are ignored, as the stored address is in lower case without
    // spaces.
    QCOMPARE(exists(QStringLiteral(" A@Store.example ")), QByteArray("true"));
    QCOMPARE(exists(QStringLiteral("nobody@store.example")), QByteArray("false"));
  }

  void signInLookupsAreRateLimited() {
    // Earlier slots have already made look-ups that count. The exact totals below hold only when
    // counting starts from zero.
    m_backend.sql(QStringLiteral("delete from private.lookup_counts"));
    // Packs the status and the error code into one number so that a single QCOMPARE checks both.
    // Success gives 200; status 429 with code PT429 gives 429 * 1000 + 1 = 429001, and with any
    // other code 429000.
    const auto lookUp = [this](const QString& function, const QString& argument, const QString& value,
                               const HeaderList& headers = {}) {
      const HttpReply r =
          m_backend.rest("POST", QStringLiteral("rpc/") + function, doc(QJsonObject{{argument, value}}), {}, headers);
      return r.status == 200 ? r.status : r.status * 1000 + (code(r) == QLatin1String("PT429"));
    };
    const auto emailFor = [&](const QString& phone, const HeaderList& headers = {}) {
      return lookUp(QStringLiteral("email_for_phone"), QStringLiteral("p_phone"), phone, headers);
    };
    const auto exists = [&](const QString& email) {
      return lookUp(QStringLiteral("check_email_exists"), QStringLiteral("email_to_check"), email);
    };
    const int refused = 429001;

    // One address is answered 20 times an hour, however it is written.
    for (int i = 0; i < 20; ++i)
      QCOMPARE(emailFor(i % 2 ? QStringLiteral("201012345678") : QStringLiteral("+20 101 234 5678")), 200);
    // The 21st look-up of the same number, in a third spelling. The refusal shows that all
    // spellings share one count.
    QCOMPARE(emailFor(QStringLiteral("20-10-1234-5678")), refused);
    // Twenty more answers after the phone look-ups were used up show that the email look-up keeps
    // its own count per address.
    for (int i = 0; i < 20; ++i) QCOMPARE(exists(QStringLiteral("a@store.example")), 200);
    QCOMPARE(exists(QStringLiteral(" A@Store.example")), refused);
    // A different address is still answered, so the limit just reached belongs to the address and
    // not yet to the caller.
    QCOMPARE(exists(QStringLiteral("b@store.example")), 200);

    // One caller walking through numbers is stopped after 100 look-ups in all, whatever address it claims to have.
    int answered = 41;  // the look-ups above, the refused ones not counted
    // The 41 comes from 20 phone, 20 email and 1 further email look-up. The loop adds 59 more,
    // padding 41 to 99 to five digits, so each number is new and the limit of 20 per number cannot
    // be what stops the caller.
    while (answered < 100)
      QCOMPARE(emailFor(QStringLiteral("2010000%1").arg(answered++, 5, 10, QLatin1Char('0'))), 200);
    QCOMPARE(emailFor(QStringLiteral("201099999999")), refused);
    // This number and the next have not been looked up before, so only the caller's total can
    // refuse them. Both headers claim another origin and must not open a fresh count.
    QCOMPARE(emailFor(QStringLiteral("201099999998"), {{"X-Forwarded-For", "203.0.113.7"}}), refused);
    QCOMPARE(emailFor(QStringLiteral("201099999997"), {{"CF-Connecting-IP", "203.0.113.8"}}), refused);
    // The operator's own calls are not limited, and an hour later the caller is answered again.
    QCOMPARE(m_backend
                 .rest("POST", QStringLiteral("rpc/email_for_phone"),
                       doc(QJsonObject{{QStringLiteral("p_phone"), QStringLiteral("201012345678")}}),
                       m_backend.serviceRoleKey())
                 .body,
             QByteArray("\"a@store.example\""));
    // Moves the stored windows back 61 minutes instead of waiting, just past the hour. The number
    // asked next had used up its 20 answers, so both limits must have lapsed.
    m_backend.sql(QStringLiteral("update private.lookup_counts set window_start = now() - interval '61 minutes'"));
    QCOMPARE(emailFor(QStringLiteral("201012345678")), 200);
  }

  void onlyTheOperatorPublishesReleases() {
    // The row carries A's own user_id, so its refusal is not about writing into another store.
    const QJsonObject release{
        {QStringLiteral("key"), QStringLiteral("app_latest_release")},
        {QStringLiteral("user_id"), m_ownerA.id},
        {QStringLiteral("value"),
         QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("version"), QStringLiteral("9.9.9")}}).toJson())}};
    QCOMPARE(code(m_backend.rest("POST", QStringLiteral("system_settings"), doc(release), m_ownerA.accessToken)),
             QStringLiteral("42501"));
    QCOMPARE(
        code(m_backend.rest("POST", QStringLiteral("app_releases"),
                            doc(QJsonObject{{QStringLiteral("version"), QStringLiteral("9")}}), m_ownerA.accessToken)),
        QStringLiteral("42501"));

    // Turns B's account into an admin for the rest of the run. Slots that need B as an ordinary
    // owner must come before this one.
    QVERIFY2(m_backend.makeAdmin(QStringLiteral("b@store.example")), qPrintable(m_backend.error()));
    const auto admin = m_backend.signIn(QStringLiteral("b@store.example"));
    QJsonObject adminRelease = release;
    // Only the owner of the row changes; key and value stay the same as in the refused attempt, so
    // the role makes the difference.
    adminRelease[QStringLiteral("user_id")] = admin.id;
    QCOMPARE(m_backend.rest("POST", QStringLiteral("system_settings"), doc(adminRelease), admin.accessToken).status,
             201);
    QCOMPARE(m_backend
                 .rest("POST", QStringLiteral("app_releases"),
                       doc(QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2.0")}}), admin.accessToken)
                 .status,
             201);
    // A can read this row although it is stored under the admin's id, an exception to the rule
    // that a store sees only its own rows.
    QCOMPARE(select(m_ownerA, QStringLiteral("system_settings?select=value&key=eq.app_latest_release")).size(), 1);
    // Read without a token, so a program can learn of releases before anyone signs in. The insert
    // did not set is_active, yet the filter is expected to find the row.
    QCOMPARE(
        m_backend.rest("GET", QStringLiteral("app_releases?select=version&is_active=eq.true"), {}, {}).array().size(),
        1);
    QCOMPARE(m_backend
                 .rest("POST", QStringLiteral("app_notifications"),
                       doc(QJsonObject{{QStringLiteral("title"), QStringLiteral("To A")},
                                       {QStringLiteral("target_user_id"), m_ownerA.id}}),
                       admin.accessToken)
                 .status,
             201);
    QCOMPARE(select(m_ownerA, QStringLiteral("app_notifications?select=title")).size(), 1);
    // A new account plays the outsider, because B is now the admin who sent the notification. It
    // should see nothing addressed to A.
    const auto other = m_backend.signUp(QStringLiteral("c@store.example"));
    QCOMPARE(select(other, QStringLiteral("app_notifications?select=title")).size(), 0);
  }

  void cleanupTestCase() { m_backend.stop(); }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StoreSecurityTest)
#include "tst_store_security.moc"
