// A 20-line sale written atomically on the generated shop's store, against the same rows written by plain statements
// in one transaction on the same file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "data/database/sqlite_connection.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "store_generator.h"

namespace {

// Lines in each sale. `sampleSale` builds this many, and the heading of the printed report gives
// the same number.
constexpr int kLines = 20;
constexpr int kRuns = 200;

// The generated shop's products, loaded into memory with the tables a sale writes, as after the first screen of a
// working day.
QStringList seed(LocalDbService& db) {
  // One call for each table, waited for in turn, so the reads finish here and not inside the first
  // timed sale.
  for (const QString table : {"products", "warehouse_stocks", "sales", "item_movements", "sale_items"})
    QCoro::waitFor(db.getCachedRecords(table));
  QStringList products;
  for (const ProductModel& product : QCoro::waitFor(db.getTypedRecords<ProductModel>("products", false)))
    products << *product.id;
  return products;
}

// Builds the same sale for the same run number, so repeated benchmarks do the same work. The
// product list must not be empty, because its size is the divisor when a line picks its product.
LocalRepository::SaleInvoice sampleSale(const QStringList& products, int run) {
  LocalRepository::SaleInvoice invoice;
  invoice.sale.devicePrefix = QStringLiteral("A");
  // The total, the amount paid and the payment below all hold 250, so the sale is paid in full and
  // leaves no debt to record.
  invoice.sale.total = 250;
  invoice.sale.amountPaid = 250;
  for (int l = 0; l < kLines; ++l) {
    SaleItemModel line;
    line.productId = products.at((run * kLines + l * 7) % products.size());
    line.productName = QStringLiteral("Product");
    line.quantity = 1 + l % 3;
    line.isSubUnit = l % 4 == 0;
    line.price = 12.5;
    invoice.items.append(line);
  }
  VaultTransactionModel payment;
  payment.amount = 250;
  payment.type = QStringLiteral("sale");
  invoice.payment = payment;
  return invoice;
}

// One row to write again. An empty `operation` marks a data_cache row and any other value a
// sync_queue row; `plainWrite` picks its statement by that alone.
struct Row {
  QString table;
  QString recordId;
  QString json;
  QString operation;
};

// The data_cache and sync_queue rows one atomic sale wrote, read back from the file: the new records, which take new
// rows, and the products and warehouse rows it changed, which keep theirs (found through its queued stock deltas).
QList<Row> rowsOfLastSale(LocalDbService& db, qint64 queueFrom, qint64 cachedFrom) {
  return QCoro::waitFor(db.database().run([queueFrom, cachedFrom](SqliteConnection& connection) {
    QList<Row> rows;
    // The values for the second query, in the order of its question marks. The row mark comes
    // first, then one value for each products condition and two for each warehouse condition, so a
    // condition and its values must be added together.
    QVariantList changed{cachedFrom};
    QStringList conditions;
    for (const QVariantMap& row : connection.select(
             "SELECT target_table, record_id, payload, operation FROM sync_queue WHERE id > ?", {queueFrom})) {
      rows.append({row["target_table"].toString(), row["record_id"].toString(), row["payload"].toString(),
                   row["operation"].toString()});
      // The other queued operations need no lookup here: the records they created lie past
      // `cachedFrom` and are found by row id.
      if (row["operation"] != "stock_delta") continue;
      const QJsonObject payload = QJsonDocument::fromJson(row["payload"].toString().toUtf8()).object();
      if (row["target_table"] == "products") {
        conditions << "(target_table = 'products' AND record_id = ?)";
        changed << payload["product_id"].toString();
      } else {
        // The warehouse row is matched by the product and warehouse inside its JSON, as those are
        // what the delta's payload is read for.
        conditions << "(target_table = 'warehouse_stocks' AND json_extract(json_data, '$.product_id') = ? AND "
                      "json_extract(json_data, '$.warehouse_id') = ?)";
        changed << payload["product_id"].toString() << payload["warehouse_id"].toString();
      }
    }
    // The text ends in OR, so at least one condition must follow: the sale has to have queued a
    // stock delta. A row that meets several conditions still comes back once, because they all sit
    // in one WHERE.
    for (const QVariantMap& row : connection.select(
             "SELECT target_table, record_id, json_data FROM data_cache WHERE rowid > ? OR " + conditions.join(" OR "),
             changed))
      rows.append({row["target_table"].toString(), row["record_id"].toString(), row["json_data"].toString(), {}});
    return rows;
  }));
}

// The highest row id so far, or 0 for an empty table, so that "greater than the mark" then takes
// in every row. The table name is joined into the text because SQLite can't bind an identifier.
// For sync_queue the mark is later compared with `id`, so the two must be the same number.
qint64 lastRowId(LocalDbService& db, const QString& table) {
  return QCoro::waitFor(db.database().run([table](SqliteConnection& connection) {
    return connection.select("SELECT COALESCE(MAX(rowid), 0) AS n FROM " + table).first()["n"].toLongLong();
  }));
}

// The same rows, under fresh ids, by prepared statements in one transaction.
double plainWrite(LocalDbService& db, const QList<Row>& rows, int run) {
  // The clock covers the whole trip: handing the job over, preparing both statements, the
  // transaction and the return.
  QElapsedTimer timer;
  timer.start();
  QCoro::waitFor(db.database().run([rows, run](SqliteConnection& connection) {
    connection.transaction([&] {
      SqliteStatement cache = connection.prepare(
          "INSERT OR REPLACE INTO data_cache (target_table, record_id, json_data, cached_at) VALUES (?, ?, ?, ?)");
      SqliteStatement queue = connection.prepare(
          "INSERT INTO sync_queue (target_table, operation, record_id, payload, created_at, retry_count, is_synced) "
          "VALUES (?, ?, ?, ?, ?, 0, 0)");
      const qint64 now = QDateTime::currentSecsSinceEpoch();
      for (const Row& row : rows) {
        // In run 7 the record r is written as r-plain-7. The sale's own rows are left in place,
        // and the copies of two runs don't replace each other.
        const QString id = row.recordId + QStringLiteral("-plain-%1").arg(run);
        SqliteStatement& statement = row.operation.isEmpty() ? cache : queue;
        // SQLite refuses new values on a statement that has been stepped and not reset, and both
        // statements are reused from row to row.
        statement.reset();
        if (row.operation.isEmpty())
          statement.bindAll({row.table, id, row.json, now});
        else
          statement.bindAll({row.table, row.operation, id, row.json, now});
        statement.execute();
      }
    });
  }));
  return timer.nsecsElapsed() / 1e6;
}

double percentile(QList<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const StoreSize size = StoreSize::large();
  copyGeneratedStore(size, 1, dir.filePath("zelmora.db.sqlite"));
  LocalDbService store(dir.filePath("zelmora.db.sqlite"));
  LocalDbService* db = store.init();
  const QStringList products = seed(*db);
  LocalRepository repository(*db, signedOutWriter(), noBackendWarehouses());

  QList<double> atomic, plain;
  for (int run = 0; run < kRuns; ++run) {
    // Both marks are taken just before the sale, so the rows past them are this sale's. The plain
    // copies of earlier runs already lie below.
    const qint64 queueFrom = lastRowId(*db, "sync_queue");
    const qint64 cachedFrom = lastRowId(*db, "data_cache");
    LocalRepository::SaleInvoice invoice = sampleSale(products, run);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(repository.performAtomicSaleInsertion(std::nullopt, invoice.items, invoice.sale, invoice.payment));
    atomic.append(timer.nsecsElapsed() / 1e6);
    // The rows are read back as an argument, before `plainWrite` starts its clock, so the lookup
    // isn't counted. Sale and copy take turns on one file, so both meet it at about the same size
    // as it grows.
    plain.append(plainWrite(*db, rowsOfLastSale(*db, queueFrom, cachedFrom), run));
  }

  QTextStream out(stdout);
  out << "atomic sale of " << kLines << " lines on the generated shop (" << size.products << " products, " << size.sales
      << " sales), " << kRuns << " runs\n";
  out << "  atomic: median " << percentile(atomic, 0.5) << " ms, p95 " << percentile(atomic, 0.95) << " ms\n";
  out << "  plain statements, same rows: median " << percentile(plain, 0.5) << " ms, p95 " << percentile(plain, 0.95)
      << " ms\n";
  // Above 1 the atomic sale is the slower of the two; 1.5 means half as long again as the plain
  // statements.
  out << "  ratio of medians: " << percentile(atomic, 0.5) / percentile(plain, 0.5) << "\n";
  return 0;
}
