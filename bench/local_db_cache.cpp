// Loading 100,000 cached product documents into memory, and a cache write with its queued operation, each against
// the same statements issued directly through the SQLite C API on the same file with the program's settings.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <functional>

#include "services/localdb/local_db_service.h"
#include "services/localdb/record_json.h"

namespace {

constexpr int kProducts = 100'000;
constexpr int kLoadRounds = 5;
// The number of writes in one round; round times are divided by it to give the cost of a single
// write.
constexpr int kWrites = 2'000;
constexpr int kWriteRounds = 5;

// The id is a new UUID on each call, so two calls with the same index give different records. The
// write rounds therefore take their documents from the list that seeded the store.
QJsonObject product(int index) {
  return {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
          {"name", QStringLiteral("منتج رقم %1").arg(index)},
          {"barcode", QStringLiteral("622%1").arg(index, 10, 10, QLatin1Char('0'))},
          {"category", QStringLiteral("مواد غذائية")},
          {"unit", QStringLiteral("قطعة")},
          {"price", 12.5 + index % 100},
          {"cost_price", 10.25 + index % 90},
          {"wholesale_price", 11.0},
          {"half_wholesale_price", 11.75},
          {"stock", index % 500},
          {"min_stock", 5},
          {"conversion_factor", 12},
          {"is_sub_unit", false},
          {"sub_unit_price", 0},
          {"supplier", QStringLiteral("مورد %1").arg(index % 40)},
          {"updated_at", "2026-12-01T10:15:30"},
          {"is_deleted", false}};
}

QJsonObject deltaPayload(const QString& productId) {
  return {{"product_id", productId}, {"delta", -1}};
}

// The median of `rounds` timings of `run`, in milliseconds; `prepare` runs untimed before each round.
double medianMs(
    int rounds, const std::function<void()>& run, const std::function<void()>& prepare = [] {}) {
  QList<double> times;
  for (int i = 0; i < rounds; ++i) {
    prepare();
    QElapsedTimer timer;
    timer.start();
    run();
    // Nanoseconds divided by 1e6 keep the fraction of a millisecond that a whole-number reading
    // would drop.
    times.append(timer.nsecsElapsed() / 1e6);
  }
  // Five rounds leave the middle one at index 2; an even count would give the upper of the two
  // middle values.
  std::sort(times.begin(), times.end());
  return times.at(times.size() / 2);
}

// A second connection to the same file that bypasses the service. It owns the handle and must not
// be copied, since each copy would close it again. Statements prepared on it have to be finalized
// before it goes, because sqlite3_close refuses to close a connection that still has some.
struct Direct {
  sqlite3* db = nullptr;
  explicit Direct(const QString& path) {
    sqlite3_open(path.toUtf8().constData(), &db);
    // The program's own settings (AppDatabase::prepare): a commit is on disk when it returns.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA temp_store = MEMORY;", nullptr,
                 nullptr, nullptr);
  }
  ~Direct() { sqlite3_close(db); }
  // The caller owns the statement and finalizes it. It stays null if the SQL does not compile, for
  // instance when a table it names does not exist yet.
  sqlite3_stmt* prepare(const char* sql) const {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return statement;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
  QTextStream out(stdout);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("zelmora.db.sqlite"));

