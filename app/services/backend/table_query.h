#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

#include "app_export.h"
#include "services/backend/backend_transport.h"
#include "services/backend/rest_filter.h"

class AuthClient;

enum class SortOrder { Ascending, Descending };
enum class NullsOrder { Default, First, Last };
// What an upsert does with a row whose key is already taken: replace the stored row, or keep it untouched.
enum class OnDuplicate { Merge, Ignore };

// One REST request on a table, built step by step and sent by one of the awaited calls at the end:
//
//   co_await client->from("warehouses").select().eq("is_deleted", false)
//       .order("is_default", SortOrder::Descending).execute();
//   co_await client->from("warehouses").upsert(row).select().single();
//   co_await client->from("warehouses").update({{"is_default", false}}).eq("user_id", storeId).execute();
//
// A read selects `*` unless select() names columns, which may embed related rows by a named foreign key
// ("*, items:stock_transfer_items(*, product:products(name))"). On a write, select() asks for the written rows back
// (Prefer: return=representation); without it a write answers an empty list.
// The query is a value: the awaited calls copy it, so it may be a temporary.
class APP_EXPORT TableQuery {
 public:
  // Rows per request of allPages(), and the most a hosted project answers in one.
  static constexpr int kPageSize = 1000;

  TableQuery(AuthClient* auth, QString table);

  TableQuery& select(QString columns = QStringLiteral("*"));
  // Conditions are ANDed. eq, in and anyOf (or) are written out; every other condition goes through filter():
  //   query.filter(RestFilter::gte("updated_at", since)).filter(RestFilter::is("barcode", QJsonValue::Null))
  TableQuery& filter(RestFilter condition);
  TableQuery& eq(QString column, QJsonValue value) {
    return filter(RestFilter::eq(std::move(column), std::move(value)));
  }
  TableQuery& in(QString column, QJsonArray values) {
    return filter(RestFilter::in(std::move(column), std::move(values)));
  }
  TableQuery& anyOf(QList<RestFilter> conditions) { return filter(RestFilter::anyOf(std::move(conditions))); }
  // Several calls sort by several keys, in the order given.
  TableQuery& order(QString column, SortOrder order = SortOrder::Ascending, NullsOrder nulls = NullsOrder::Default);
  TableQuery& limit(int rows);
  TableQuery& offset(int rows);
  // Gives up (as unanswered, status 0) when the server sends nothing for this long, instead of the transport's 30 s.
  TableQuery& timeout(std::chrono::milliseconds limit);

  // One object or an array of objects. An array is sent with the union of its rows' keys; a key a row lacks takes
  // the column's default where the server honours "missing=default", else null, so rows of one kind should carry
  // the same keys.
  TableQuery& insert(QJsonValue rows);
  // Insert, or replace (or, with OnDuplicate::Ignore, keep) the row with the same key: the primary key, or the
  // columns of `onConflict` ("a,b").
  TableQuery& upsert(QJsonValue rows, QString onConflict = {}, OnDuplicate duplicates = OnDuplicate::Merge);
  TableQuery& update(QJsonObject values);
  TableQuery& remove();

  // The rows (an empty list for a write without select()).
  QCoro::Task<QJsonArray> execute() const;
  // Exactly one row; otherwise BackendError PGRST116 (406).
  QCoro::Task<QJsonObject> single() const;
  // At most one row: none for no row, BackendError PGRST116 for several.
  QCoro::Task<std::optional<QJsonObject>> maybeSingle() const;
  // A read of every row, kPageSize at a time from the query's offset, while the page just read was full; the
  // pages joined in order. Order by a unique column so that pages neither overlap nor skip.
  QCoro::Task<QJsonArray> allPages() const;

  // The request as it will be sent.
  BackendCall call() const;

 private:
  enum class Mode { Read, Insert, Upsert, Update, Delete };
  static QCoro::Task<QJsonArray> send(TableQuery query, bool asObject);
  static QCoro::Task<std::optional<QJsonObject>> sendMaybeSingle(TableQuery query);
  static QCoro::Task<QJsonArray> sendAllPages(TableQuery query);

  QPointer<AuthClient> m_auth;
  QString m_table;
  Mode m_mode = Mode::Read;
  std::optional<QString> m_select;
  QList<RestFilter> m_filters;
  QStringList m_order;
  std::optional<int> m_limit;
  std::optional<int> m_offset;
  QJsonValue m_body;
  QString m_onConflict;
  OnDuplicate m_duplicates = OnDuplicate::Merge;
  int m_timeoutMs = 0;
};
