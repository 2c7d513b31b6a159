/*
 * Collects the parts of a table request in a value object and turns them into an HTTP call when it
 * is sent. The builder methods only store state; call() translates it into method, path, query,
 * Prefer header and body. Every awaited method ends in send(), which passes the call to the auth
 * client and normalises the answer to an array of rows. The static coroutines take the query by
 * value, so their frames own it across suspension.
 */
#include "services/backend/table_query.h"

#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include "core/errors.h"
#include "services/backend/auth_client.h"
#include "services/backend/rest_encoding.h"

namespace {

// Gives row-count failures found on this side the same code and status that PostgREST uses, so
// callers handle one kind of error.
BackendError notOneRow(qsizetype rows) {
  return BackendError(QStringLiteral("Cannot coerce the result to a single JSON object"), QStringLiteral("PGRST116"),
                      406, QStringLiteral("The result contains %1 rows").arg(rows));
}

// The union of the rows' keys: PostgREST needs one key set for every row of a bulk write.
QString columnsOf(const QJsonArray& rows) {
  // The list keeps the order of first appearance and the set drops repeats: rows with keys {a} and
  // {a, b} give a, then b.
  QStringList columns;
  QSet<QString> seen;
  for (const QJsonValue& row : rows) {
    for (const QString& key : row.toObject().keys()) {
      if (!seen.contains(key)) {
        seen.insert(key);
        columns << RestEncoding::listItem(key);
      }
    }
  }
  return columns.join(QLatin1Char(','));
}

}  // namespace

TableQuery::TableQuery(AuthClient* auth, QString table) : m_auth(auth), m_table(std::move(table)) {}

TableQuery& TableQuery::select(QString columns) {
  m_select = std::move(columns);
  return *this;
}

TableQuery& TableQuery::filter(RestFilter condition) {
  m_filters.append(std::move(condition));
  return *this;
}

TableQuery& TableQuery::order(QString column, SortOrder order, NullsOrder nulls) {
  // Builds a term such as "name.desc.nullslast". With NullsOrder::Default no suffix is added and
  // the server's own placement of nulls applies.
  QString term = column + (order == SortOrder::Descending ? QStringLiteral(".desc") : QStringLiteral(".asc"));
  if (nulls == NullsOrder::First) term += QStringLiteral(".nullsfirst");
  if (nulls == NullsOrder::Last) term += QStringLiteral(".nullslast");
  m_order << term;
  return *this;
}

TableQuery& TableQuery::limit(int rows) {
  m_limit = rows;
  return *this;
}

TableQuery& TableQuery::offset(int rows) {
  m_offset = rows;
  return *this;
}

TableQuery& TableQuery::timeout(std::chrono::milliseconds limit) {
  m_timeoutMs = int(limit.count());
  return *this;
}

TableQuery& TableQuery::insert(QJsonValue rows) {
  // The insert, upsert, update and remove calls share one mode field, so the last one called
  // decides the request.
  m_mode = Mode::Insert;
  m_body = std::move(rows);
  return *this;
}

TableQuery& TableQuery::upsert(QJsonValue rows, QString onConflict, OnDuplicate duplicates) {
  m_mode = Mode::Upsert;
  m_body = std::move(rows);
  m_onConflict = std::move(onConflict);
  m_duplicates = duplicates;
  return *this;
}

TableQuery& TableQuery::update(QJsonObject values) {
  m_mode = Mode::Update;
  m_body = std::move(values);
  return *this;
}

TableQuery& TableQuery::remove() {
  m_mode = Mode::Delete;
  return *this;
}

