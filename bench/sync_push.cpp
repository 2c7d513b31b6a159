// Pushing 2,000 queued operations of a working day (sales, their lines, the stock deltas of each line's product and
// warehouse row, and the payment rows) to the local backend on loopback, against the same rows sent in bulk
// requests (and the stock changes one call each) through the same client. Run a release build:
// `cmake --build build/release --target bench_sync_push zelmora-backend`, then `build/release/bench/bench_sync_push`.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QTextStream>
#include <algorithm>
#include <chrono>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "core/utils/date_time.h"
#include "services/localdb/sync_operations.h"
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

// The baseline: the same rows straight through the client, each table's rows in bulk requests of at most
// QueuePush::kBulkRows (the least a push can send them in) and each stock change one call to its procedure, as the
// push must send it.
QCoro::Task<void> sendInBulk(BackendClient* client, QList<Operation> day) {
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
  for (const Operation& op : day) {
    if (op.operation != SyncOperation::kStockDelta) continue;
    if (op.table == QLatin1String("warehouse_stocks")) {
      const QJsonObject arguments{{"p_operation_id", op.recordId},
                                  {"p_warehouse_id", op.payload["warehouse_id"]},
                                  {"p_product_id", op.payload["product_id"]},
                                  {"p_delta", op.payload["delta"]}};
      co_await client->rpc(QStringLiteral("apply_warehouse_stock_delta"), arguments);
    } else {
      const QJsonObject arguments{{"p_operation_id", op.recordId},
                                  {"p_product_id", op.payload["product_id"]},
                                  {"p_delta", op.payload["delta"]}};
      co_await client->rpc(QStringLiteral("apply_product_stock_delta"), arguments);
    }
  }
}

void queue(SyncDevice& device, const QList<Operation>& day) {
  for (const Operation& op : day) device.queue(op.table, op.operation, op.recordId, op.payload);
}

double secondsOf(const QElapsedTimer& timer) {
  return double(timer.nsecsElapsed()) / 1e9;
}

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
  double bare = 1e9, pushed = 1e9;
  int round = 0;
  for (int r = 0; r < kRounds; ++r) {
    QElapsedTimer timer;
    const QList<Operation> bareDay = workingDay(++round, store);
    timer.start();
    awaitTask(sendInBulk(device.client.get(), bareDay));
    bare = std::min(bare, secondsOf(timer));

    queue(device, workingDay(++round, store));
    device.sync->setPushPause(std::chrono::milliseconds(0));
    timer.start();
    awaitTask(device.sync->pushPendingOperations());
    pushed = std::min(pushed, secondsOf(timer));
    awaitTask(device.store.service->cleanSyncedOperations());
  }

  queue(device, workingDay(++round, store));
  device.sync->setPushPause(QueuePush::kPause);
  QElapsedTimer timer;
  timer.start();
  awaitTask(device.sync->pushPendingOperations());
  const double paused = secondsOf(timer);
  if (!awaitTask(device.store.service->getPendingOperations()).isEmpty()) {
    out << "some operations were not delivered\n";
    return 1;
  }

  out.setRealNumberNotation(QTextStream::FixedNotation);
  out.setRealNumberPrecision(2);
  out << operations << " operations, best of " << kRounds << " rounds\n";
  out << "baseline, the rows in bulk requests: " << operations / bare << " operations per second\n";
  out << "push without the pause:   " << operations / pushed << " operations per second, ratio " << pushed / bare
      << " (goal: at least 1000 per second, ratio at most 1.5)\n";
  out << "push with the 300 ms pause after every 50 requests: " << operations / paused
      << " operations per second, ratio " << paused / bare << "\n";
  return 0;
}
