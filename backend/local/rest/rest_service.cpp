/*
 * Answers table and procedure requests by running SQL that has PostgreSQL build the JSON itself,
 * so a body is mostly passed through as bytes. `handle` works out the caller and then routes on
 * the path to `handleTable` or `handleProcedure`. Both look names up in a shared catalogue and
 * reload it once when a name is not found. They finish the SQL and its parameters before entering
 * `runAsCaller`, and turn the result into a response after it returns. A refusal at any stage is
 * thrown as a `restError`.
 */
#include "rest/rest_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/caller_identity.h"
#include "core/pg_connection.h"
#include "core/request_transaction.h"
#include "core/rest_errors.h"
#include "core/server_config.h"
#include "rest/rest_sql_builder.h"
#include "rest/schema_catalog.h"

namespace {

// Hosted projects cut every read at this many rows.
constexpr qint64 kMaxRows = 1000;

// Named separately because the settings can hide it alone or with the other two. It must stay
// above the list, which copies it during initialisation.
const QString kStockBatchProcedure = QStringLiteral("apply_stock_deltas");
const QStringList kStockProcedures = {QStringLiteral("apply_product_stock_delta"),
                                      QStringLiteral("apply_warehouse_stock_delta"), kStockBatchProcedure};

// The two result columns of the builder's wrapped statements: a JSON array as text and the number
// of rows in it. The defaults describe an empty result.
struct Rows {
  QByteArray json = QByteArrayLiteral("[]");
  qint64 count = 0;
};

// A write built without a representation returns no columns, so it yields `[]` and 0 however many
// rows it changed.
Rows readRows(const PgResult& r) {
  Rows rows;
  if (r.columns() >= 2 && r.rows() == 1) {
    rows.json = r.bytes(0, 0);
    rows.count = r.text(0, 1).toLongLong();
  }
  return rows;
}

// With the single-object Accept header a request must touch exactly one row; a write checks this before its
// transaction commits, so a refused write changes nothing.
void requireSingleRow(const RestQuery& query, const Rows& rows) {
  if (query.singleObject && rows.count != 1)
    throw restError(406, QStringLiteral("PGRST116"), QStringLiteral("Cannot coerce the result to a single JSON object"),
                    QStringLiteral("The result contains %1 rows").arg(rows.count));
}

// The SQL produces an array in either case. For a single object the array is parsed and unwrapped,
// so `[{"id":7}]` goes out as `{"id":7}`.
HttpResponse withBody(int status, const RestQuery& query, const Rows& rows) {
  if (!query.singleObject) return HttpResponse::rawJson(status, rows.json);
  requireSingleRow(query, rows);
  HttpResponse r =
      HttpResponse::json(status, QJsonDocument(QJsonDocument::fromJson(rows.json).array().first().toObject()));
  // Replaces the value of the first header, so it relies on `HttpResponse::json` putting the
  // content type there.
  r.headers[0].second = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");
  return r;
}

void applied(HttpResponse& response, const RestQuery& query) {
  if (!query.prefer.applied.isEmpty())
    response.headers.append(
        {QByteArrayLiteral("Preference-Applied"), query.prefer.applied.join(QLatin1Char(',')).toUtf8()});
}

// The body of a write: one object or an array of objects with the same keys (any keys when `columns` names them).
QJsonArray bodyRows(const HttpRequest& request, QStringList& keys, bool uniformKeys = true) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
  if (error.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray()))
    throw restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
  // A lone object becomes an array of one, so the callers deal with a single shape.
  const QJsonArray rows = doc.isObject() ? QJsonArray{doc.object()} : doc.array();
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (!rows[i].isObject()) throw restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    QStringList rowKeys = rows[i].toObject().keys();
    std::sort(rowKeys.begin(), rowKeys.end());
    // `keys` comes from the first row, and an empty array leaves it as the caller passed it. With
    // `uniformKeys` off, later rows may differ and `keys` does not describe them; the caller then
    // takes its columns from the query.
    if (i == 0)
      keys = rowKeys;
    else if (uniformKeys && rowKeys != keys)
      throw restError(400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"));
  }
  return rows;
}

