/*
 * Turns one committed row change into events for the sockets whose bindings match it. A change is
 * parked in m_pending while the pool reads its row once per reader key; each completion counts
 * readsLeft down and calls send, which empties the map from the oldest entry. Deletions skip the
 * row read and wait only for the table's column list. Whether a channel still wants the event is
 * checked again just before the push.
 */
#include "realtime/change_fanout.h"

#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <memory>

#include "core/database_pool.h"
#include "core/logging.h"
#include "core/pg_connection.h"
#include "realtime/realtime_read.h"
#include "realtime/realtime_socket.h"
#include "realtime/table_columns.h"

namespace {

// Inner quotes are doubled, so a"b becomes "a""b" and stays a single SQL identifier.
QString quotedName(const QString& name) {
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The channels of one reader that a change concerns, and what the row's read asks besides the row: one truth value
// per distinct filter of those channels.
struct ReaderRead {
  CallerIdentity caller;
  QStringList conditions;  // their parameters are $1, $2, ...; the row's key comes after them
  QList<PgParam> params;
  // Keyed by the filter's raw text: two channels asking for id=eq.5 share one condition, while "id
  // =eq.5" counts as another.
  QHash<QString, int> conditionOfFilter;
  struct Target {
    QPointer<RealtimeSocket> socket;
    QString topic;
    QString joinRef;
    QList<QPair<qint64, int>> bindings;  // binding id and its condition, -1 when it has no filter
  };
  QList<Target> targets;

  // Returns the filter's index in conditions, adding it on first sight. params and conditions grow
  // together, so the first filter gets index 0 and $1, the second index 1 and $2.
  int conditionFor(const PostgresChangeBinding& binding) {
    if (binding.column.isEmpty()) return -1;
    const auto known = conditionOfFilter.constFind(binding.filter);
    if (known != conditionOfFilter.constEnd()) return *known;
    params << binding.sqlParameter();
    conditions << binding.sqlCondition(int(params.size()));
    conditionOfFilter.insert(binding.filter, int(conditions.size()) - 1);
    return int(conditions.size()) - 1;
  }

  // With two filters and the key id, the text is select to_jsonb(t)::text, <first>, <second> from
  // "public"."items" t where t."id" = $3. Names cannot be bound as parameters, hence the quoting.
  QString sql(const RowChange& change, QList<PgParam>* allParams) const {
    QString text = QStringLiteral("select to_jsonb(t)::text");
    for (const QString& condition : conditions) text += QStringLiteral(", ") + condition;
    text += QStringLiteral(" from ") + quotedName(change.schema) + QLatin1Char('.') + quotedName(change.table) +
            QStringLiteral(" t where ");
    *allParams = params;
    for (auto it = change.key.constBegin(); it != change.key.constEnd(); ++it) {
      *allParams << (it->isNull() ? PgParam() : PgParam(it->toVariant().toString().toUtf8()));
      if (it != change.key.constBegin()) text += QStringLiteral(" and ");
      // The key value was appended just above, so size() is already its parameter number.
      text += QStringLiteral("t.") + quotedName(it.key()) + QStringLiteral(" = $") + QString::number(allParams->size());
    }
    return text;
  }
};

// Filled by the pool job and read by its completion callback, which share it through a shared_ptr.
// found stays false unless the query returned exactly one row.
struct ReadResult {
  bool found = false;
  QJsonObject record;
  QList<bool> passed;  // by condition
  QJsonArray columns;
};

}  // namespace

ChangeFanout::ChangeFanout(DatabasePool& pool, TableColumns& columns, QObject* parent)
    : QObject(parent), m_pool(pool), m_columns(columns) {}

void ChangeFanout::deliver(const RowChange& change, const QList<QPointer<RealtimeSocket>>& sockets) {
  // Without key columns the read would have an empty where clause, so such a change goes no
  // further.
  if (change.key.isEmpty()) return;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const bool deletion = change.type == QLatin1String("DELETE");
  Pending pending;
  pending.change = change;
  QHash<QString, ReaderRead> reads;
  for (const QPointer<RealtimeSocket>& socket : sockets) {
    if (!socket) continue;
    // The loop walks its own copy, which stays valid if expireChannel changes the socket's
    // channels.
    const QHash<QString, JoinedChannel> channels = socket->channels();
    for (const JoinedChannel& channel : channels) {
      if (channel.access.expired(now)) {
        socket->expireChannel(channel.topic);
        continue;
      }
      QList<const PostgresChangeBinding*> matching;
      for (const PostgresChangeBinding& binding : channel.bindings) {
        if (binding.matches(change)) matching << &binding;
      }
      if (matching.isEmpty()) continue;
      if (deletion) {
        // The row is gone, so its owner decides; a deletion carries only the key, and no filter can apply to it.
        if (!change.store.isEmpty() && change.store != channel.access.store &&
            channel.access.caller.role != QLatin1String("service_role"))
          continue;
        Delivery delivery{socket, channel.topic, channel.joinRef, {}, {}};
        for (const PostgresChangeBinding* binding : matching) delivery.ids << binding->id;
        pending.deliveries << delivery;
        continue;
      }
      // Channels with the same reader key land in one entry, and thus in one query. Their role and
      // claims are equal, so it does not matter which of them sets caller last.
      ReaderRead& read = reads[channel.access.readerKey];
      read.caller = channel.access.caller;
      ReaderRead::Target target{socket, channel.topic, channel.joinRef, {}};
      for (const PostgresChangeBinding* binding : matching)
        target.bindings.append({binding->id, read.conditionFor(*binding)});
      read.targets << target;
    }
  }
  if (pending.deliveries.isEmpty() && reads.isEmpty()) return;

  // Numbers only grow and QMap sorts by key, so the first entry is the oldest waiting change.
  const qint64 id = ++m_lastChange;
  // One count per reader, not per channel: three channels with two distinct reader keys give 2.
  // The entry is stored before a job is queued, so the callbacks can find it by id.
  pending.readsLeft = int(reads.size());
  m_pending.insert(id, pending);
  if (deletion) {
    // Nothing to read but the table's columns, which the event lists.
    m_pending[id].readsLeft = 1;
    auto columns = std::make_shared<QJsonArray>();
    m_pool.run([this, change, columns](PgConnection& db) { *columns = m_columns.of(db, change.schema, change.table); },
               this,
               [this, id, columns](std::exception_ptr) {
                 // The exception is ignored on purpose of order: after a failed lookup the column
                 // list is empty, but the deletion still goes out and does not hold back later
                 // changes.
                 m_pending[id].columns = *columns;
                 m_pending[id].readsLeft = 0;
                 send();
               });
    return;
  }
  for (const ReaderRead& read : std::as_const(reads)) {
    auto result = std::make_shared<ReadResult>();
    m_pool.run(
        [this, read, change, result](PgConnection& db) {
          QList<PgParam> params;
          const QString sql = read.sql(change, &params);
          *result = readAs(db, read.caller, [&](PgConnection& connection) {
            ReadResult found;
            const PgResult r = connection.exec(sql, params);
            // No row means that it has gone since the change or that this reader may not see it;
            // the reader's channels then get no event.
            if (r.rows() != 1) return found;
            found.found = true;
            found.record = QJsonDocument::fromJson(r.bytes(0, 0)).object();
            // Column 0 holds the row itself, so condition i is in column i + 1. Postgres writes a
            // true boolean as t.
            for (int i = 0; i < read.conditions.size(); ++i) found.passed << (r.text(0, i + 1) == QLatin1String("t"));
            return found;
          });
          // Only a found row leads to an event, so the column list is not looked up otherwise.
          if (result->found) result->columns = m_columns.of(db, change.schema, change.table);
        },
        this,
        [this, id, read, result](std::exception_ptr failure) {
          Pending& pending = m_pending[id];
          // Counted down on failure too; otherwise this change would stay at the head of the map
          // and block the later ones.
          --pending.readsLeft;
          if (failure) {
            try {
              std::rethrow_exception(failure);
            } catch (const HttpError& error) {
              qCWarning(lcServerRealtime).noquote()
                  << "[ChangeFanout] change of" << pending.change.table << "not delivered:" << error.response.body;
            } catch (const std::exception& error) {
              qCWarning(lcServerRealtime).noquote()
                  << "[ChangeFanout] change of" << pending.change.table << "not delivered:" << error.what();
            }
          } else if (result->found) {
            pending.columns = result->columns;
            for (const ReaderRead::Target& target : read.targets) {
              QJsonArray ids;
              // A binding without a filter has condition -1 and passes. With bindings 1 (-1), 2
              // (condition 0, false) and 3 (condition 1, true), ids becomes [1, 3]. A channel
              // whose ids stay empty gets no event.
              for (const auto& [bindingId, condition] : target.bindings) {
                if (condition < 0 || result->passed.value(condition)) ids << bindingId;
              }
              if (!ids.isEmpty())
                pending.deliveries << Delivery{target.socket, target.topic, target.joinRef, ids, result->record};
            }
          }
          send();
        });
  }
  send();
}

// Stops at the first change that still waits, even when later ones are complete. With readsLeft at
// 1, 0, 0 nothing leaves; once the first reaches 0, all three go out in order.
void ChangeFanout::send() {
  while (!m_pending.isEmpty() && m_pending.first().readsLeft == 0) {
    const Pending pending = m_pending.take(m_pending.firstKey());
    const RowChange& change = pending.change;
    for (const Delivery& delivery : pending.deliveries) {
      // A channel left or joined again since the change arrived no longer asked for it.
      if (!delivery.socket) continue;
      const auto channel = delivery.socket->channels().constFind(delivery.topic);
      if (channel == delivery.socket->channels().constEnd() || channel->joinRef != delivery.joinRef) continue;
      const QJsonObject data{{QStringLiteral("schema"), change.schema},
                             {QStringLiteral("table"), change.table},
                             {QStringLiteral("commit_timestamp"), change.commitTimestamp},
                             {QStringLiteral("type"), change.type},
                             {QStringLiteral("columns"), pending.columns},
                             {QStringLiteral("record"), delivery.record},
                             {QStringLiteral("old_record"), change.oldKey},
                             {QStringLiteral("errors"), QJsonValue::Null}};
      delivery.socket->push(delivery.topic, QStringLiteral("postgres_changes"),
                            QJsonObject{{QStringLiteral("ids"), delivery.ids}, {QStringLiteral("data"), data}},
                            delivery.joinRef);
    }
  }
}
