// The first pull of a large store (20,000 products, 50,000 sales, 200,000 sale lines) from the local backend on
// loopback into a new device's record cache, against the same rows fetched by the same client alone plus the same
// rows written by plain SQLite statements in one transaction; then a sync cycle that finds nothing new. Run a
// release build: `cmake --build build/release --target bench_sync_pull zelmora-backend`, then
// `build/release/bench/bench_sync_pull`.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "await_task.h"
#include "backend_client_fixture.h"
#include "services/sync/sync_tables.h"
#include "sync_device.h"

namespace {

constexpr int kProducts = 20'000;
constexpr int kSales = 50'000;
constexpr int kLinesPerSale = 4;
// Used for both loops in main: three new devices, and three idle cycles on each, nine in all.
constexpr int kRounds = 3;

double secondsOf(const QElapsedTimer& timer) {
  return double(timer.nsecsElapsed()) / 1e9;
}

// The store's rows, written an hour in the past (the update-time triggers are held meanwhile), so that a later
// incremental pull finds nothing new.
void seed(LocalBackendFixture& backend, const QString& store) {
  backend.sql(QStringLiteral(
                  "alter table public.products disable trigger user; alter table public.sales disable trigger user;"
                  "alter table public.sale_items disable trigger user;"
                  "insert into public.products (id, user_id, name, price, cost_price, stock, updated_at) "
                  "select 'p' || n, '%1', 'منتج ' || n, 12.5, 9, 500, now() - interval '1 hour' "
                  "from generate_series(1, %2) n;"
                  "insert into public.sales (id, user_id, serial_number, total, items_count, payment_method, "
                  "updated_at) select 's' || n, '%1', n, 50, %4, 'نقداً', now() - interval '1 hour' "
                  "from generate_series(1, %3) n;"
                  "insert into public.sale_items (id, user_id, sale_id, product_id, product_name, price, "
                  "quantity, updated_at) select 's' || s || '-' || l, '%1', 's' || s, 'p' || (1 + (s * %4 + l) % %2), "
                  "'منتج', 12.5, 1, now() - interval '1 hour' from generate_series(1, %3) s, "
                  "generate_series(1, %4) l;"
                  "alter table public.products enable trigger user; alter table public.sales enable trigger user;"
                  "alter table public.sale_items enable trigger user;")
                  .arg(store)
                  .arg(kProducts)
                  .arg(kSales)
                  .arg(kLinesPerSale));
}

// The same rows written by plain statements in one transaction into a table shaped like the cache.
void writePlain(const QString& path, const QList<TableRecords>& tables) {
  sqlite3* db = nullptr;
  sqlite3_open(path.toUtf8().constData(), &db);
  // The table is emptied first because every round writes to the same file. The journal mode is
  // set before BEGIN, as SQLite cannot switch to WAL inside a transaction, and the transaction
  // stays open until the COMMIT below.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, target_table TEXT, "
               "record_id TEXT, json_data TEXT, UNIQUE(target_table, record_id)); DELETE FROM rows; BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  // One statement is prepared and reused for every row, so parsing the SQL is paid once.
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO rows (target_table, record_id, json_data) VALUES (?, ?, ?)", -1,
                     &insert, nullptr);
  for (const TableRecords& table : tables) {
    const QByteArray name = table.table.toUtf8();
    for (const QJsonObject& row : table.records) {
      const QByteArray id = row.value(QLatin1String("id")).toString().toUtf8();
      // Turning the row into JSON text is part of the baseline's time.
      const QByteArray json = QJsonDocument(row).toJson(QJsonDocument::Compact);
      // Lengths are in bytes of UTF-8, not characters. SQLITE_TRANSIENT makes SQLite copy the
      // value, so the byte arrays may go away after the step.
      sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, json.constData(), int(json.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // A statement has to be reset before it can be bound and run again.
      sqlite3_reset(insert);
    }
  }
  // Finalized before the close, since sqlite3_close refuses to close a connection that still has
  // open statements.
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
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
  const QString email = QStringLiteral("bench@shop.example");
  // This first client serves to learn the owner's user id, under which the rows are seeded; each
  // round signs in with a client of its own.
  auto firstClient = fixture.ownerClient(email);
  const QString store = firstClient->auth()->currentUser()->id;
  seed(fixture.backend, store);
  // 20,000 + 50,000 + 200,000 = 270,000 rows, the base of the rates printed at the end.
  const qint64 rows = kProducts + kSales + qint64(kSales) * kLinesPerSale;

  // Start values far above any real time, so the first measurement replaces them.
  double pulled = 1e9, bare = 1e9, cycle = 1e9;
  QTemporaryDir plainFolder;
  for (int r = 0; r < kRounds; ++r) {
    auto client = fixture.client();
    awaitTask(client->auth()->signInWithPassword(email, QStringLiteral("secret-pass")));
    // A new device is made each round, so that the pull is a first one again. It takes over the
    // client, which must be signed in before this and not used here afterwards.
    SyncDevice device(std::move(client));
    QElapsedTimer timer;
    timer.start();
    awaitTask(device.sync->initialPull());
    pulled = std::min(pulled, secondsOf(timer));
    // Checks that all 200,000 sale lines arrived, so a pull that stopped short is not reported as
    // a fast one. The read back happens after the time was taken.
    if (awaitTask(device.store.service->getCachedRecords("sale_items")).size() != kSales * kLinesPerSale) {
      out << "the first pull missed rows\n";
      return 1;
    }

    // Restarting the timer leaves the check out. From here it covers fetching every data table
    // through the same device and then writing the rows plainly.
    timer.start();
    QList<TableRecords> tables;
    for (const QString& table : SyncTables::dataTables())
      tables.append({table, awaitTask(device.sync->fetchTableData(table, store, table == "sales"))});
    writePlain(plainFolder.filePath("plain.sqlite"), tables);
    bare = std::min(bare, secondsOf(timer));

    // Runs on the device that has just pulled everything. The fastest cycle over all rounds is
    // kept.
    for (int c = 0; c < kRounds; ++c) {
      timer.start();
      device.runCycle();
      cycle = std::min(cycle, secondsOf(timer));
    }
  }

  out.setRealNumberNotation(QTextStream::FixedNotation);
  out.setRealNumberPrecision(2);
  // Each figure is the best of its own rounds, so the ratio may pair a pull and a baseline from
  // different rounds.
  out << rows << " rows, best of " << kRounds << " rounds\n";
  out << "fetch alone + plain SQLite: " << bare << " s, " << rows / bare << " rows per second\n";
  out << "first pull into the cache:  " << pulled << " s, " << rows / pulled << " rows per second, ratio "
      << pulled / bare << "\n";
  out << "cycle with nothing new:     " << cycle * 1000 << " ms\n";
  return 0;
}
