// Pushing 2,000 queued operations of a working day (sales, their lines, the stock deltas of each line's product and
// warehouse row, and the payment rows) to the local backend on loopback, against the same rows sent in bulk
// requests and the stock changes one call each through the same client: one call at a time (the least a push sent
// in order can take), and as many at once as the push sends (its baseline). Wall and CPU time of this process (the
// backend's is apart). Run `scripts/bench sync_push`.
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <vector>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/utils/date_time.h"
#include "services/localdb/sync_operations.h"
#include "stopwatch.h"
#include "sync_device.h"

namespace {

constexpr int kSales = 250;  // eight operations each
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

// The operations as the repository queues them, in queue order; ids are new in every round.
QList<Operation> workingDay(int round, const QString& storeId) {
  const QString now = DateTime::nowUtc().toIsoString();
  QList<Operation> day;
  for (int s = 0; s < kSales; ++s) {
    const QString sale = QStringLiteral("r%1-s%2").arg(round).arg(s);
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
      deltas.append({"products",
                     SyncOperation::kStockDelta,
                     line + "-dp",
                     {{"product_id", product}, {"delta", -(1 + l)}, {"reason", "sale"}}});
      deltas.append({"warehouse_stocks",
                     SyncOperation::kStockDelta,
                     line + "-dw",
                     {{"warehouse_id", "w1"}, {"product_id", product}, {"delta", -(1 + l)}}});
    }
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

QCoro::Task<void> sendDelta(BackendClient* client, Operation op) {
  if (op.table == QLatin1String("warehouse_stocks")) {
    const QJsonObject arguments{{"p_operation_id", op.recordId},
                                {"p_warehouse_id", op.payload["warehouse_id"]},
                                {"p_product_id", op.payload["product_id"]},
                                {"p_delta", op.payload["delta"]}};
    co_await client->rpc(QStringLiteral("apply_warehouse_stock_delta"), arguments);
  } else {
    const QJsonObject arguments{
        {"p_operation_id", op.recordId}, {"p_product_id", op.payload["product_id"]}, {"p_delta", op.payload["delta"]}};
    co_await client->rpc(QStringLiteral("apply_product_stock_delta"), arguments);
  }
}

// One line of calls: its deltas one after the other.
QCoro::Task<void> sendDeltas(BackendClient* client, QList<Operation> deltas) {
  for (const Operation& op : deltas) co_await sendDelta(client, op);
}

// The baselines: the same rows straight through the client, each table's rows in bulk requests of at most
// QueuePush::kBulkRows (the least a push can send them in) and each stock change one call to its procedure, as the
// push must send it: on `lines` lines at once, a product's changes on one line in their order.
QCoro::Task<void> sendInBulk(BackendClient* client, QList<Operation> day, int lines) {
  QHash<QString, QJsonArray> rows;
  QStringList tables;
  for (const Operation& op : day) {
    if (op.operation == SyncOperation::kStockDelta) continue;
    if (!tables.contains(op.table)) tables << op.table;
    rows[op.table].append(op.payload);
  }
  for (const QString& table : tables) {
    const QJsonArray all = rows.value(table);
    for (qsizetype start = 0; start < all.size(); start += QueuePush::kBulkRows) {
      QJsonArray part;
      for (qsizetype i = start; i < std::min<qsizetype>(all.size(), start + QueuePush::kBulkRows); ++i)
        part.append(all[i]);
      co_await client->from(table).upsert(part).execute();
    }
  }
  QList<QList<Operation>> deltas(lines);
  for (const Operation& op : day) {
    if (op.operation != SyncOperation::kStockDelta) continue;
    // "p<n>": products spread evenly over the lines.
    deltas[op.payload["product_id"].toString().mid(1).toInt() % lines].append(op);
  }
  std::vector<QCoro::Task<void>> running;
  for (const QList<Operation>& line : std::as_const(deltas)) running.push_back(sendDeltas(client, line));
  for (QCoro::Task<void>& line : running) co_await line;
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

  const qsizetype operations = workingDay(0, store).size();
  Timing serial, bare, pushed;
  int round = 0;
  for (int r = 0; r < kRounds; ++r) {
    Stopwatch watch;
    awaitTask(sendInBulk(device.client.get(), workingDay(++round, store), 1));
    serial.take(watch);

    const QList<Operation> bareDay = workingDay(++round, store);
    watch.restart();
    awaitTask(sendInBulk(device.client.get(), bareDay, QueuePush::kDeltasInFlight));
    bare.take(watch);

    queue(device, workingDay(++round, store));
    device.sync->setPushPause(std::chrono::milliseconds(0));
    watch.restart();
    awaitTask(device.sync->pushPendingOperations());
    pushed.take(watch);
    awaitTask(device.store.service->cleanSyncedOperations());
  }

  queue(device, workingDay(++round, store));
  device.sync->setPushPause(QueuePush::kPause);
  Timing paused;
  Stopwatch watch;
  awaitTask(device.sync->pushPendingOperations());
  paused.take(watch);
  if (!awaitTask(device.store.service->getPendingOperations()).isEmpty()) {
    out << "some operations were not delivered\n";
    return 1;
  }

  out.setRealNumberNotation(QTextStream::FixedNotation);
  out.setRealNumberPrecision(2);
  const auto line = [&](const QString& what, const Timing& timing) {
    out << what << ": " << operations * 1000 / timing.wallMs << " operations per second (" << timing.wallMs
        << " ms wall, " << timing.cpuMs << " ms CPU of this process)\n";
  };
  out << operations << " operations, best of " << kRounds << " rounds; stock deltas " << QueuePush::kDeltasInFlight
      << " calls at once in the baseline and the push\n";
  line(QStringLiteral("the rows in bulk requests, one stock delta call at a time"), serial);
  line(QStringLiteral("baseline, the rows in bulk requests, stock delta calls at once"), bare);
  line(QStringLiteral("push without the pause"), pushed);
  line(QStringLiteral("push with the 300 ms pause after every 50 requests"), paused);
  const double rate = operations * 1000 / pushed.wallMs;
  const double ratio = pushed.wallMs / bare.wallMs;
  out << "push without the pause: ratio " << ratio << " to the baseline, " << paused.wallMs / bare.wallMs
      << " with the pause\n";
  out << "goal of 1000 operations per second: " << (rate >= 1000 ? "met" : "not met") << " (" << rate << ")\n";
  out << "goal of a ratio of at most 1.5: " << (ratio <= 1.5 ? "met" : "not met") << " (" << ratio << ")\n";
  return 0;
}
