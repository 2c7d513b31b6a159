// Pushing 2,000 queued operations of a working day (sales, their lines, the stock deltas of each line's product and
// warehouse row, and the payment rows) to the local backend on loopback, for a store that already holds 20,000 sales
// of 40,000 lines, as the push runs (with its pause after every 50 requests) and without the pause, against the same
// rows sent straight through the same client in bulk requests with the stock changes in batches (its baseline). Wall
// and CPU time of this process (the backend's is apart). Run `taskset -c 0,1 scripts/bench sync_push`.
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QTextStream>
#include <algorithm>
#include <chrono>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/utils/date_time.h"
#include "services/localdb/sync_operations.h"
#include "stopwatch.h"
#include "sync_device.h"

namespace {

constexpr int kSales = 250;  // eight operations each
// The sales the store holds before the day: the backend checks each delta against its invoice among them.
constexpr int kHistorySales = 20000;
constexpr int kProducts = 200;
constexpr int kRounds = 3;

struct Operation {
  QString table;
  QString operation;
  QString recordId;
  QJsonObject payload;
};

QString productId(int i) {
  return QStringLiteral("p%1").arg(i);
}

// Sales of two lines each, their ids under `prefix`. As the repository queues them, in queue order, with the stock
// deltas of each line and the payment row; the store's history without them.
QList<Operation> sales(const QString& prefix, int count, const QString& storeId, bool asQueued) {
  const QString now = DateTime::nowUtc().toIsoString();
  QList<Operation> day;
  for (int s = 0; s < count; ++s) {
    const QString sale = prefix + QStringLiteral("-s%1").arg(s);
    day.append({"sales",
                SyncOperation::kInsert,
                sale,
                {{"id", sale},
                 {"user_id", storeId},
                 {"serial_number", s + 1},
                 {"date", now},
                 {"total", 37.5},
                 {"items_count", 2},
                 {"payment_type", "cash"},
                 {"payment_method", "نقداً"},
                 {"amount_paid", 37.5},
                 {"warehouse_id", "w1"},
                 {"updated_at", now}}});
    QList<Operation> deltas;
    for (int l = 0; l < 2; ++l) {
      const QString product = productId((s * 2 + l) % kProducts);
      const QString line = sale + QStringLiteral("-l%1").arg(l);
      day.append({"sale_items",
                  SyncOperation::kInsert,
                  line,
                  {{"id", line},
                   {"user_id", storeId},
                   {"sale_id", sale},
                   {"product_id", product},
                   {"product_name", "منتج"},
                   {"price", 12.5},
                   {"cost_price", 9},
                   {"quantity", 1 + l},
                   {"warehouse_id", "w1"},
                   {"updated_at", now}}});
      // As a sale queues them: the change's kind and its invoice, which the backend checks holds the product.
      deltas.append(
          {"products",
           SyncOperation::kStockDelta,
           line + "-dp",
           {{"product_id", product}, {"delta", -(1 + l)}, {"kind", "sale"}, {"reason", "sale"}, {"invoice_id", sale}}});
      deltas.append({"warehouse_stocks",
                     SyncOperation::kStockDelta,
                     line + "-dw",
                     {{"warehouse_id", "w1"},
                      {"product_id", product},
                      {"delta", -(1 + l)},
                      {"kind", "sale"},
                      {"invoice_id", sale}}});
    }
    if (!asQueued) continue;
    day.append(deltas);
    day.append({"vault_transactions",
                SyncOperation::kUpsert,
                sale + "-v",
                {{"id", sale + "-v"},
                 {"user_id", storeId},
                 {"title", "مبيعات"},
                 {"amount", 37.5},
                 {"date", now},
                 {"type", "deposit"},
                 {"notes", sale},
                 {"updated_at", now}}});
  }
  return day;
}

// A working day's operations; ids are new in every round.
QList<Operation> workingDay(int round, const QString& storeId) {
  return sales(QStringLiteral("r%1").arg(round), kSales, storeId, true);
}

// The baseline: the same rows straight through the client, each table's rows in bulk requests of at most
// QueuePush::kBulkRows and the stock changes in queue order, QueuePush::kDeltaBatch to a call of the batch procedure
// (the least a push can send them in).
QCoro::Task<void> sendInBulk(BackendClient* client, QList<Operation> day) {
  QHash<QString, QJsonArray> rows;
  QStringList tables;
  QJsonArray deltas;
  for (const Operation& op : day) {
    if (op.operation == SyncOperation::kStockDelta) {
      QJsonObject delta = op.payload;
      delta.insert("id", op.recordId);
      deltas.append(delta);
      continue;
    }
    if (!tables.contains(op.table)) tables << op.table;
    rows[op.table].append(op.payload);
  }
  // Each table's rows, then the deltas: parts of at most `size`, each one request.
  QList<std::pair<QString, QJsonArray>> requests;
  const auto parts = [&](const QString& target, const QJsonArray& all, qsizetype size) {
    for (qsizetype start = 0; start < all.size(); start += size) {
      QJsonArray part;
      for (qsizetype i = start; i < std::min<qsizetype>(all.size(), start + size); ++i) part.append(all[i]);
      requests.append({target, part});
    }
  };
  for (const QString& table : tables) parts(table, rows.value(table), QueuePush::kBulkRows);
  parts(QString(), deltas, QueuePush::kDeltaBatch);
  for (const auto& [table, part] : requests) {
    if (!table.isEmpty()) {
      co_await client->from(table).upsert(part).execute();
      continue;
    }
    // GCC 12 coroutine workaround: see docs/architecture.md (arguments named first).
    const QJsonObject arguments{{"p_deltas", part}};
    co_await client->rpc(QStringLiteral("apply_stock_deltas"), arguments);
  }
}

void queue(SyncDevice& device, const QList<Operation>& day) {
  for (const Operation& op : day) device.queue(op.table, op.operation, op.recordId, op.payload);
}

// The best of the rounds, by wall time.
struct Timing {
  double wallMs = 1e12;
  double cpuMs = 0;