BackendCall TableQuery::call() const {
  BackendCall call;
  call.path = QStringLiteral("/rest/v1/") + RestEncoding::percent(m_table);
  QStringList query;
  const bool write = m_mode != Mode::Read;
  // A read names its columns even without select(), falling back to "*". For a write, a set
  // `m_select` also switches the Prefer header below to returning rows.
  if (!write || m_select)
    query << QStringLiteral("select=") + RestEncoding::percent(m_select.value_or(QStringLiteral("*")));
  for (const RestFilter& condition : m_filters) query << condition.queryParameter();
  if (!m_order.isEmpty()) query << QStringLiteral("order=") + RestEncoding::percent(m_order.join(QLatin1Char(',')));
  if (m_limit) query << QStringLiteral("limit=%1").arg(*m_limit);
  if (m_offset) query << QStringLiteral("offset=%1").arg(*m_offset);

  QStringList prefer;
  if (write) prefer << (m_select ? QStringLiteral("return=representation") : QStringLiteral("return=minimal"));
  switch (m_mode) {
    case Mode::Read:
      call.method = "GET";
      break;
    case Mode::Upsert:
      prefer << (m_duplicates == OnDuplicate::Ignore ? QStringLiteral("resolution=ignore-duplicates")
                                                     : QStringLiteral("resolution=merge-duplicates"));
      // Each name is trimmed and encoded separately, so "a, b" and "a,b" produce the same
      // parameter. Without names the parameter is omitted and the server uses the primary key.
      if (!m_onConflict.isEmpty()) {
        QStringList names;
        for (const QString& name : m_onConflict.split(QLatin1Char(',')))
          names << RestEncoding::listItem(name.trimmed());
        query << QStringLiteral("on_conflict=") + RestEncoding::percent(names.join(QLatin1Char(',')));
      }
      // An upsert is an insert with extra preferences, so it shares the POST and column handling
      // below.
      [[fallthrough]];
    case Mode::Insert:
      call.method = "POST";
      // Only an array needs the column list, since its rows may differ in keys; a single object
      // describes itself.
      if (m_body.isArray()) {
        query << QStringLiteral("columns=") + RestEncoding::percent(columnsOf(m_body.toArray()));
        prefer << QStringLiteral("missing=default");
      }
      break;
    case Mode::Update:
      call.method = "PATCH";
      break;
    case Mode::Delete:
      call.method = "DELETE";
      break;
  }
  // A body that is neither array nor object, such as the null a read starts with, leaves the call
  // without content.
  if (m_body.isArray())
    call.body = QJsonDocument(m_body.toArray()).toJson(QJsonDocument::Compact);
  else if (m_body.isObject())
    call.body = QJsonDocument(m_body.toObject()).toJson(QJsonDocument::Compact);
  if (!prefer.isEmpty()) call.addHeader("Prefer", prefer.join(QLatin1Char(',')).toLatin1());
  call.query = query.join(QLatin1Char('&'));
  call.timeoutMs = m_timeoutMs;
  return call;
}

QCoro::Task<QJsonArray> TableQuery::execute() const {
  return send(*this, false);
}

QCoro::Task<QJsonObject> TableQuery::single() const {
  // The lambda captures nothing and takes the query as a parameter, because parameters are copied
  // into the coroutine frame whereas captures would die with the temporary lambda at the first
  // suspension.
  return [](TableQuery query) -> QCoro::Task<QJsonObject> {
    const QJsonArray rows = co_await send(std::move(query), true);
    co_return rows.first().toObject();
  }(*this);
}

QCoro::Task<std::optional<QJsonObject>> TableQuery::maybeSingle() const {
  return sendMaybeSingle(*this);
}

QCoro::Task<QJsonArray> TableQuery::allPages() const {
  return sendAllPages(*this);
}

QCoro::Task<QJsonArray> TableQuery::send(TableQuery query, bool asObject) {
  if (!query.m_auth) throw BackendError(QStringLiteral("The backend client is gone"));
  BackendCall call = query.call();
  // This media type makes PostgREST answer with a bare object, and with an error when the result
  // is not exactly one row.
  if (asObject) call.addHeader("Accept", "application/vnd.pgrst.object+json");
  const BackendReply reply = co_await query.m_auth->authorizedSend(call);
  const QJsonValue json = reply.json();
  if (json.isArray()) co_return json.toArray();
  // A bare object is wrapped so that callers handle arrays alone; single() unwraps it again.
  if (json.isObject()) co_return QJsonArray{json};
  // Reached when the answer holds neither an array nor an object, for example an empty body. That
  // is an error for single() but an empty list for the others.
  if (asObject) throw notOneRow(0);
  co_return QJsonArray();
}

QCoro::Task<std::optional<QJsonObject>> TableQuery::sendMaybeSingle(TableQuery query) {
  const QJsonArray rows = co_await send(std::move(query), false);
  // Rows are counted here instead of asking for a single object, since that request would make
  // zero rows an error too. Two rows throw, none gives nullopt.
  if (rows.size() > 1) throw notOneRow(rows.size());
  if (rows.isEmpty()) co_return std::nullopt;
  co_return rows.first().toObject();
}

QCoro::Task<QJsonArray> TableQuery::sendAllPages(TableQuery query) {
  QJsonArray rows;
  // From offset 0, 2300 rows take three requests, at 0, 1000 and 2000, the last returning 300.
  // Exactly 2000 rows also take three, because only a short or empty page ends the loop.
  for (int start = query.m_offset.value_or(0);; start += kPageSize) {
    TableQuery page = query;
    // Works on a copy, keeping filters and order while replacing any limit set by the caller with
    // the page size.
    page.offset(start).limit(kPageSize);
    const QJsonArray pageRows = co_await send(page, false);
    for (const QJsonValue& row : pageRows) rows.append(row);
    if (pageRows.size() < kPageSize) break;
  }
  co_return rows;
}
