/*
 * Runs the backend client's table queries, procedure calls and file uploads against a live local
 * backend and compares what comes back. One signed-in client and five product rows are set up once
 * and shared by the tests, which Qt Test runs in declaration order, so later tests see the rows
 * earlier ones leave behind. The read table therefore comes first, and the bulk rows are added
 * only after the tests that compare product ids. Each request is a builder chain whose task
 * awaitTask drives to a result or to a thrown BackendError.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QtTest>
#include <functional>

#include "await_task.h"
#include "backend_client_fixture.h"

using QueryStep = std::function<void(TableQuery&)>;
// Qt Test stores data cells by meta type, so the function type is declared before addColumn and
// QFETCH name it.
Q_DECLARE_METATYPE(QueryStep)

namespace {

// Every character the REST grammar or the address gives a meaning to, and Arabic text.
const QString kAwkward = QStringLiteral(R"(شاي "أحمر", (كبير). 100% & 'نعناع' \ + ok)");

// Keeps the order of the rows, so comparing two lists checks sorting as well as membership. A row
// without a text id adds an empty string instead of being skipped.
QStringList idsOf(const QJsonArray& rows) {
  QStringList ids;
  for (const QJsonValue& row : rows) ids << row.toObject().value(QStringLiteral("id")).toString();
  return ids;
}

// The barcode is a QJsonValue so that a row can pass an explicit null; the key is present either
// way, and all rows of the bulk insert name the same columns.
QJsonObject product(const QString& id, const QString& name, double price, const QJsonValue& barcode) {
  return {{"id", id}, {"name", name}, {"price", price}, {"barcode", barcode}};
}

}  // namespace

// The request forms of the backend client against the real local backend: each builder form reads or writes the
// rows it should, values of any text survive the trip, reads page through large tables, and refusals carry the
// server's code, message, details and hint.
class RestRequestsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests. If the backend does not start, the failed check returns at once
  // and Qt Test skips the test functions, so none of them meets an empty m_owner.
  void initTestCase() {
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.backend.error()));
    // Deletions are the client's to test; the schema lets nobody delete the store's rows, so this cluster lets the
    // owner delete them.
    m_fixture.backend.sql(QStringLiteral("grant delete on public.warehouses, public.products to authenticated"));
    m_owner = m_fixture.ownerClient(QStringLiteral("rest-owner@shop.example"));
    // Prices rise by ten so that the limits tell apart: above 30 gives p4 and p5, from 30 on adds
    // p3. "Tea" and "tea bags" differ in case for like and ilike, and p1 and p4 have no barcode
    // for the null tests.
    const QJsonArray rows{product("p1", kAwkward, 10, QJsonValue::Null), product("p2", "Tea", 20, "111"),
                          product("p3", "tea bags", 30, "222"), product("p4", "Coffee", 40, QJsonValue::Null),
                          product("p5", "a,b", 50, "333")};
    awaitTask(m_owner->from("products").insert(rows).execute());
  }

  // Pairs a query step with the ids it must return, in order. A database promises no order by
  // itself, so a row that expects several ids also asks for one.
  void readForms_data() {
    QTest::addColumn<QueryStep>("step");
    QTest::addColumn<QStringList>("ids");
    // The typed parameters turn each lambda into a QueryStep before it is streamed; a bare closure
    // would not match the type of the "step" column.
    const auto row = [](const char* name, QueryStep step, QStringList ids) { QTest::newRow(name) << step << ids; };
    row("eq awkward text", [](TableQuery& q) { q.eq("name", kAwkward); }, {"p1"});
    row("eq comma", [](TableQuery& q) { q.eq("name", "a,b"); }, {"p5"});
    row("neq", [](TableQuery& q) { q.filter(RestFilter::neq("name", kAwkward)).order("id"); },
        {"p2", "p3", "p4", "p5"});
    row("gt", [](TableQuery& q) { q.filter(RestFilter::gt("price", 30)).order("id"); }, {"p4", "p5"});
    row("gte", [](TableQuery& q) { q.filter(RestFilter::gte("price", 30)).order("id"); }, {"p3", "p4", "p5"});
    row("lt", [](TableQuery& q) { q.filter(RestFilter::lt("price", 20)); }, {"p1"});
    row("lte", [](TableQuery& q) { q.filter(RestFilter::lte("price", 20)).order("id"); }, {"p1", "p2"});
    // Null needs its own operator, because in SQL an equality test against null is never true.
    row("is null", [](TableQuery& q) { q.filter(RestFilter::is("barcode", QJsonValue::Null)).order("id"); },
        {"p1", "p4"});
    row("not is null",
        [](TableQuery& q) { q.filter(RestFilter::is("barcode", QJsonValue::Null).negated()).order("id"); },
        {"p2", "p3", "p5"});
    // Two filter calls must both hold: the price limit narrows the undeleted rows to p5. The test
    // never sets is_deleted, so the false comes from the database side.
    row("is false",
        [](TableQuery& q) { q.filter(RestFilter::is("is_deleted", false)).filter(RestFilter::gt("price", 40)); },
        {"p5"});
    row("in with awkward text",
        [](TableQuery& q) {
          // The comma in "a,b" must not split the list, or the query would look for "a" and "b"
          // and miss p5. "nothing" matches no row, which is no error.
          q.in("name", {kAwkward, "a,b", "nothing"}).order("id");
        },
        {"p1", "p5"});
    row("ilike", [](TableQuery& q) { q.filter(RestFilter::ilike("name", "*tea*")).order("id"); }, {"p2", "p3"});
    row("like is case-sensitive", [](TableQuery& q) { q.filter(RestFilter::like("name", "tea*")); }, {"p3"});
    // The percent and the ampersand have to arrive as text; a bare ampersand in the address would
    // end the parameter.
    row("like with a real percent", [](TableQuery& q) { q.filter(RestFilter::like("name", "*100% &*")); }, {"p1"});
    row("or with awkward text",
        [](TableQuery& q) {
          // Inside an or-list, commas separate conditions and parentheses group them, so the value
          // needs quoting here too. p1 matches by name, p5 because 50 is above 45.
          q.anyOf({RestFilter::eq("name", kAwkward), RestFilter::gt("price", 45)}).order("id");
        },
        {"p1", "p5"});
    row("or with a nested and",
        [](TableQuery& q) {
          // The inner group first takes "Tea" at 20 and "tea bags" at 30, then keeps what costs
          // more than 25, leaving p3; "Coffee" adds p4.
          q.anyOf({RestFilter::eq("name", "Coffee"),
                   RestFilter::allOf({RestFilter::ilike("name", "*tea*"), RestFilter::gt("price", 25)})})
              .order("id");
        },
        {"p3", "p4"});
    row("or holding in",
        [](TableQuery& q) {
          q.anyOf({RestFilter::in("name", {kAwkward, "Tea"})}).order("id");
        },
        {"p1", "p2"});
    row("order descending", [](TableQuery& q) { q.order("price", SortOrder::Descending); },
        {"p5", "p4", "p3", "p2", "p1"});
    // p1 and p4 tie on a null barcode, so the second order call settles them by id.
    row("order nulls first then by id",
        [](TableQuery& q) { q.order("barcode", SortOrder::Ascending, NullsOrder::First).order("id"); },
        {"p1", "p4", "p2", "p3", "p5"});
    // PostgreSQL puts nulls first when descending, so this passes only if the nulls option really
    // reaches the server.
    row("order nulls last",
        [](TableQuery& q) { q.order("barcode", SortOrder::Descending, NullsOrder::Last).order("id"); },
        {"p5", "p3", "p2", "p1", "p4"});
    row("limit and offset", [](TableQuery& q) { q.order("id").limit(2).offset(1); }, {"p2", "p3"});
  }

  // Runs once per data row. The step changes the query through the reference, so it must come
  // before execute.
  void readForms() {
    QFETCH(QueryStep, step);
    QFETCH(QStringList, ids);
    TableQuery query = m_owner->from("products").select();
    step(query);
    QCOMPARE(idsOf(awaitTask(query.execute())), ids);
  }

  // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order the
  // select names.
  void selectedColumnsOnly() {
    const QJsonObject row = awaitTask(m_owner->from("products").select("id,name").eq("id", "p1").single());
    QCOMPARE(row.keys(), (QStringList{"id", "name"}));
    QCOMPARE(row.value("name").toString(), kAwkward);
  }

  // The two calls differ only for zero rows: single throws, maybeSingle gives an empty result.
  // Several rows are refused by both, shown here with the two names that contain "tea".
  void singleAndMaybeSingle() {
    QCOMPARE(awaitTask(m_owner->from("products").select().eq("id", "p2").single()).value("name").toString(), "Tea");
    QCOMPARE(awaitTask(m_owner->from("products").select().eq("id", "p2").maybeSingle())->value("name"), "Tea");
    QVERIFY(!awaitTask(m_owner->from("products").select().eq("id", "none").maybeSingle()));
    // The unary plus turns each captureless lambda into a plain function pointer, giving both the
    // one type that auto* needs; the client is passed in because nothing can be captured.
    for (auto* call :
         {+[](BackendClient* c) { awaitTask(c->from("products").select().eq("id", "none").single()); },
          +[](BackendClient* c) {
            awaitTask(c->from("products").select().filter(RestFilter::ilike("name", "*tea*")).maybeSingle());
          }}) {
      try {
        call(m_owner.get());
        QFAIL("zero or several rows were taken for one");
      } catch (const BackendError& error) {
        QCOMPARE(error.code(), QStringLiteral("PGRST116"));
        QCOMPARE(error.status(), 406);
      }
    }
  }

  // The steps build on each other: w1 and w2 are inserted, w2 is renamed, w1 gets a stock row, and
  // both are deleted at the end. Moving one step breaks the later checks.
  void writeForms() {
    // One row back from an insert, and a bulk insert whose rows name different columns.
    const QJsonObject inserted =
        awaitTask(m_owner->from("categories").insert(QJsonObject{{"name", kAwkward}}).select().single());
    QCOMPARE(inserted.value("name").toString(), kAwkward);
    // The test sends no user_id, yet the stored row must belong to the signed-in account.
    QCOMPARE(inserted.value("user_id").toString(), m_owner->auth()->currentUser()->id);
    const QJsonArray bulk{QJsonObject{{"id", "w1"}, {"name", "Main"}, {"is_default", true}},
                          QJsonObject{{"id", "w2"}, {"name", "Back"}, {"code", "B"}, {"is_default", false}}};
    QVERIFY(awaitTask(m_owner->from("warehouses").insert(bulk).execute()).isEmpty());  // no select: nothing back
    QCOMPARE(awaitTask(m_owner->from("warehouses").select().eq("code", "B").single()).value("id"), "w2");

    // Upsert by the primary key, then by named conflict columns.
    awaitTask(m_owner->from("warehouses").upsert(QJsonObject{{"id", "w2"}, {"name", "Back room"}}).execute());
    QCOMPARE(awaitTask(m_owner->from("warehouses").select().eq("id", "w2").single()).value("name"), "Back room");
    const QJsonObject stock{{"warehouse_id", "w1"}, {"product_id", "p2"}, {"stock", 4}};
    awaitTask(m_owner->from("warehouse_stocks").upsert(stock, "warehouse_id, product_id").execute());
    QJsonObject more = stock;
    more["stock"] = 9;
    // The same warehouse and product pair meets the existing row and moves its stock from 4 to 9
    // instead of adding a second one. The column list also has to work with and without a space
    // after the comma.
    const QJsonArray upserted =
        awaitTask(m_owner->from("warehouse_stocks").upsert(more, "warehouse_id,product_id").select().execute());
    QCOMPARE(upserted.size(), 1);
    QCOMPARE(awaitTask(m_owner->from("warehouse_stocks").select().eq("product_id", "p2").execute()).size(), 1);
    QCOMPARE(upserted.first().toObject().value("stock").toDouble(), 9.0);
    // With Ignore the existing row wins: 12 is offered and 9 stays.
    more["stock"] = 12;
    awaitTask(m_owner->from("warehouse_stocks").upsert(more, "warehouse_id,product_id", OnDuplicate::Ignore).execute());
    QCOMPARE(awaitTask(m_owner->from("warehouse_stocks").select().eq("product_id", "p2").single()).value("stock"), 9.0);

    // Update and delete by filters, with and without the rows back.
    const QJsonArray updated = awaitTask(
        m_owner->from("warehouses").update({{"is_default", false}}).eq("is_default", true).select("id").execute());
    // The rows returned are those the filter matched before the write; w1 no longer has is_default
    // true when it comes back.
    QCOMPARE(idsOf(updated), QStringList{"w1"});
    awaitTask(m_owner->from("warehouses").remove().in("id", {"w1", "w2"}).execute());
    QVERIFY(awaitTask(m_owner->from("warehouses").select().execute()).isEmpty());
  }

  // Sends the same operation id twice. The second call answers false and changes nothing, so the
  // stock ends at -3 and not at -6.
  void procedureCall() {
    const QJsonObject args{{"p_operation_id", "op-1"}, {"p_product_id", "p4"}, {"p_delta", -3}};
    QCOMPARE(awaitTask(m_owner->rpc("apply_product_stock_delta", args)), QJsonValue(true));
    QCOMPARE(awaitTask(m_owner->rpc("apply_product_stock_delta", args)), QJsonValue(false));  // applied once
    QCOMPARE(awaitTask(m_owner->from("products").select("stock").eq("id", "p4").single()).value("stock"), -3.0);
  }

  void refusalsCarryTheServersFields() {
    try {
      awaitTask(m_owner->from("products").insert(QJsonObject{{"id", "p1"}, {"name", "again"}}).execute());
      QFAIL("a duplicate id was accepted");
    } catch (const BackendError& error) {
      QCOMPARE(error.status(), 409);
      QCOMPARE(error.code(), QStringLiteral("23505"));
      QVERIFY2(error.message().contains("duplicate key"), qPrintable(error.message()));
    }
    try {
      // The name is the real procedure's with an "s" added, so the server finds no match and says
      // in the details what it searched for.
      awaitTask(m_owner->rpc("apply_product_stock_deltas", {{"p_delta", 1}}));
      QFAIL("a missing procedure answered");
    } catch (const BackendError& error) {
      QCOMPARE(error.status(), 404);
      QCOMPARE(error.code(), QStringLiteral("PGRST202"));
      QVERIFY2(error.details().startsWith("Searched for the function public.apply_product_stock_deltas"),
               qPrintable(error.details()));
    }
  }

  void pagesThroughLargeTables() {
    QJsonArray rows;
    // Padding to four digits makes text order equal number order: without it "bulk-10" would sort
    // before "bulk-2".
    for (int i = 0; i < 2500; ++i)
      rows.append(QJsonObject{{"id", QStringLiteral("bulk-%1").arg(i, 4, 10, QChar('0'))}});
    awaitTask(m_owner->from("products").insert(rows).execute());

    int requests = 0;
    // Connected after the insert, so the count starts with the first read; the path test leaves
    // out requests to other endpoints.
    connect(m_owner->transport()->network(), &QNetworkAccessManager::finished, this, [&](QNetworkReply* reply) {
      if (reply->url().path() == QLatin1String("/rest/v1/products")) ++requests;
    });
    // Each page is a request of its own, so a fixed order is what keeps rows from being repeated
    // or missed between pages.
    const auto bulkRows = [this] {
      return awaitTask(
          m_owner->from("products").select("id").filter(RestFilter::like("id", "bulk-*")).order("id").allPages());
    };
    QJsonArray all = bulkRows();
    // Pages of 1000, 1000 and 500 rows; the short third page ends the read.
    QCOMPARE(requests, 3);
    QCOMPARE(all.size(), 2500);
    QCOMPARE(idsOf(all).first(), QStringLiteral("bulk-0000"));
    QCOMPARE(idsOf(all).last(), QStringLiteral("bulk-2499"));

    // "p1" also sorts after "bulk-1000", so the like filter is what protects the other products.
    // Rows 0000 to 0999 remain.
    awaitTask(m_owner->from("products")
                  .remove()
                  .filter(RestFilter::gte("id", "bulk-1000"))
                  .filter(RestFilter::like("id", "bulk-*"))
                  .execute());
    // The delete went to the same path and was counted, so the count starts again.
    requests = 0;
    all = bulkRows();
    QCOMPARE(all.size(), 1000);
    QCOMPARE(requests, 2);  // the second page comes back empty
  }

  void storageObjects() {
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    const QString name = QStringLiteral("logo_%1_1.png").arg(m_owner->auth()->currentUser()->id);
    const QString key = awaitTask(m_owner->storage()->upload("logos", name, png, "image/png", 31536000, true));
    QCOMPARE(key, QStringLiteral("logos/") + name);
    awaitTask(m_owner->storage()->upload("logos", name, png, "image/png", 31536000, true));  // replaced
    // The public address is absolute while request takes a path, so the base address is cut off
    // the front.
    const HttpReply served = m_fixture.backend.request(
        "GET", m_owner->storage()->publicUrl("logos", name).mid(m_fixture.backend.url().size()));
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, png);
    QCOMPARE(served.header("cache-control"), QByteArray("max-age=31536000"));
  }

 private:
  // Declared before the client, so it is destroyed after it and the backend outlives its user.
  BackendClientFixture m_fixture;
  std::unique_ptr<BackendClient> m_owner;
};

QTEST_GUILESS_MAIN(RestRequestsTest)
#include "tst_rest_requests.moc"