  void take(const Stopwatch& watch) {
    if (watch.wallMs() >= wallMs) return;
    wallMs = watch.wallMs();
    cpuMs = watch.cpuMs();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  BackendClientFixture fixture;
  if (!fixture.start()) {
    out << "the local backend did not start: " << fixture.backend.error() << "\n";
    return 1;
  }
  SyncDevice device(fixture.ownerClient(QStringLiteral("bench@shop.example")));
  const QString store = device.storeId();
  QJsonArray products;
  for (int i = 0; i < kProducts; ++i)
    products.append(QJsonObject{{"id", productId(i)}, {"user_id", store}, {"name", "منتج"}, {"stock", 1e5}});
  awaitTask(device.client->from("products").upsert(products).execute());
  awaitTask(device.client->from("warehouses")
                .upsert(QJsonObject{{"id", "w1"}, {"user_id", store}, {"name", "main"}})
                .execute());

  awaitTask(sendInBulk(device.client.get(), sales(QStringLiteral("h"), kHistorySales, store, false)));

  const qsizetype operations = workingDay(0, store).size();
  Timing bare, pushed, paused;
  int round = 0;
  const auto push = [&](Timing& timing, std::chrono::milliseconds pause) {
    queue(device, workingDay(++round, store));
    device.sync->setPushPause(pause);
    const Stopwatch watch;
    awaitTask(device.sync->pushPendingOperations());
    timing.take(watch);
    const bool delivered = awaitTask(device.store.service->getPendingOperations()).isEmpty();
    awaitTask(device.store.service->cleanSyncedOperations());
    return delivered;
  };
  for (int r = 0; r < kRounds; ++r) {
    const QList<Operation> bareDay = workingDay(++round, store);
    const Stopwatch watch;
    awaitTask(sendInBulk(device.client.get(), bareDay));
    bare.take(watch);
    if (!push(pushed, std::chrono::milliseconds(0)) || !push(paused, QueuePush::kPause)) {
      out << "some operations were not delivered\n";
      return 1;
    }
  }

  out.setRealNumberNotation(QTextStream::FixedNotation);
  out.setRealNumberPrecision(2);
  const auto line = [&](const QString& what, const Timing& timing) {
    out << what << ": " << operations * 1000 / timing.wallMs << " operations per second (" << timing.wallMs
        << " ms wall, " << timing.cpuMs << " ms CPU of this process)\n";
  };
  out << operations << " operations, best of " << kRounds << " rounds; stock deltas " << QueuePush::kDeltaBatch
      << " to a request in the baseline and the push\n";
  line(QStringLiteral("baseline, the rows in bulk requests, stock deltas in batches"), bare);
  line(QStringLiteral("push without the pause"), pushed);
  line(QStringLiteral("push as it runs, with the 300 ms pause after every 50 requests"), paused);
  const double rate = operations * 1000 / paused.wallMs;
  const double ratio = paused.wallMs / bare.wallMs;
  out << "push as it runs: ratio " << ratio << " to the baseline (" << pushed.wallMs / bare.wallMs
      << " without the pause)\n";
  out << "goal of 1000 operations per second: " << (rate >= 1000 ? "met" : "not met") << " (" << rate << ")\n";
  out << "goal of a ratio of at most 1.5: " << (ratio <= 1.5 ? "met" : "not met") << " (" << ratio << ")\n";
  return 0;
}