// Where a created row can be read again, as PostgREST answers return=headers-only: the table filtered on the first
// created row's primary key.
std::optional<QByteArray> locationOf(const TableInfo& table, const Rows& rows) {
  const QJsonArray created = QJsonDocument::fromJson(rows.json).array();
  // No address can be given without a primary key or a created row, for example when a duplicate
  // was ignored.
  if (table.primaryKey.isEmpty() || created.isEmpty()) return std::nullopt;
  const QJsonObject row = created.first().toObject();
  QByteArray location = '/' + QUrl::toPercentEncoding(table.name) + '?';
  for (const QString& column : table.primaryKey) {
    const QJsonValue v = row.value(column);
    // Seventeen significant digits keep a numeric key such as 12345678 in plain form, where the
    // default six would give 1.23457e+07.
    const QString text = v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toVariant().toString();
    // Percent-encoding removes any bare `?` from names and values, so this test is false only
    // before the first column. A key of a=1, b=2 on table t gives `/t?a=eq.1&b=eq.2`.
    if (!location.endsWith('?')) location += '&';
    location += QUrl::toPercentEncoding(column) + "=eq." + QUrl::toPercentEncoding(text);
  }
  return location;
}

// Turns a JSON argument into the text form of a parameter, which the cast in the call then reads
// as the declared type. JSON null becomes SQL null; arrays and objects stay JSON text.
PgParam argumentText(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return std::nullopt;
    case QJsonValue::Bool:
      return v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QJsonValue::Double: {
      const double d = v.toDouble();
      // Whole numbers below 1e15 are exact in a double, so the integer conversion loses nothing
      // and 5.0 is sent as `5`. Other numbers get 17 digits, enough to read back the same double.
      if (std::floor(d) == d && std::fabs(d) < 1e15) return QByteArray::number(qint64(d));
      return QByteArray::number(d, 'g', 17);
    }
    case QJsonValue::String:
      return v.toString().toUtf8();
    case QJsonValue::Array:
      return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object:
      return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
  }
  return std::nullopt;
}

}  // namespace

// Only references are kept, so both objects must outlive the service.
RestService::RestService(const ProjectKeys& keys, const ServerConfig& config) : m_keys(keys), m_config(config) {}

HttpBodyLimit RestService::admit(const HttpRequest& head) const {
  // The identity is dropped here; the call is made for its check alone, and `handle` works the
  // caller out again.
  CallerIdentity::fromRequest(head, m_keys, QDateTime::currentSecsSinceEpoch());
  return HttpBodyLimit{kMaxBodyBytes};
}

HttpResponse RestService::handle(const HttpRequest& request, PgConnection& db) {
  const CallerIdentity caller = CallerIdentity::fromRequest(request, m_keys, QDateTime::currentSecsSinceEpoch());
  // Cuts by length without comparing, so the path must already be known to start with this prefix.
  // `/rest/v1/rpc/f` leaves `rpc/f`, and the procedure name is then `f`.
  const QString rest = request.path.mid(QStringLiteral("/rest/v1/").size());
  if (rest.startsWith(QLatin1String("rpc/"))) return handleProcedure(request, caller, rest.mid(4), db);
  // The procedure test has to come first, since this line refuses any remaining name with a slash
  // in it.
  if (rest.isEmpty() || rest.contains(QLatin1Char('/'))) return HttpResponse::message(404, QStringLiteral("not found"));
  return handleTable(request, caller, rest, db);
}

std::shared_ptr<const SchemaCatalog> RestService::catalog(PgConnection& db) {
  {
    // The inner block releases the mutex before `reloadCatalog` takes it again; holding it across
    // that call would deadlock. Two first requests may both load a catalogue, and the later one
    // stored is kept.
    const std::lock_guard lock(m_catalogMutex);
    if (m_catalog) return m_catalog;
  }
  return reloadCatalog(db);
}

std::shared_ptr<const SchemaCatalog> RestService::reloadCatalog(PgConnection& db) {
  auto fresh = std::make_shared<SchemaCatalog>();
  // Loaded before the lock is taken, so other requests can go on using the old catalogue
  // meanwhile. The shared pointer keeps that one alive until its last user is done.
  fresh->load(db);
  const std::lock_guard lock(m_catalogMutex);
  m_catalog = fresh;
  return fresh;
}