  // Kept for the whole run: the write rounds below change records by the ids that were seeded
  // here.
  QList<QJsonObject> products;
  products.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) products.append(product(i));
  {
    // The block ends this service before any timing, so the load rounds start from the file and
    // not from what the seeding service holds.
    LocalDbService seed(path);
    seed.init();
    QCoro::waitFor(seed.cacheRecords(QStringLiteral("products"), products));
  }
  out << "products: " << kProducts << ", document size about "
      << QJsonDocument(products.first()).toJson(QJsonDocument::Compact).size() << " bytes\n";

  // Load: a fresh service each round, its file already open, so the round is the table load alone.
  QList<double> loads;
  for (int round = 0; round < kLoadRounds; ++round) {
    LocalDbService service(path);
    service.init();
    // Asks about another table, so the timed call below is this service's first request for the
    // products.
    QCoro::waitFor(service.hasCachedData(QStringLiteral("warehouses")));
    QElapsedTimer timer;
    timer.start();
    const qsizetype count = QCoro::waitFor(service.getCachedRecords(QStringLiteral("products"))).size();
    loads.append(timer.nsecsElapsed() / 1e6);
    // A short load would look like a fast one, so a wrong count ends the run.
    if (count != kProducts) qFatal("loaded %lld products", qlonglong(count));
  }
  std::sort(loads.begin(), loads.end());
  const double load = loads.at(loads.size() / 2);

  Direct direct(path);
  // Compiled once and reused by all ten direct rounds, so their times hold no SQL parsing.
  sqlite3_stmt* select =
      direct.prepare("SELECT record_id, json_data FROM data_cache WHERE target_table = ? ORDER BY id;");
  // Steps through every product row, with or without parsing its JSON, so the two baselines differ
  // only by the decoding. The reset comes first because SQLite rejects a bind on a statement that
  // has been stepped and not reset.
  auto directSelect = [&](bool decode) {
    sqlite3_reset(select);
    sqlite3_bind_text(select, 1, "products", -1, SQLITE_STATIC);
    qsizetype rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      const auto* json = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      // Asked for after the text, so it is the length in bytes of the UTF-8 form that the pointer
      // refers to.
      const int size = sqlite3_column_bytes(select, 1);
      if (decode) {
        // fromRawData wraps SQLite's buffer without copying it. The buffer is valid only until the
        // next step, and the parsed document is gone by then.
        rows += QJsonDocument::fromJson(QByteArray::fromRawData(json, size)).object().size() > 0;
      } else {
        // Touches both columns without parsing, so the row is really read.
        rows += id[0] != 0 && size > 0;
      }
    }
    return rows;
  };
  const double rawLoad = medianMs(kLoadRounds, [&] { directSelect(false); });
  const double decodedLoad = medianMs(kLoadRounds, [&] { directSelect(true); });
  sqlite3_finalize(select);

  out << "load 100,000 products into memory: " << load << " ms\n"
      << "  direct statement, rows stepped: " << rawLoad << " ms (ratio " << load / rawLoad << ")\n"
      << "  direct statement plus JSON decode: " << decodedLoad << " ms (ratio " << load / decodedLoad << ")\n";

  // One cached record write plus one queued operation, awaited one after the other as the repository does.
  LocalDbService service(path);
  service.init();
  // Reads the products once before the timing, so that a first load cannot fall into a write
  // round.
  QCoro::waitFor(service.getCachedRecords(QStringLiteral("products")));
  // Runs untimed before each round. Every round queues 2,000 operations, so without it the fifth
  // would start on a queue of 8,000 rows.
  auto emptyQueue = [&] {
    QCoro::waitFor(service.database().run(
        [](SqliteConnection& connection) { connection.execute(QStringLiteral("DELETE FROM sync_queue;")); }));
  };
  // Literals inside a coroutine trip GCC 12 ("array used as initializer"), so the texts are made outside.
  const QString table = QStringLiteral("products");
  const QString operation = QStringLiteral("stock_delta");
  const QString stockKey = QStringLiteral("stock");
  // The captures live in the lambda object and not in the coroutine's frame, so the lambda must
  // outlive the task; waiting for it on the spot ensures that.
  auto writes = [&]() -> QCoro::Task<void> {
    for (int i = 0; i < kWrites; ++i) {
      // A copy, so the seeded list stays as it was and each round writes the same documents.
      QJsonObject changed = products.at(i);
      changed.insert(stockKey, i);
      const QString id = recordIdOf(changed);
      co_await service.updateCacheRecord(table, id, changed);
      co_await service.enqueueOperation(table, operation, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        deltaPayload(id));
    }
  };
  // Per write, in milliseconds: a round of 500 ms gives 0.25, printed as 250 us.
  const double serviceWrite = medianMs(
                                  kWriteRounds, [&] { QCoro::waitFor(writes()); }, emptyQueue) /
                              kWrites;
  auto transactions = [&]() -> QCoro::Task<void> {
    for (int i = 0; i < kWrites; ++i) {
      QJsonObject changed = products.at(i);
      changed.insert(stockKey, i);
      const QString id = recordIdOf(changed);
      const QString operationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
      // The job captures the loop's locals by reference. They stay alive in the suspended
      // coroutine until the job has finished.
      co_await service.runInTransaction([&](LocalStore& store) {
        store.cache.updateCacheRecord(table, id, changed);
        store.queue.enqueueOperation(table, operation, operationId, deltaPayload(id));
      });
    }
  };
  const double serviceTransaction = medianMs(
                                        kWriteRounds, [&] { QCoro::waitFor(transactions()); }, emptyQueue) /
                                    kWrites;
  auto roundTrips = [&]() -> QCoro::Task<void> {
    for (int i = 0; i < kWrites; ++i) co_await service.hasCachedData(table);
  };
  const double roundTrip = medianMs(kWriteRounds, [&] { QCoro::waitFor(roundTrips()); }) / kWrites;
  // Ends the service's part before the direct connection writes to the same file, as SQLite allows
  // one writer at a time.
  service.onClose();

  sqlite3_stmt* upsert = direct.prepare(
      "INSERT OR REPLACE INTO data_cache (target_table, record_id, json_data, cached_at) VALUES (?, ?, ?, ?);");
  sqlite3_stmt* enqueue = direct.prepare(
      "INSERT INTO sync_queue (target_table, operation, record_id, payload, created_at) VALUES (?, ?, ?, ?, ?);");
  const double directWrite =
      medianMs(
          kWriteRounds,
          [&] {
            // Building and encoding the JSON is inside the timed part, so the baseline bears that
            // cost too.
            for (int i = 0; i < kWrites; ++i) {
              QJsonObject changed = products.at(i);
              changed.insert(QStringLiteral("stock"), i);
              const QByteArray id = changed.value(QStringLiteral("id")).toString().toUtf8();
              const QByteArray json = QJsonDocument(changed).toJson(QJsonDocument::Compact);
              // One transaction for the two, as the store's job makes them.
              sqlite3_exec(direct.db, "BEGIN", nullptr, nullptr, nullptr);
              sqlite3_reset(upsert);
              sqlite3_bind_text(upsert, 1, "products", -1, SQLITE_STATIC);
              // SQLITE_STATIC makes SQLite keep the pointer without copying, so the byte arrays
              // must live until the step below; they last to the end of the iteration.
              sqlite3_bind_text(upsert, 2, id.constData(), int(id.size()), SQLITE_STATIC);
              sqlite3_bind_text(upsert, 3, json.constData(), int(json.size()), SQLITE_STATIC);
              sqlite3_bind_int64(upsert, 4, QDateTime::currentSecsSinceEpoch());
              sqlite3_step(upsert);
              const QByteArray operationId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
              const QByteArray payload =
                  QJsonDocument(QJsonObject{{"product_id", QString::fromUtf8(id)}, {"delta", -1}})
                      .toJson(QJsonDocument::Compact);
              sqlite3_reset(enqueue);
              sqlite3_bind_text(enqueue, 1, "products", -1, SQLITE_STATIC);
              sqlite3_bind_text(enqueue, 2, "stock_delta", -1, SQLITE_STATIC);
              sqlite3_bind_text(enqueue, 3, operationId.constData(), int(operationId.size()), SQLITE_STATIC);
              sqlite3_bind_text(enqueue, 4, payload.constData(), int(payload.size()), SQLITE_STATIC);
              sqlite3_bind_int64(enqueue, 5, QDateTime::currentSecsSinceEpoch());
              sqlite3_step(enqueue);
              // Committing inside the loop makes every pair pay for its own sync to disk, as each
              // service job does.
              sqlite3_exec(direct.db, "COMMIT", nullptr, nullptr, nullptr);
            }
          },
          [&] { sqlite3_exec(direct.db, "DELETE FROM sync_queue;", nullptr, nullptr, nullptr); }) /
      kWrites;
  // Both statements must go before `direct` closes its connection at the end of main.
  sqlite3_finalize(upsert);
  sqlite3_finalize(enqueue);

  out << "cache write with its queued operation, in one runInTransaction job: " << serviceTransaction * 1000 << " us\n"
      << "  baseline, the same two statements by SQLite's C API in one transaction (prepared once, the program's "
         "WAL and synchronous FULL): "
      << directWrite * 1000 << " us; ratio " << serviceTransaction / directWrite << " (goal 1.5)\n"
      << "  as two jobs, updateCacheRecord then enqueueOperation (two commits): " << serviceWrite * 1000
      << " us; ratio " << serviceWrite / directWrite << "\n"
      << "  of which the worker thread's hops: one empty round trip costs " << roundTrip * 1000 << " us\n";
  return 0;
}
