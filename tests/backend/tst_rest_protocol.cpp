/*
 * Starts one local backend, signs up one owner and checks the REST protocol against it: filters,
 * paging, embeds, bulk writes, upserts, procedures, errors and tokens. Qt Test runs the slots in
 * the order they are declared, and they share one database, so rows written by an early test are
 * still there for later ones. initTestCase() seeds the products f1 to f5 and must succeed before
 * any test runs. A function ending in _data fills the table for the test of the same name, which
 * runs once per row. Where a reply alone proves too little, a test reads the database with SQL.
 */
#include <QDateTime>
#include <QTest>

#include "local_backend_fixture.h"

// The REST interface as the application's client uses it: every request form, its status and body.
class RestProtocolTest : public QObject {
  Q_OBJECT

 private:
  // One database for the whole run. Nothing resets it between tests, so a new row needs an id that
  // its table has not seen, unless the test means to meet an existing row.
  LocalBackendFixture m_backend;
  // Filled in initTestCase() and only read afterwards. Its token goes with each get() and post(),
  // and its id goes into the user_id of the rows that the tests write.
  LocalBackendFixture::Account m_owner;

  // The two overloads let the same call wrap a single row, sent as an object, or a bulk write,
  // sent as an array.
  QJsonDocument doc(const QJsonObject& o) { return QJsonDocument(o); }
  QJsonDocument doc(const QJsonArray& a) { return QJsonDocument(a); }
  // The path starts at the table name, without a leading slash, and its query is already
  // percent-encoded by the caller. Tests that need another token or extra headers on a GET call
  // m_backend.rest() themselves.
  HttpReply get(const QString& path) { return m_backend.rest("GET", path, {}, m_owner.accessToken); }
  HttpReply post(const QString& path, const QJsonDocument& body, const HeaderList& headers = {}) {
    return m_backend.rest("POST", path, body, m_owner.accessToken, headers);
  }
  // Keeps the order of the rows, so comparing the result with an expected list checks the sorting
  // too. A row without an id adds an empty string instead of being skipped, which also breaks the
  // comparison.
  QStringList ids(const HttpReply& reply) {
    QStringList out;
    for (const QJsonValue& v : reply.array()) out << v[QStringLiteral("id")].toString();
    return out;
  }
  // The barcode is a QJsonValue so that a caller can send JSON null as well as text. Columns not
  // named here, such as is_deleted, are left to the server.
  QJsonObject product(const QString& id, const QString& name, double price, const QJsonValue& barcode) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("price"), price},
                       {QStringLiteral("barcode"), barcode},
                       {QStringLiteral("user_id"), m_owner.id}};
  }

 private slots:
  void initTestCase() {
    // The order of the steps matters: the server has to run before sql() and signUp() can work,
    // and the account has to exist before a row can carry its id.
    QVERIFY2(m_backend.start(), qPrintable(m_backend.error()));
    // Deletions are the protocol's to test; the schema lets nobody delete the store's rows, so this cluster lets
    // the owner delete persons.
    m_backend.sql(QStringLiteral("grant delete on public.persons to authenticated"));
    m_owner = m_backend.signUp(QStringLiteral("owner@rest.example"));
    QVERIFY(!m_owner.accessToken.isEmpty());
    // The application makes its profile row on its first sign-in.
    QCOMPARE(post(QStringLiteral("profiles?on_conflict=id"),
                  doc(QJsonObject{{QStringLiteral("id"), m_owner.id},
                                  {QStringLiteral("email"), m_owner.email},
                                  {QStringLiteral("role"), QStringLiteral("user")}}),
                  {{"Prefer", "resolution=merge-duplicates"}})
                 .status,
             201);
    // The filter table depends on these values. Prices rise by 10 from f1 to f5, only f1 and f3
    // have a barcode, f1 and f2 contain a lower-case "tea", and f3 and f5 hold characters that the
    // filter syntax uses itself. Changing one of them changes the expected lists.
    const HttpReply seeded = post(
        QStringLiteral("products"),
        doc(QJsonArray{product(QStringLiteral("f1"), QStringLiteral("Green tea"), 10, QStringLiteral("111")),
                       product(QStringLiteral("f2"), QStringLiteral("Black tea"), 20, QJsonValue::Null),
                       product(QStringLiteral("f3"), QStringLiteral("Coffee, ground"), 30, QStringLiteral("333")),
                       product(QStringLiteral("f4"), QStringLiteral("Sugar"), 40, QJsonValue::Null),
                       product(QStringLiteral("f5"), QStringLiteral("Mint, \"fresh\" (1)"), 50, QJsonValue::Null)}));
    QCOMPARE(seeded.status, 201);
    // No return preference was sent, so a successful insert answers with its status and no rows.
    QVERIFY(seeded.body.isEmpty());
  }

  void filters_data() {
    // The expected ids stand in the order that the query asks for, because filters() compares
    // lists and not sets.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    // The id list keeps f5 out, so its price of 50 and its null barcode need no place in the
    // expected lists. Sorting by id fixes the order, and the trailing & lets each row append its
    // own condition.
    const QString base = QStringLiteral("products?select=id&id=in.(f1,f2,f3,f4)&order=id.asc&");
    QTest::newRow("eq") << base + "price=eq.20" << QStringList{"f2"};
    QTest::newRow("neq") << base + "price=neq.20" << QStringList{"f1", "f3", "f4"};
    // Two conditions on the same column are joined with AND: above 10 and at most 30 leaves the
    // prices 20 and 30, which are f2 and f3.
    QTest::newRow("gt and lte on one column") << base + "price=gt.10&price=lte.30" << QStringList{"f2", "f3"};
    QTest::newRow("gte") << base + "price=gte.30" << QStringList{"f3", "f4"};
    QTest::newRow("lt") << base + "price=lt.20" << QStringList{"f1"};
    QTest::newRow("is null") << base + "barcode=is.null" << QStringList{"f2", "f4"};
    QTest::newRow("not is null") << base + "barcode=not.is.null" << QStringList{"f1", "f3"};
    // The seed sends no is_deleted, so this also shows that the column starts as false and not as
    // null. patchAndDelete() later sets the flag on f2, so this row holds only while the filters
    // run before it.
    QTest::newRow("is false") << base + "is_deleted=is.false" << QStringList{"f1", "f2", "f3", "f4"};
    // Decoded, the list reads ("Coffee, ground",Sugar). The quotes keep the comma from splitting
    // the first name into two values.
    QTest::newRow("in with a quoted comma")
        << QStringLiteral("products?select=id&order=id.asc&name=in.(%22Coffee%2C%20ground%22,Sugar)")
        << QStringList{"f3", "f4"};
    // The star takes the place of SQL's % wildcard, which would itself need encoding in a URL.
    // ilike ignores case, so TEA finds "Green tea" and "Black tea".
    QTest::newRow("ilike with stars") << base + "name=ilike.*TEA*" << QStringList{"f1", "f2"};
    // Both stored names have a small t, so a pattern with a capital T finds nothing.
    QTest::newRow("like is case-sensitive") << base + "name=like.*Tea*" << QStringList{};
    // Inside a tree the column, operator and value are joined by dots instead of an equals sign.
    // The price 10 brings in f1 and the barcode 333 brings in f3.
    QTest::newRow("or tree") << base + "or=(price.eq.10,barcode.eq.333)" << QStringList{"f1", "f3"};
    // Only f4, at 40, is above 35. Of the rows without a barcode, f2 and f4, only f2 has "tea" in
    // its name, so the two branches together give f2 and f4.
    QTest::newRow("or with nested and") << base + "or=(price.gt.35,and(barcode.is.null,name.ilike.*tea*))"
                                        << QStringList{"f2", "f4"};
    QTest::newRow("not.eq") << base + "name=not.eq.Sugar" << QStringList{"f1", "f2", "f3"};
    // The expected list of this row is not used: filters() recognises the row by its query and
    // checks for an error instead.
    QTest::newRow("encoded plus is not a blank") << base + "price=gte.1%2B9" << QStringList{};
    // The barcodes sort as 333 (f3), then 111 (f1). f2 and f4 have none, so they go last, and the
    // second sort key puts f2 before f4.
    QTest::newRow("order desc nulls last")
        << QStringLiteral("products?select=id&id=in.(f1,f2,f3,f4)&order=barcode.desc.nullslast,id.asc")
        << QStringList{"f3", "f1", "f2", "f4"};
    // The mirror image: the two null barcodes come first, with f4 before f2 because the second key
    // now descends, followed by 111 and 333.
    QTest::newRow("order asc nulls first")
        << QStringLiteral("products?select=id&id=in.(f1,f2,f3,f4)&order=barcode.asc.nullsfirst,id.desc")
        << QStringList{"f4", "f2", "f1", "f3"};
    // The offset applies before the limit: f1 is skipped and the next two rows are returned.
    QTest::newRow("offset and limit") << base + "offset=1&limit=2" << QStringList{"f2", "f3"};
    // A limit of zero is a valid request: the status is still 200, with an empty array.
    QTest::newRow("limit 0") << base + "limit=0" << QStringList{};
    // Inside lists and trees, double quotes protect , ( ) and \" is a quote.
    QTest::newRow("in with quotes, comma and parentheses")
        << QStringLiteral("products?select=id&name=in.(%22Mint%2C%20%5C%22fresh%5C%22%20(1)%22,Sugar)&order=id.asc")
        << QStringList{"f4", "f5"};
    // The same quoting inside a tree: the name finds f5 and the price of 20 finds f2.
    QTest::newRow("or with a quoted value")
        << QStringLiteral(
               "products?select=id&or=(name.eq.%22Mint%2C%20%5C%22fresh%5C%22%20(1)%22,price.eq.20)&order=id.asc")
        << QStringList{"f2", "f5"};
    // With no list or tree around it, the value has no delimiter to protect. Comma, quotes and
    // parentheses are plain text here, so the name needs only the URL's own encoding and no
    // backslashes.
    QTest::newRow("top-level value runs to the end")
        << QStringLiteral("products?select=id&name=eq.Mint%2C%20%22fresh%22%20(1)") << QStringList{"f5"};
  }

  void filters() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const HttpReply r = get(query);
    // The test looks at the query as written, still percent-encoded. If that row's text changes
    // without this line, the row falls through to the checks for status 200 below.
    if (query.contains(QLatin1String("1%2B9"))) {
      // "1+9" is no number: the value reached PostgreSQL as text, not as "1 9" or a sum.
      QCOMPARE(r.status, 400);
      QCOMPARE(r.object()[QStringLiteral("code")].toString(), QStringLiteral("22P02"));
      return;
    }
    QCOMPARE(r.status, 200);
    QCOMPARE(ids(r), expected);
  }

  void pagesAreCutAtAThousandRows() {
    // 1005 rows are five more than one page holds, so the first page is cut and the second is
    // short. Padding the number to four digits (page-0007) makes the text order of the ids the
    // same as their numeric order, which the check for page-1004 relies on.
    QJsonArray rows;
    for (int i = 0; i < 1005; ++i)
      rows.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("page-%1").arg(i, 4, 10, QLatin1Char('0'))},
                              {QStringLiteral("notes"), QStringLiteral("n")},
                              {QStringLiteral("user_id"), m_owner.id}});
    QCOMPARE(post(QStringLiteral("item_movements"), doc(rows)).status, 201);
    // Paging by offset needs a fixed order. Without one, two requests could return the same row
    // twice or miss one.
    const QString query =
        QStringLiteral("item_movements?select=id&user_id=eq.%1&order=id.asc.nullslast").arg(m_owner.id);
    // A limit of 2000 is cut to 1000 without an error. The client learns what it got from the
    // range: rows 0 to 999, with a star for a total that nobody asked to have counted.
    const HttpReply first = get(query + QStringLiteral("&offset=0&limit=2000"));
    QCOMPARE(first.array().size(), 1000);
    QCOMPARE(first.header("content-range"), QByteArray("0-999/*"));
    // Both ends of the range are inclusive: 1000 to 1004 is five rows, the rest of the 1005.
    const HttpReply second = get(query + QStringLiteral("&offset=1000&limit=1000"));
    QCOMPARE(second.array().size(), 5);
    QCOMPARE(second.header("content-range"), QByteArray("1000-1004/*"));
    QCOMPARE(second.array().last()[QStringLiteral("id")].toString(), QStringLiteral("page-1004"));
    // Asking for an exact count replaces the star with the total. Ten rows out of 1005 are only a
    // part of the result, hence status 206 instead of 200.
    const HttpReply counted = m_backend.rest("GET", query + QStringLiteral("&limit=10"), {}, m_owner.accessToken,
                                             {{"Prefer", "count=exact"}});
    QCOMPARE(counted.status, 206);
    QCOMPARE(counted.header("content-range"), QByteArray("0-9/1005"));
    // The extra id condition is joined to the owner's filter and matches nothing. Without rows
    // there is no first or last position, so the range becomes a star as well.
    QCOMPARE(get(query + QStringLiteral("&id=eq.none")).header("content-range"), QByteArray("*/*"));
  }

  void singleObjectResponses() {
    // This media type asks for a bare object in place of an array, so it can only be met when
    // exactly one row results.
    const HeaderList single{{"Accept", "application/vnd.pgrst.object+json"}};
    const HttpReply one =
        m_backend.rest("GET", QStringLiteral("products?select=name&id=eq.f4"), {}, m_owner.accessToken, single);
    QCOMPARE(one.status, 200);
    QCOMPARE(one.object(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("Sugar")}}));
    // No row and several rows are refused with the same status. The count in the details tells
    // them apart: 0 here, and 2 for f1 and f2 below.
    const HttpReply none =
        m_backend.rest("GET", QStringLiteral("products?id=eq.missing"), {}, m_owner.accessToken, single);
    QCOMPARE(none.status, 406);
    QCOMPARE(none.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST116"));
    QCOMPARE(none.object()[QStringLiteral("details")].toString(), QStringLiteral("The result contains 0 rows"));
    const HttpReply many =
        m_backend.rest("GET", QStringLiteral("products?id=in.(f1,f2)"), {}, m_owner.accessToken, single);
    QCOMPARE(many.status, 406);
    QCOMPARE(many.object()[QStringLiteral("details")].toString(), QStringLiteral("The result contains 2 rows"));
    // An insert can answer with an object too, once return=representation asks for the written
    // row. The columns that were not sent come back with the values the database gave them, such
    // as the type "customer".
    const HttpReply written =
        post(QStringLiteral("persons"),
             doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")},
                             {QStringLiteral("name"), QStringLiteral("Ali")},
                             {QStringLiteral("user_id"), m_owner.id}}),
             {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", "return=representation"}});
    QCOMPARE(written.status, 201);
    QCOMPARE(written.object()[QStringLiteral("phone")].toString(), QString());  // the column default
    QCOMPARE(written.object()[QStringLiteral("type")].toString(), QStringLiteral("customer"));
  }

  // A write that would answer 406 is undone before it commits.
  void singleObjectWritesChangeNothing_data() {
    // The column "rows" is the count that the error details must name. It is 0, 2 or 3 but never
    // 1, since a single row would be a success.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<int>("rows");
    const QByteArray rename = R"({"name":"renamed"})";
    QTest::newRow("update of three rows")
        << QByteArray("PATCH") << "persons?id=in.(w1,w2,w3)" << rename << QByteArray("return=representation") << 3;
    // With return=minimal a successful update would send no rows back, yet the number of rows is
    // still checked and the update still refused.
    QTest::newRow("update of three rows, returning none")
        << QByteArray("PATCH") << "persons?id=in.(w1,w2,w3)" << rename << QByteArray("return=minimal") << 3;
    QTest::newRow("update of no row") << QByteArray("PATCH") << "persons?id=eq.none" << rename
                                      << QByteArray("return=representation") << 0;
    // These bodies carry no user_id; the test adds it before sending. Were w4 or w5 kept, they
    // would show up in the comparison of the stored rows.
    QTest::newRow("insert of two rows") << QByteArray("POST") << "persons"
                                        << QByteArray(R"([{"id":"w4","name":"x"},{"id":"w5","name":"y"}])")
                                        << QByteArray("return=representation") << 2;
    // Deleting persons works only because initTestCase() grants that right. Without the grant this
    // row would fail for another reason than its row count.
    QTest::newRow("delete of two rows") << QByteArray("DELETE") << "persons?id=in.(w1,w2)" << QByteArray()
                                        << QByteArray("return=representation") << 2;
  }

  void singleObjectWritesChangeNothing() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, prefer);
    QFETCH(int, rows);
    // In LIKE an underscore matches exactly one character, so the pattern covers w1 to w5,
    // including the two rows that the insert tries to add. Joining ids and names into one ordered
    // string lets a single comparison show a changed, added or deleted row.
    const QString seeded = QStringLiteral(
        "select string_agg(id || ':' || name, ',' order by id) from public.persons "
        "where id like 'w_'");
    QJsonArray people;
    for (const char* id : {"w1", "w2", "w3"})
      people << QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                            {QStringLiteral("name"), QLatin1String(id)},
                            {QStringLiteral("user_id"), m_owner.id}};
    // Merging, and not a plain insert, lets this step run again for each data row. The persons of
    // the previous run still exist and its last step renamed w3 to "one"; this sets the name back
    // to w3.
    QCOMPARE(post(QStringLiteral("persons"), doc(people), {{"Prefer", "resolution=merge-duplicates"}}).status, 201);
    const QString before = m_backend.sql(seeded);
    QCOMPARE(before, QStringLiteral("w1:w1,w2:w2,w3:w3"));

    // Puts the owner in front of each inserted id: {"id":"w4","name":"x"} gains a user_id before
    // its id. The rename body and the empty body of the delete contain no "id" key and stay as
    // they are.
    body.replace("\"id\"", "\"user_id\":\"" + m_owner.id.toUtf8() + "\",\"id\"");
    // The table holds raw bytes, so this uses request() instead of rest(). request() takes the
    // whole path, which is why the /rest/v1/ prefix is added here.
    const HttpReply r = m_backend.request(method, QStringLiteral("/rest/v1/") + path, body, m_owner.accessToken,
                                          {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", prefer}});
    QCOMPARE(r.status, 406);
    QCOMPARE(r.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST116"));
    QCOMPARE(r.object()[QStringLiteral("details")].toString(), QStringLiteral("The result contains %1 rows").arg(rows));
    QCOMPARE(m_backend.sql(seeded), before);

    // Exactly one row is written and answered as an object.
    const HttpReply one = m_backend.request(
        "PATCH", QStringLiteral("/rest/v1/persons?id=eq.w3"), R"({"name":"one"})", m_owner.accessToken,
        {{"Accept", "application/vnd.pgrst.object+json"}, {"Prefer", "return=representation"}});
    QCOMPARE(one.status, 200);
    QCOMPARE(one.object()[QStringLiteral("name")].toString(), QStringLiteral("one"));
  }

  void bulkInsertWithNamedColumns() {
    // With `columns` the rows may differ: keys outside the list are ignored, missing ones are null.
    const HttpReply r =
        m_backend.request("POST", QStringLiteral("/rest/v1/persons?columns=%22id%22,%22user_id%22,%22address%22"),
                          QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                                               {QStringLiteral("name"), QStringLiteral("Huda")},
                                                               {QStringLiteral("user_id"), m_owner.id},
                                                               {QStringLiteral("balance"), 99}},
                                                   QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")},
                                                               {QStringLiteral("user_id"), m_owner.id},
                                                               {QStringLiteral("address"), QStringLiteral("Giza")}}})
                              .toJson(QJsonDocument::Compact),
                          m_owner.accessToken, {{"Prefer", "return=representation"}});
    QCOMPARE(r.status, 201);
    QCOMPARE(r.array().size(), 2);
    // The first row sent a balance of 99 and the name Huda, but neither column is in the list, so
    // neither value arrives. Its address is in the list but was not sent, hence the null below.
    QCOMPARE(r.array()[0][QStringLiteral("balance")].toDouble(), 0.0);
    QCOMPARE(r.array()[0][QStringLiteral("name")].toString(), QString());
    QCOMPARE(r.array()[0][QStringLiteral("address")], QJsonValue(QJsonValue::Null));
    QCOMPARE(r.array()[1][QStringLiteral("address")].toString(), QStringLiteral("Giza"));
  }

  // Rows of one bulk write that lack some of the named columns: with "missing=default" such a row takes each column's
  // default, worked out row by row and as the caller (a new id per row, the caller's store); without it, null, which
  // a column that may not be null refuses, and nothing is written. An upsert writes every named column, so a stored
  // row also takes the defaults.
  void bulkWritesFillAbsentKeys_data() {
    // The prefix keeps the four runs apart in one table. No prefix occurs inside another, since
    // md-in- does not contain md-i-, so the count by pattern in the test sees the rows of its own
    // run only.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("prefer");
    QTest::addColumn<bool>("upsert");
    QTest::newRow("insert, missing=default") << "md-i-" << QByteArray("missing=default") << false;
    QTest::newRow("insert, absent keys null") << "md-in-" << QByteArray() << false;
    QTest::newRow("upsert, missing=default")
        << "md-u-" << QByteArray("resolution=merge-duplicates,missing=default") << true;
    QTest::newRow("upsert, absent keys null") << "md-un-" << QByteArray("resolution=merge-duplicates") << true;
  }
  void bulkWritesFillAbsentKeys() {
    QFETCH(QString, prefix);
    QFETCH(QByteArray, prefer);
    QFETCH(bool, upsert);
    // This preference alone decides whether the write succeeds. The upsert flag only decides
    // whether row b exists beforehand.
    const bool defaults = prefer.contains("missing=default");
    // Reads row b back as one string, such as Old|supplier|7. In SQL, joining text with null gives
    // null, so a readable result also proves that none of the three columns is null.
    const QString stored =
        QStringLiteral("select name || '|' || type || '|' || balance from public.persons where id = '%1'")
            .arg(prefix + QStringLiteral("b"));
    // Row b is stored with values that differ from the column defaults, so the later check can
    // tell a row that was overwritten from one that was left alone.
    if (upsert) {
      QCOMPARE(post(QStringLiteral("persons"), doc(QJsonObject{{QStringLiteral("id"), prefix + QStringLiteral("b")},
                                                               {QStringLiteral("user_id"), m_owner.id},
                                                               {QStringLiteral("name"), QStringLiteral("Old")},
                                                               {QStringLiteral("type"), QStringLiteral("supplier")},
                                                               {QStringLiteral("balance"), 7}}))
                   .status,
               201);
    }

    // Row a has a value for every named column, b lacks name, type, address and balance, and c and
    // d have only a name. For c and d even the id and the store must therefore come from the
    // defaults.
    const QJsonArray rows{QJsonObject{{QStringLiteral("id"), prefix + QStringLiteral("a")},
                                      {QStringLiteral("user_id"), m_owner.id},
                                      {QStringLiteral("name"), QStringLiteral("Huda")},
                                      {QStringLiteral("phone"), QStringLiteral("0100")},
                                      {QStringLiteral("type"), QStringLiteral("supplier")},
                                      {QStringLiteral("address"), QStringLiteral("Giza")},
                                      {QStringLiteral("balance"), 5}},
                          QJsonObject{{QStringLiteral("id"), prefix + QStringLiteral("b")},
                                      {QStringLiteral("user_id"), m_owner.id},
                                      {QStringLiteral("phone"), QStringLiteral("0111")}},
                          QJsonObject{{QStringLiteral("name"), prefix + QStringLiteral("c")}},
                          QJsonObject{{QStringLiteral("name"), prefix + QStringLiteral("d")}}};
    // The columns list is what allows rows with different keys. Without it a bulk insert of uneven
    // rows is refused with PGRST102, as the errors table shows. For a run without preferences the
    // header value simply starts with the comma.
    const HttpReply r = post(QStringLiteral("persons?columns=id,user_id,name,phone,type,address,balance"), doc(rows),
                             {{"Prefer", prefer + ",return=representation"}});

    // One null in a column that may not be null fails the whole statement, so row a is not kept
    // either, although it is complete.
    if (!defaults) {
      QCOMPARE(r.status, 400);
      QCOMPARE(r.object()[QStringLiteral("code")].toString(), QStringLiteral("23502"));
      // Names are searched as well as ids because c and d send no id, and only their names carry
      // the prefix. An insert must leave 0 rows; an upsert leaves 1, the row b stored above.
      QCOMPARE(
          m_backend.sql(
              QStringLiteral("select count(*) from public.persons where id like '%1%' or name like '%1%'").arg(prefix)),
          upsert ? QStringLiteral("1") : QStringLiteral("0"));
      if (upsert) QCOMPARE(m_backend.sql(stored), QStringLiteral("Old|supplier|7"));
      return;
    }
    QCOMPARE(r.status, 201);
    // The server names the preferences it has honoured. The header may list others as well, so the
    // check looks for this one inside it.
    QVERIFY2(r.header("preference-applied").contains("missing=default"), r.header("preference-applied").constData());
    const QJsonArray written = r.array();
    QCOMPARE(written.size(), 4);
    QCOMPARE(written[0][QStringLiteral("name")].toString(), QStringLiteral("Huda"));
    QCOMPARE(written[0][QStringLiteral("address")].toString(), QStringLiteral("Giza"));
    QCOMPARE(written[0][QStringLiteral("balance")].toDouble(), 5.0);
    // Row b lacks four of the named columns, and each takes its own default: an empty name, the
    // type "customer", a balance of 0 and a null address. Its phone was sent and is kept.
    const QJsonValue lacking = written[1];
    QCOMPARE(lacking[QStringLiteral("phone")].toString(), QStringLiteral("0111"));
    QCOMPARE(lacking[QStringLiteral("name")].toString(), QString());
    QCOMPARE(lacking[QStringLiteral("type")].toString(), QStringLiteral("customer"));
    QCOMPARE(lacking[QStringLiteral("balance")].toDouble(), 0.0);
    QCOMPARE(lacking[QStringLiteral("address")], QJsonValue(QJsonValue::Null));
    // toString() also gives an empty string for a JSON null, so the reply alone does not settle
    // what the name is. The stored text does: |customer|0 needs an empty name, because a null
    // would make the whole string null. In the upsert run it also shows that Old, supplier and 7
    // were replaced.
    QCOMPARE(m_backend.sql(stored), QStringLiteral("|customer|0"));
    QCOMPARE(written[2][QStringLiteral("name")].toString(), prefix + QStringLiteral("c"));
    // Neither row sent a user_id, so the owner's id here can only come from a default worked out
    // for the caller.
    QCOMPARE(written[2][QStringLiteral("user_id")].toString(), m_owner.id);
    QCOMPARE(written[3][QStringLiteral("user_id")].toString(), m_owner.id);
    // Two rows without an id are needed for this check: a default worked out once for the whole
    // statement would give both the same id.
    const QString newId = written[2][QStringLiteral("id")].toString();
    QVERIFY(!newId.isEmpty());
    QVERIFY(newId != written[3][QStringLiteral("id")].toString());
  }

  void upsertMergesOnlyTheSentColumns() {
    const HeaderList merge{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    // No conflict target is given, and the row still meets the stored f1 through its id. Only the
    // price differs from what the seed wrote.
    const HttpReply r = post(QStringLiteral("products"),
                             doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")},
                                             {QStringLiteral("price"), 11.5},
                                             {QStringLiteral("user_id"), m_owner.id}}),
                             merge);
    QCOMPARE(r.status, 201);
    QCOMPARE(r.header("preference-applied"), QByteArray("resolution=merge-duplicates,return=representation"));
    // The price goes from 10 to 11.5, while name and barcode keep their seeded values. Unlike a
    // bulk write with a columns list, a plain upsert does not touch columns that the body leaves
    // out.
    const QJsonObject row = r.array().first().toObject();
    QCOMPARE(row[QStringLiteral("price")].toDouble(), 11.5);
    QCOMPARE(row[QStringLiteral("name")].toString(), QStringLiteral("Green tea"));
    QCOMPARE(row[QStringLiteral("barcode")].toString(), QStringLiteral("111"));

    // A category without an id is matched by store, name and type and keeps the number the server gave it.
    const QString categories = QStringLiteral("categories?on_conflict=user_id,name,type");
    const QJsonObject drinks{{QStringLiteral("name"), QStringLiteral("Drinks")},
                             {QStringLiteral("type"), QStringLiteral("product")},
                             {QStringLiteral("user_id"), m_owner.id}};
    // The same row is sent twice. The first request creates the category, and the second must find
    // it through the three columns of the conflict target.
    const HttpReply first = post(categories, doc(drinks), merge);
    const HttpReply again = post(categories, doc(drinks), merge);
    QCOMPARE(first.status, 201);
    QCOMPARE(again.status, 201);
    const QString id = first.array().first()[QStringLiteral("id")].toString();
    // The id arrives as text, so toLongLong() is used only for its flag, which turns false unless
    // the whole string is a number. Getting the same id the second time proves that no second
    // category was made.
    bool numeric = false;
    id.toLongLong(&numeric);
    QVERIFY2(numeric, qPrintable(id));
    QCOMPARE(again.array().first()[QStringLiteral("id")].toString(), id);

    // A skipped duplicate is not an error: the status is still 201. The array is empty because
    // only rows that were really written are returned, so the price of 99 does not appear.
    const HttpReply ignored = post(QStringLiteral("products"),
                                   doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")},
                                                   {QStringLiteral("price"), 99},
                                                   {QStringLiteral("user_id"), m_owner.id}}),
                                   {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
    QCOMPARE(ignored.status, 201);
    QCOMPARE(ignored.array().size(), 0);
  }

  void patchAndDelete() {
    const HttpReply patched = m_backend.rest("PATCH", QStringLiteral("products?id=eq.f2"),
                                             doc(QJsonObject{{QStringLiteral("is_deleted"), true}}),
                                             m_owner.accessToken, {{"Prefer", "return=representation"}});
    QCOMPARE(patched.status, 200);
    QCOMPARE(patched.array().first()[QStringLiteral("is_deleted")].toBool(), true);
    // Without return=representation an update answers 204 whether or not a row matched. A client
    // that must know whether the row existed has to ask for the rows back.
    const HttpReply nothing = m_backend.rest("PATCH", QStringLiteral("products?id=eq.missing"),
                                             doc(QJsonObject{{QStringLiteral("price"), 1}}), m_owner.accessToken);
    QCOMPARE(nothing.status, 204);
    // This device is removed again within the test. upsertOnTheDeviceKeyAndSettingsKey() later
    // lists the owner's devices and expects exactly one.
    QCOMPARE(post(QStringLiteral("user_devices"), doc(QJsonObject{{QStringLiteral("device_id"), QStringLiteral("d-1")},
                                                                  {QStringLiteral("user_id"), m_owner.id}}))
                 .status,
             201);
    const HttpReply removed = m_backend.rest("DELETE", QStringLiteral("user_devices?device_id=eq.d-1"), {},
                                             m_owner.accessToken, {{"Prefer", "return=representation"}});
    QCOMPARE(removed.status, 200);
    QCOMPARE(removed.array().size(), 1);
    // The row is already gone, and the answer is still a success, so a client can repeat a
    // deletion without a special case.
    QCOMPARE(m_backend.rest("DELETE", QStringLiteral("user_devices?device_id=eq.d-1"), {}, m_owner.accessToken).status,
             204);
  }

  void upsertOnTheDeviceKeyAndSettingsKey() {
    const HeaderList merge{{"Prefer", "resolution=merge-duplicates"}};
    const QJsonObject device{{QStringLiteral("user_id"), m_owner.id},
                             {QStringLiteral("device_id"), QStringLiteral("pc-1")},
                             {QStringLiteral("device_name"), QStringLiteral("Till")}};
    // The owner and the device id together identify the row. The second request differs only in
    // the device name, so it must rename the till and not add another one.
    QCOMPARE(post(QStringLiteral("user_devices?on_conflict=user_id,device_id"), doc(device), merge).status, 201);
    QJsonObject renamed = device;
    renamed[QStringLiteral("device_name")] = QStringLiteral("Till 2");
    QCOMPARE(post(QStringLiteral("user_devices?on_conflict=user_id,device_id"), doc(renamed), merge).status, 201);
    QCOMPARE(get(QStringLiteral("user_devices?select=device_name&user_id=eq.") + m_owner.id).array(),
             (QJsonArray{QJsonObject{{QStringLiteral("device_name"), QStringLiteral("Till 2")}}}));
    // Writes the same setting twice, first "false" and then "true". No conflict target is named,
    // so the server must find the existing row by the table's own key.
    for (const char* value : {"false", "true"}) {
      QCOMPARE(post(QStringLiteral("system_settings"),
                    doc(QJsonObject{{QStringLiteral("user_id"), m_owner.id},
                                    {QStringLiteral("key"), QStringLiteral("is24Hour")},
                                    {QStringLiteral("value"), QLatin1String(value)}}),
                    merge)
                   .status,
               201);
    }
    // A single row holding "true" shows both things at once: the second write met the first one,
    // and the later value won.
    QCOMPARE(get(QStringLiteral("system_settings?select=value&key=eq.is24Hour&user_id=eq.") + m_owner.id).array(),
             (QJsonArray{QJsonObject{{QStringLiteral("value"), QStringLiteral("true")}}}));
  }

  void embedsFollowNamedForeignKeys() {
    QCOMPARE(
        post(QStringLiteral("warehouses"), doc(QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("w1")},
                                                                      {QStringLiteral("name"), QStringLiteral("Main")},
                                                                      {QStringLiteral("user_id"), m_owner.id}},
                                                          QJsonObject{{QStringLiteral("id"), QStringLiteral("w2")},
                                                                      {QStringLiteral("name"), QStringLiteral("Back")},
                                                                      {QStringLiteral("user_id"), m_owner.id}}}))
            .status,
        201);
    // The transfer sends no id and no number, so the server has to supply both. With the
    // single-object media type the new id can be read straight from the reply, and the item row
    // below needs it.
    const HttpReply transfer =
        post(QStringLiteral("stock_transfers"),
             doc(QJsonObject{{QStringLiteral("from_warehouse_id"), QStringLiteral("w1")},
                             {QStringLiteral("to_warehouse_id"), QStringLiteral("w2")},
                             {QStringLiteral("user_id"), m_owner.id},
                             {QStringLiteral("created_by"), m_owner.id}}),
             {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    QCOMPARE(transfer.status, 201);
    const QString transferId = transfer.object()[QStringLiteral("id")].toString();
    QVERIFY(!transferId.isEmpty());
    // Numbering starts at 1. This holds because no earlier test creates a transfer.
    QCOMPARE(transfer.object()[QStringLiteral("transfer_number")].toInt(), 1);
    QCOMPARE(post(QStringLiteral("stock_transfer_items"),
                  doc(QJsonObject{{QStringLiteral("transfer_id"), transferId},
                                  {QStringLiteral("product_id"), QStringLiteral("f4")},
                                  {QStringLiteral("quantity"), 5},
                                  {QStringLiteral("user_id"), m_owner.id}}))
                 .status,
             201);

    // A name before a colon is the key used in the reply, and the part after the exclamation mark
    // picks the foreign key. The same table can so be embedded twice, once as the source and once
    // as the target. The encoded blanks after the commas must be accepted too.
    const HttpReply r = get(QStringLiteral(
        "stock_transfers?select=*,%20from_warehouse:warehouses!stock_transfers_from_warehouse_id_fkey(name),"
        "to_warehouse:warehouses!stock_transfers_to_warehouse_id_fkey(name),"
        "items:stock_transfer_items(*,%20product:products(name))&is_deleted=eq.false&order=date.desc.nullslast"));
    QCOMPARE(r.status, 200);
    const QJsonObject row = r.array().first().toObject();
    QCOMPARE(row[QStringLiteral("from_warehouse")].toObject(),
             (QJsonObject{{QStringLiteral("name"), QStringLiteral("Main")}}));
    QCOMPARE(row[QStringLiteral("to_warehouse")].toObject(),
             (QJsonObject{{QStringLiteral("name"), QStringLiteral("Back")}}));
    // The direction of the foreign key sets the shape. Many items point to one transfer, so they
    // come as an array; an item points to one product, so that comes as an object.
    const QJsonArray items = row[QStringLiteral("items")].toArray();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first()[QStringLiteral("quantity")].toDouble(), 5.0);
    QCOMPARE(items.first()[QStringLiteral("product")].toObject()[QStringLiteral("name")].toString(),
             QStringLiteral("Sugar"));

    QCOMPARE(post(QStringLiteral("sales"), doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("sale-1")},
                                                           {QStringLiteral("user_id"), m_owner.id},
                                                           {QStringLiteral("created_by"), m_owner.id},
                                                           {QStringLiteral("total"), 50}}))
                 .status,
             201);
    // The profile made in initTestCase() has an email but no full name. It is added here so that
    // the embedded creator below has both values to show.
    QCOMPARE(
        m_backend
            .rest("PATCH", QStringLiteral("profiles?id=eq.") + m_owner.id,
                  doc(QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Owner Name")}}), m_owner.accessToken)
            .status,
        204);
    const HttpReply sales =
        get(QStringLiteral("sales?select=*,creator:profiles!sales_created_by_fkey(full_name,email)&user_id=eq.") +
            m_owner.id);
    QCOMPARE(sales.array().first()[QStringLiteral("creator")].toObject(),
             (QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Owner Name")},
                          {QStringLiteral("email"), QStringLiteral("owner@rest.example")}}));

    // Two foreign keys lead from transfers to warehouses, so an embed that names neither is
    // refused as ambiguous instead of one being picked.
    const HttpReply ambiguous = get(QStringLiteral("stock_transfers?select=*,warehouses(name)"));
    QCOMPARE(ambiguous.status, 300);
    QCOMPARE(ambiguous.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST201"));
    // The opposite case: no relationship links sales and persons, so there is nothing to follow,
    // and both the status and the code differ from the ambiguous case.
    const HttpReply unrelated = get(QStringLiteral("sales?select=*,persons(name)"));
    QCOMPARE(unrelated.status, 400);
    QCOMPARE(unrelated.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST200"));
  }

  void nullCreationTimesAreKept() {
    // A warehouse written back from its record carries "created_at": null.
    const HeaderList merge{{"Prefer", "resolution=merge-duplicates,return=representation"}};
    const QJsonObject warehouse{{QStringLiteral("id"), QStringLiteral("w9")},
                                {QStringLiteral("name"), QStringLiteral("Shop")},
                                {QStringLiteral("user_id"), m_owner.id},
                                {QStringLiteral("created_at"), QJsonValue::Null},
                                {QStringLiteral("updated_at"), QJsonValue::Null}};
    // The nulls do not reach the stored row: although the body says null, the new warehouse comes
    // back with a creation time.
    const HttpReply first = post(QStringLiteral("warehouses"), doc(warehouse), merge);
    QCOMPARE(first.status, 201);
    const QString created = first.array().first()[QStringLiteral("created_at")].toString();
    QVERIFY(!created.isEmpty());
    // Sends the identical body again, now against an existing row. If the null were merged like
    // other values, the creation time would be lost or set anew; it must stay what the first reply
    // showed.
    const HttpReply again = post(QStringLiteral("warehouses"), doc(warehouse), merge);
    QCOMPARE(again.array().first()[QStringLiteral("created_at")].toString(), created);
  }

  void updatedAtIsTheServersTime() {
    // The test and the database each read a clock, so five seconds of slack keep a small
    // difference from failing the comparison. The last check of this test allows the same amount
    // in the other direction.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);
    // Parses the time into a QDateTime, so that the comparisons are made between moments and not
    // between strings.
    const auto stamp = [](const HttpReply& r) {
      return QDateTime::fromString(r.array().first()[QStringLiteral("updated_at")].toString(), Qt::ISODateWithMs);
    };
    const HttpReply inserted =
        post(QStringLiteral("expenses"),
             doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("e1")},
                             {QStringLiteral("user_id"), m_owner.id},
                             {QStringLiteral("updated_at"), QStringLiteral("2001-01-01T00:00:00Z")}}),
             {{"Prefer", "return=representation"}});
    // The body claimed the year 2001. A stamp no older than the start of this test shows that the
    // claim was replaced. The reply's body is printed if the check fails.
    QVERIFY2(stamp(inserted) >= before, inserted.body.constData());
    // An explicit null must not clear the stamp either. The comparison allows equality because two
    // quick writes can carry the same time.
    const HttpReply patched = m_backend.rest("PATCH", QStringLiteral("expenses?id=eq.e1"),
                                             doc(QJsonObject{{QStringLiteral("title"), QStringLiteral("Rent")},
                                                             {QStringLiteral("updated_at"), QJsonValue::Null}}),
                                             m_owner.accessToken, {{"Prefer", "return=representation"}});
    QCOMPARE(patched.status, 200);
    QVERIFY(stamp(patched) >= stamp(inserted));
    // The year 2999 tests the other direction: a stamp from the client must not be able to put a
    // row ahead of the server's clock.
    const HttpReply future =
        m_backend.rest("PATCH", QStringLiteral("expenses?id=eq.e1"),
                       doc(QJsonObject{{QStringLiteral("updated_at"), QStringLiteral("2999-01-01T00:00:00")}}),
                       m_owner.accessToken, {{"Prefer", "return=representation"}});
    QVERIFY(stamp(future) < QDateTime::currentDateTimeUtc().addSecs(5));
  }

  void stockOperationsApplyOnce() {
    // The operation id is what makes a repeat recognisable: both requests below send exactly the
    // same body.
    const QJsonObject delta{{QStringLiteral("p_operation_id"), QStringLiteral("op-1")},
                            {QStringLiteral("p_product_id"), QStringLiteral("f3")},
                            {QStringLiteral("p_delta"), -2.5}};
    const HttpReply first = post(QStringLiteral("rpc/apply_product_stock_delta"), doc(delta));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body, QByteArray("true"));
    // The repeat is no error. It answers false to say that the change had already been applied, so
    // a client that lost the first answer can send it again.
    QCOMPARE(post(QStringLiteral("rpc/apply_product_stock_delta"), doc(delta)).body, QByteArray("false"));
    // f3 was seeded without a stock and started at 0. One application gives -2.5, while two would
    // have given -5. It also shows that a product's stock may fall below zero, unlike that of a
    // warehouse row.
    QCOMPARE(get(QStringLiteral("products?select=stock&id=eq.f3")).array().first()[QStringLiteral("stock")].toDouble(),
             -2.5);

    // The warehouse procedure follows the same rule with an operation id of its own. Warehouse w1
    // was made by embedsFollowNamedForeignKeys().
    const QJsonObject warehouseDelta{{QStringLiteral("p_operation_id"), QStringLiteral("op-2")},
                                     {QStringLiteral("p_warehouse_id"), QStringLiteral("w1")},
                                     {QStringLiteral("p_product_id"), QStringLiteral("f4")},
                                     {QStringLiteral("p_delta"), -5}};
    QCOMPARE(post(QStringLiteral("rpc/apply_warehouse_stock_delta"), doc(warehouseDelta)).body, QByteArray("true"));
    QCOMPARE(post(QStringLiteral("rpc/apply_warehouse_stock_delta"), doc(warehouseDelta)).body, QByteArray("false"));
  }

  // The product's stock is already the stock after the change: its delta travels before the warehouse's.
  void warehouseRowsFollowTheDeviceRule_data() {
    QTest::addColumn<double>("productStock");
    QTest::addColumn<QVariant>("otherWarehouse");  // stock of the product's row in another warehouse, if any
    QTest::addColumn<QVariant>("thisWarehouse");   // stock of its row in this warehouse, if any
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("expected");
    // An invalid QVariant stands for "no such row", which a stock of 0 could not express.
    const QVariant none;
    // If the product has no warehouse row yet, the new row takes over the product's stock as it
    // is. That figure already includes the change, so 20 stays 20 whether 5 left or 5 arrived.
    QTest::newRow("first row anywhere, stock leaves") << 20.0 << none << none << -5.0 << 20.0;
    QTest::newRow("first row anywhere, stock arrives") << 20.0 << none << none << 5.0 << 20.0;
    // The stock that is taken over is kept within 0 and 999999: -3 becomes 0, and 2,000,000 in the
    // next row becomes 999999.
    QTest::newRow("first row anywhere, product below zero") << -3.0 << none << none << -1.0 << 0.0;
    QTest::newRow("first row anywhere, past the ceiling") << 2e6 << none << none << 1.0 << 999999.0;
    // Once another warehouse holds the product, the total is no longer this warehouse's to claim.
    // The new row starts from 0: with +5 it holds 5, and with -5 it stops at 0.
    QTest::newRow("held elsewhere, stock arrives") << 20.0 << QVariant(7.0) << none << 5.0 << 5.0;
    QTest::newRow("held elsewhere, stock leaves") << 20.0 << QVariant(7.0) << none << -5.0 << 0.0;
    // An existing row simply moves by the delta: 4 + 3 is 7. The product's own stock of 20 plays
    // no part.
    QTest::newRow("own row moves by the delta") << 20.0 << none << QVariant(4.0) << 3.0 << 7.0;
    // 2 - 5 would be -3 and is held at 0. In the next row 999990 + 20 would be 1000010 and is held
    // at 999999.
    QTest::newRow("own row stops at zero") << 20.0 << none << QVariant(2.0) << -5.0 << 0.0;
    QTest::newRow("own row stops at the ceiling") << 20.0 << none << QVariant(999990.0) << 20.0 << 999999.0;
  }

  void warehouseRowsFollowTheDeviceRule() {
    QFETCH(double, productStock);
    QFETCH(QVariant, otherWarehouse);
    QFETCH(QVariant, thisWarehouse);
    QFETCH(double, delta);
    QFETCH(double, expected);
    // Turns the row's title into an id: "held elsewhere, stock leaves" becomes
    // held-elsewhere-stock-leaves. Each run so gets its own product and its own operation id; a
    // reused operation id would answer false. Without blanks and commas the id can also go into
    // the query below unencoded.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(',');
    const QString productId = QStringLiteral("rule-") + tag;
    QJsonObject seeded = product(productId, tag, 1, QJsonValue::Null);
    seeded.insert(QStringLiteral("stock"), productStock);
    QCOMPARE(post(QStringLiteral("products"), doc(seeded)).status, 201);
    // Stores a stock row only if the table gives a value, so the cases without one really start
    // with no row at all.
    const auto row = [&](const QString& warehouse, const QVariant& stock) {
      if (stock.isValid())
        QCOMPARE(post(QStringLiteral("warehouse_stocks"), doc(QJsonObject{{QStringLiteral("user_id"), m_owner.id},
                                                                          {QStringLiteral("warehouse_id"), warehouse},
                                                                          {QStringLiteral("product_id"), productId},
                                                                          {QStringLiteral("stock"), stock.toDouble()}}))
                     .status,
                 201);
    };
    // Both rows must be in place before the procedure runs, since it decides by which rows it
    // finds. The two warehouse ids are used only in stock rows; no warehouse of that name is
    // created.
    row(QStringLiteral("w-other"), otherWarehouse);
    row(QStringLiteral("w-this"), thisWarehouse);
    const HttpReply applied = post(QStringLiteral("rpc/apply_warehouse_stock_delta"),
                                   doc(QJsonObject{{QStringLiteral("p_operation_id"), QStringLiteral("op-") + tag},
                                                   {QStringLiteral("p_warehouse_id"), QStringLiteral("w-this")},
                                                   {QStringLiteral("p_product_id"), productId},
                                                   {QStringLiteral("p_delta"), delta}}));
    QCOMPARE(applied.body, QByteArray("true"));
    // Compares the whole array, so a second row for the same warehouse and product would fail the
    // test as well as a wrong stock.
    QCOMPARE(
        get(QStringLiteral("warehouse_stocks?select=stock&warehouse_id=eq.w-this&product_id=eq.") + productId).array(),
        (QJsonArray{QJsonObject{{QStringLiteral("stock"), expected}}}));
  }

  void errors_data() {
    // Codes that begin with PGRST are PostgREST's own, and the five-character ones are
    // PostgreSQL's error states. The table therefore also records at which level a request is
    // refused.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("prefer");
    QTest::newRow("unknown body column") << QByteArray("POST") << "products"
                                         << QByteArray(R"({"id":"x1","colour":"red"})") << 400 << "PGRST204"
                                         << QByteArray();
    QTest::newRow("unknown filter column")
        << QByteArray("GET") << "products?colour=eq.red" << QByteArray() << 400 << "42703" << QByteArray();
    QTest::newRow("unknown select column")
        << QByteArray("GET") << "products?select=colour" << QByteArray() << 400 << "42703" << QByteArray();
    QTest::newRow("bad literal") << QByteArray("GET") << "products?user_id=eq.not-a-uuid" << QByteArray() << 400
                                 << "22P02" << QByteArray();
    // Relies on warehouse w1, which embedsFollowNamedForeignKeys() created earlier in the run.
    QTest::newRow("duplicate key") << QByteArray("POST") << "warehouses" << QByteArray(R"({"id":"w1","name":"again"})")
                                   << 409 << "23505" << QByteArray();
    // The product f1 exists, so it is the transfer "none" that has no parent row.
    QTest::newRow("missing parent row") << QByteArray("POST") << "stock_transfer_items"
                                        << QByteArray(R"({"transfer_id":"none","product_id":"f1","quantity":1})") << 409
                                        << "23503" << QByteArray();
    QTest::newRow("keys differ in a bulk insert")
        << QByteArray("POST") << "persons" << QByteArray(R"([{"id":"a","name":"A"},{"id":"b"}])") << 400 << "PGRST102"
        << QByteArray();
    // Products have no unique key on the name, so a merge has nothing to match on. The preference
    // is needed to make this an upsert at all.
    QTest::newRow("conflict target without a key")
        << QByteArray("POST") << "products?on_conflict=name" << QByteArray(R"({"id":"f1","name":"x"})") << 400
        << "42P10" << QByteArray("resolution=merge-duplicates");
    QTest::newRow("unknown table") << QByteArray("GET") << "nothing_here" << QByteArray() << 404 << "PGRST205"
                                   << QByteArray();
    QTest::newRow("unknown procedure") << QByteArray("POST") << "rpc/no_such_function" << QByteArray(R"({"a":1})")
                                       << 404 << "PGRST202" << QByteArray();
    QTest::newRow("unknown procedure argument")
        << QByteArray("POST") << "rpc/apply_product_stock_delta"
        << QByteArray(R"({"p_operation_id":"x","p_product":"f1","p_delta":1})") << 404 << "PGRST202" << QByteArray();
    QTest::newRow("bad filter syntax") << QByteArray("GET") << "products?price=between.1" << QByteArray() << 400
                                       << "PGRST100" << QByteArray();
    // Builds balanced nesting: nested("or(", 2, "x") gives or(or(x)).
    const auto nested = [](const QString& open, int depth, const QString& inner) {
      return open.repeated(depth) + inner + QStringLiteral(")").repeated(depth);
    };
    // A parser that calls itself for each level could use up its stack here. The refusal must be
    // an ordinary error reply, and errors() then checks that the server still answers.
    QTest::newRow("select nested 20,000 deep") << QByteArray("GET") << "products?select=" + nested("a(", 20000, "id")
                                               << QByteArray() << 400 << "PGRST100" << QByteArray();
    QTest::newRow("or nested 20,000 deep")
        << QByteArray("GET") << "products?or=(" + nested("or(", 20000, "id.eq.1") + ")" << QByteArray() << 400
        << "PGRST100" << QByteArray();
    QTest::newRow("and nested 20,000 deep")
        << QByteArray("GET") << "products?and=(" + nested("and(", 20000, "id.eq.1") + ")" << QByteArray() << 400
        << "PGRST100" << QByteArray();
    // The outer list and the 16 inside it make 17 levels, so this row tests close to the limit,
    // where the rows above go far beyond it.
    QTest::newRow("not.or nested just too deep")
        << QByteArray("GET") << "products?not.or=(" + nested("or(", 16, "id.eq.1") + ")" << QByteArray() << 400
        << "PGRST100" << QByteArray();
    // The decoded value is "f1", a zero byte and "xyz". Cut off at the zero byte it would read as
    // f1 and find a seeded product, so it must be refused and not shortened.
    QTest::newRow("a filter value with a NUL byte")
        << QByteArray("GET") << "products?id=eq.f1%00xyz" << QByteArray() << 400 << "22021" << QByteArray();
    QTest::newRow("a procedure argument with a NUL byte")
        << QByteArray("POST") << "rpc/check_email_exists" << QByteArray(R"({"email_to_check":"a\u0000b"})") << 400
        << "22021" << QByteArray();
    // The raw string keeps the backslash, so the body carries the JSON escape and not a real zero
    // byte. A row sent as JSON is answered with another code than the filter value and the
    // procedure argument above.
    QTest::newRow("a row with a NUL byte")
        << QByteArray("POST") << "products" << QByteArray(R"({"id":"nul","name":"a\u0000b"})") << 400 << "22P05"
        << QByteArray();
    // A GET runs read-only, so a procedure that writes cannot be called with it.
    QTest::newRow("a procedure that writes, by GET")
        << QByteArray("GET") << "rpc/apply_product_stock_delta?p_operation_id=op-get&p_product_id=f1&p_delta=5"
        << QByteArray() << 405 << "25006" << QByteArray();
    QTest::newRow("a procedure by DELETE")
        << QByteArray("DELETE") << "rpc/current_store_id" << QByteArray() << 405 << "PGRST101" << QByteArray();
    // The id "nul" is shared with the refused inserts in this table, so one count in errors()
    // covers them together.
    QTest::newRow("a row by PUT") << QByteArray("PUT") << "products?id=eq.nul"
                                  << QByteArray(R"({"id":"nul","name":"x"})") << 405 << "PGRST117" << QByteArray();
    // Strict handling turns an unknown preference into an error, and the otherwise valid row must
    // not be written.
    QTest::newRow("an unknown preference, strictly")
        << QByteArray("POST") << "products" << QByteArray(R"({"id":"nul","name":"x"})") << 400 << "PGRST122"
        << QByteArray("handling=strict, colour=red");
    // The preference "tx" has no value. The valid one and the strict handling stand before it, so
    // the whole header has to be read before the request is refused.
    QTest::newRow("a preference without a value to a procedure, strictly")
        << QByteArray("POST") << "rpc/current_store_id" << QByteArray("{}") << 400 << "PGRST122"
        << QByteArray("return=minimal, handling=strict, tx");
  }

  void errors() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QByteArray, prefer);
    const HttpReply r =
        m_backend.request(method, QStringLiteral("/rest/v1/") + path, body, m_owner.accessToken, {{"Prefer", prefer}});
    // Both the status and the code are compared, because many rows share status 400 and differ
    // only in the code.
    QCOMPARE(r.status, status);
    const QJsonObject error = r.object();
    QCOMPARE(error[QStringLiteral("code")].toString(), code);
    QVERIFY(!error[QStringLiteral("message")].toString().isEmpty());
    // Both keys must be present, though either may hold null.
    QVERIFY(error.contains(QStringLiteral("details")) && error.contains(QStringLiteral("hint")));
    // Nothing was written, and the server goes on serving.
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from public.products where id = 'nul'")),
             QStringLiteral("0"));
    // A normal read directly after the refused request; f1 is a seeded product that no test
    // deletes.
    QCOMPARE(get(QStringLiteral("products?select=id&id=eq.f1")).array().size(), 1);
  }

  void insertWithOnlyHeadersAnswersWithTheRowsAddress() {
    // The id is chosen for its blank, slash and non-ASCII letter, each of which has to be encoded
    // in an address. Strict handling proves at the same time that return=headers-only is a
    // preference the server knows.
    const HttpReply created =
        post(QStringLiteral("products"),
             doc(product(QStringLiteral("salt 1/\u00fc"), QStringLiteral("Salt"), 5, QJsonValue::Null)),
             {{"Prefer", "handling=strict, return=headers-only"}});
    QCOMPARE(created.status, 201);
    QVERIFY(created.body.isEmpty());
    // The blank becomes %20, the slash %2F, and the ü the two UTF-8 bytes %C3%BC.
    QCOMPARE(created.header("location"), QByteArray("/products?id=eq.salt%201%2F%C3%BC"));
    // Follows the returned address to show that it really finds the row. mid(1) drops the leading
    // slash, because get() expects a path that starts with the table name.
    QCOMPARE(get(QString::fromUtf8(created.header("location").mid(1)) + QStringLiteral("&select=name")).array(),
             (QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Salt")}}}));
    // The address is sent only on request: a plain insert has no such header.
    QVERIFY(post(QStringLiteral("products"),
                 doc(product(QStringLiteral("pepper"), QStringLiteral("Pepper"), 5, QJsonValue::Null)))
                .header("location")
                .isEmpty());
  }

  void tokensRefusedByTheirTimes_data() {
    QTest::addColumn<QString>("claim");
    QTest::addColumn<qint64>("offset");  // seconds from now
    QTest::addColumn<QString>("message");
    QTest::newRow("expired") << "exp" << qint64(-120) << "JWT expired";
    QTest::newRow("not valid yet") << "nbf" << qint64(600) << "JWT not yet valid";
    QTest::newRow("issued in the future") << "iat" << qint64(600) << "JWT issued at future";
  }

  void tokensRefusedByTheirTimes() {
    QFETCH(QString, claim);
    QFETCH(qint64, offset);
    QFETCH(QString, message);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A complete set of claims, valid for an hour, so that only the claim under test can be the
    // reason for a refusal.
    QJsonObject claims{{QStringLiteral("sub"), m_owner.id},
                       {QStringLiteral("role"), QStringLiteral("authenticated")},
                       {QStringLiteral("exp"), now + 3600}};
    // For "exp" this overwrites the value above, now + 3600 becoming now - 120. The other two
    // claims are added next to an expiry that is still valid.
    claims.insert(claim, now + offset);
    const QByteArray token = m_backend.signToken(claims);
    // get() always sends the owner's own token, so the signed one has to go through rest()
    // directly.
    const HttpReply read = m_backend.rest("GET", QStringLiteral("products"), {}, token);
    QCOMPARE(read.status, 401);
    QCOMPARE(read.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST303"));
    QCOMPARE(read.object()[QStringLiteral("message")].toString(), message);
    QVERIFY(read.header("www-authenticate").contains("invalid_token"));
    // A write is tried as well, and the count below confirms that the refusal came before anything
    // was stored.
    const HttpReply write = m_backend.rest(
        "POST", QStringLiteral("products"),
        doc(QJsonObject{{QStringLiteral("id"), QStringLiteral("timed")}, {QStringLiteral("user_id"), m_owner.id}}),
        token);
    QCOMPARE(write.status, 401);
    QCOMPARE(m_backend.sql(QStringLiteral("select count(*) from public.products where id = 'timed'")),
             QStringLiteral("0"));
  }

  void tokensAndKeysAreChecked() {
    QByteArray forged = m_owner.accessToken;
    // Swaps one character of the signature for a different one, whatever it was. The last
    // character is left alone because in base64url it may carry unused bits, so that changing it
    // could still decode to the same signature.
    forged[forged.size() - 2] = forged[forged.size() - 2] == 'A' ? 'B' : 'A';
    QCOMPARE(m_backend.rest("GET", QStringLiteral("products"), {}, forged).object()[QStringLiteral("code")].toString(),
             QStringLiteral("PGRST301"));

    // The token is valid here, but the apikey header is empty. That counts as no key at all, and a
    // good token does not make up for it.
    const HttpReply noKey = m_backend.request("GET", QStringLiteral("/rest/v1/products"), {}, m_owner.accessToken,
                                              {{"apikey", QByteArray()}});
    QCOMPARE(noKey.status, 401);
    QCOMPARE(noKey.object()[QStringLiteral("message")].toString(), QStringLiteral("No API key found in request"));
  }

  void hiddenStockProceduresAnswerAsMissing() {
    // The setting takes effect on a restart. The data and the owner's token outlast it, so the
    // next request needs no new sign-in.
    QVERIFY2(m_backend.restartServer({QStringLiteral("ZELMORA_BACKEND_HIDE_STOCK_PROCEDURES=1")}),
             qPrintable(m_backend.error()));
    const HttpReply r = post(QStringLiteral("rpc/apply_product_stock_delta"),
                             doc(QJsonObject{{QStringLiteral("p_operation_id"), QStringLiteral("op-9")},
                                             {QStringLiteral("p_product_id"), QStringLiteral("f1")},
                                             {QStringLiteral("p_delta"), 1}}));
    QCOMPARE(r.status, 404);
    QCOMPARE(r.object()[QStringLiteral("code")].toString(), QStringLiteral("PGRST202"));
    // The message lists the argument names in alphabetical order, the order in which a QJsonObject
    // keeps its keys.
    QVERIFY(r.object()[QStringLiteral("message")].toString().contains(
        QStringLiteral("public.apply_product_stock_delta(p_delta, p_operation_id, p_product_id)")));
    // Starts the server again without the setting. A failed check above would skip this step, so a
    // test added after this one could then find the procedures hidden.
    QVERIFY2(m_backend.restartServer({}), qPrintable(m_backend.error()));
    QCOMPARE(get(QStringLiteral("products?select=id&id=eq.f1")).status, 200);
  }

  void cleanupTestCase() { m_backend.stop(); }
};

// Supplies a main() with a QCoreApplication, so the test needs no display. The class is declared
// in a .cpp file, which is why its moc output has to be included after it.
QTEST_GUILESS_MAIN(RestProtocolTest)
#include "tst_rest_protocol.moc"