HttpResponse RestService::handleTable(const HttpRequest& request, const CallerIdentity& caller, const QString& name,
                                      PgConnection& db) {
  std::shared_ptr<const SchemaCatalog> schema = catalog(db);
  if (!schema->table(name)) schema = reloadCatalog(db);
  // `table` points into `schema`, and the builder refers to both, so the local shared pointer must
  // stay in scope until the end.
  const TableInfo* table = schema->table(name);
  if (!table)
    throw restError(404, QStringLiteral("PGRST205"),
                    QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
  const RestQuery query = RestQuery::parse(request);
  const bool representation = query.prefer.returnMode == QLatin1String("representation");
  const QString& method = request.method;
  RestSqlBuilder sql(*schema, *table);

  if (method == QLatin1String("GET") || method == QLatin1String("HEAD")) {
    const QString statement = sql.select(query, kMaxRows);
    const QList<PgParam> params = sql.params();
    // The count needs its own builder because placeholders are numbered per builder. In a shared
    // one, the count's first filter after a select with two filters would be `$3`, with the wrong
    // list beside it.
    RestSqlBuilder counter(*schema, *table);
    const QString countStatement = query.prefer.count.isEmpty() ? QString() : counter.count(query);
    Rows rows;
    // Stays -1 when no count was asked for, which the checks below tell apart from a real count of
    // 0.
    qint64 total = -1;
    runAsCaller(db, caller, request, true, [&](PgConnection& connection) {
      rows = readRows(connection.exec(statement, params));
      if (!countStatement.isEmpty()) total = connection.exec(countStatement, counter.params()).text(0, 0).toLongLong();
    });
    int status = 200;
    // Offset 50 of 40 rows is refused, while offset 0 of an empty table is an ordinary empty
    // answer. Without a count, a start past the end just gives no rows.
    if (total >= 0 && query.offset > 0 && query.offset >= total)
      throw restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"));
    // Any page smaller than the whole counts as partial, including the last one: 5 rows at offset
    // 20 of 25 give 206.
    if (total >= 0 && rows.count < total) status = 206;
    HttpResponse response = withBody(status, query, rows);
    const QByteArray totalText = total >= 0 ? QByteArray::number(total) : QByteArrayLiteral("*");
    response.headers.append({QByteArrayLiteral("Content-Range"),
                             rows.count > 0 ? QByteArray::number(query.offset) + '-' +
                                                  QByteArray::number(query.offset + rows.count - 1) + '/' + totalText
                                            : QByteArrayLiteral("*/") + totalText});
    // HEAD runs the same statements as GET, so status and range agree; only the body is dropped.
    if (method == QLatin1String("HEAD")) response.body.clear();
    applied(response, query);
    return response;
  }

  // A created row's address is read from the row itself.
  const bool located = method == QLatin1String("POST") && query.prefer.returnMode == QLatin1String("headers-only");
  // A single-object write counts the rows it touched even when it returns none.
  const bool counted = representation || query.singleObject || located;
  QString statement;
  int status = 204;
  if (method == QLatin1String("POST")) {
    QStringList keys;
    const QJsonArray rows = bodyRows(request, keys, !query.columns.has_value());
    const QStringList columns = query.columns.value_or(keys);
    // With no rows or no columns there is nothing to insert, so no SQL is run. A single-object
    // request is still refused, as zero rows were touched.
    if (rows.isEmpty() || columns.isEmpty()) {
      requireSingleRow(query, Rows{});
      HttpResponse r = representation ? withBody(201, query, Rows{}) : HttpResponse::empty(201);
      applied(r, query);
      return r;
    }
    RestQuery returned = query;
    // The address needs the primary key, which the caller's own `select` may leave out. The extra
    // columns are not sent, since this mode has no body.
    if (located) returned.select = {SelectItem::allColumns()};
    statement = sql.insert(returned, QJsonDocument(rows).toJson(QJsonDocument::Compact), columns, counted);
    status = 201;
  } else if (method == QLatin1String("PATCH")) {
    QStringList keys;
    const QJsonArray rows = bodyRows(request, keys);
    // An array holding one object is accepted as well; an empty array or a second row is refused.
    if (rows.size() != 1) throw restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    // An empty object would leave the `set` list empty, which is not valid SQL, so it is answered
    // as a change to no rows.
    if (keys.isEmpty()) return representation ? withBody(200, query, Rows{}) : HttpResponse::empty(204);
    statement = sql.update(query, QJsonDocument(rows.first().toObject()).toJson(QJsonDocument::Compact), keys, counted);
    status = representation ? 200 : 204;
  } else if (method == QLatin1String("DELETE")) {
    statement = sql.remove(query, counted);
    status = representation ? 200 : 204;
  } else {
    throw restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1").arg(method));
  }
  Rows rows;
  runAsCaller(db, caller, request, false, [&](PgConnection& connection) {
    rows = readRows(connection.exec(statement, sql.params()));
    // The count is real here because `counted` is switched on for single-object requests;
    // otherwise it could read 0 after a successful write.
    requireSingleRow(query, rows);
  });
  HttpResponse response = representation ? withBody(status, query, rows) : HttpResponse::empty(status);
  if (const std::optional<QByteArray> location = located ? locationOf(*table, rows) : std::nullopt)
    response.headers.append({QByteArrayLiteral("Location"), *location});
  applied(response, query);
  return response;
}

HttpResponse RestService::handleProcedure(const HttpRequest& request, const CallerIdentity& caller, const QString& name,
                                          PgConnection& db) {
  // The result is dropped; the call is there to refuse preferences under strict handling.
  Preferences::fromRequest(request);
  QJsonObject arguments;
  if (request.method == QLatin1String("POST")) {
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    // A blank body means a call without arguments. Anything else must be an object, since
    // arguments are matched by name.
    if (!request.body.trimmed().isEmpty() && !doc.isObject())
      throw restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
    arguments = doc.object();
  } else if (request.method == QLatin1String("GET")) {
    // Query values arrive as strings, and the cast in the call turns `5` into a number where the
    // argument is one.
    for (const auto& [key, value] : request.query) arguments.insert(key, value);
  } else {
    throw restError(405, QStringLiteral("PGRST101"),
                    QStringLiteral("Cannot use the %1 method on RPC").arg(request.method));
  }
  QStringList given = arguments.keys();
  std::sort(given.begin(), given.end());

  // Picks the first overload that knows every given name and has all its required arguments. It
  // returns a copy, because the catalogue passed in may be released as soon as the calling
  // statement ends.
  auto matching = [&](const SchemaCatalog& schema) -> std::optional<FunctionInfo> {
    // A hidden procedure looks the same as one that does not exist, down to the error the caller
    // gets.
    if (m_config.hideStockProcedures && kStockProcedures.contains(name)) return std::nullopt;
    if (m_config.hideStockBatches && name == kStockBatchProcedure) return std::nullopt;
    for (const FunctionInfo& f : schema.functions(name)) {
      QStringList names;
      for (const FunctionArg& a : f.args) names << a.name;
      const bool allKnown =
          std::all_of(given.begin(), given.end(), [&](const QString& k) { return names.contains(k); });
      bool requiredGiven = true;
      // PostgreSQL allows defaults only on trailing arguments, so the leading ones are required.
      // With arguments a, b, c and one default, {a, b} fits and {a, c} does not.
      for (qsizetype i = 0; i < f.args.size() - f.defaults; ++i)
        requiredGiven = requiredGiven && given.contains(f.args[i].name);
      if (allKnown && requiredGiven) return f;
    }
    return std::nullopt;
  };
  std::optional<FunctionInfo> function = matching(*catalog(db));
  if (!function) function = matching(*reloadCatalog(db));
  if (!function)
    throw restError(404, QStringLiteral("PGRST202"),
                    QStringLiteral("Could not find the function public.%1(%2) in the schema cache")
                        .arg(name, given.join(QStringLiteral(", "))),
                    QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single unnamed "
                                   "json/jsonb parameter, but no matches were found in the schema cache.")
                        .arg(name, given.join(QStringLiteral(", "))));

  QStringList call;
  QList<PgParam> params;
  for (const FunctionArg& a : function->args) {
    // An omitted argument is left out of the call, so its default applies; passing null would
    // override it.
    if (!arguments.contains(a.name)) continue;
    // Appended before the text is built, because the placeholder number is the new list size. The
    // first argument gives `"a" => $1::integer`.
    params.append(argumentText(arguments.value(a.name)));
    call << QStringLiteral("%1 => $%2::%3").arg(quoteIdentifier(a.name)).arg(params.size()).arg(a.type);
  }
  const QString invocation =
      QStringLiteral("public.%1(%2)").arg(quoteIdentifier(function->name), call.join(QStringLiteral(", ")));
  const bool isVoid = function->returnType == QLatin1String("void");
  QString statement;
  // Sets and single values both come back as one text cell, which is read below as the body. An
  // empty set gives `[]` and a null result gives `null`; a void function has no value to send.
  if (isVoid)
    statement = QStringLiteral("select ") + invocation;
  else if (function->returnsSet)
    statement = QStringLiteral("select coalesce(json_agg(_r), '[]'::json)::text from %1 _r").arg(invocation);
  else
    statement = QStringLiteral("select coalesce(to_json(%1), 'null'::json)::text").arg(invocation);

  QByteArray body;
  // GET passes the same flag as a table read, and POST the same as a table write.
  runAsCaller(db, caller, request, request.method == QLatin1String("GET"), [&](PgConnection& connection) {
    const PgResult r = connection.exec(statement, params);
    if (!isVoid) body = r.bytes(0, 0);
  });
  if (isVoid) return HttpResponse::empty(204);
  return HttpResponse::rawJson(200, body);
}
