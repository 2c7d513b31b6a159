// A 20-line sale written atomically on a large cache, against the same rows written by plain statements in one
// transaction on the same file.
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

namespace {

constexpr int kProducts = 20000;
constexpr int kStoredSales = 10000;
constexpr int kLines = 20;
constexpr int kRuns = 200;

QString productId(int i) {
  return QStringLiteral("p%1").arg(i);
}

void seed(LocalDbService& db) {
  QList<QJsonObject> products, stocks, sales;
  for (int i = 0; i < kProducts; ++i) {
    products.append({{"id", productId(i)},
                     {"name", QStringLiteral("Product %1").arg(i)},
                     {"price", 12.5},
                     {"cost_price", 9},
                     {"stock", 1e6},
                     {"category", "عام"},
                     {"conversion_factor", 12}});
    stocks.append(
        {{"id", QStringLiteral("ws%1").arg(i)}, {"warehouse_id", "w1"}, {"product_id", productId(i)}, {"stock", 1e5}});
  }
  for (int i = 0; i < kStoredSales; ++i)
    sales.append({{"id", QStringLiteral("s%1").arg(i)},
                  {"serial_number", i + 1},
                  {"device_prefix", "A"},
                  {"date", "2024-01-01T10:00:00"},
                  {"total", 100}});
  QCoro::waitFor(db.cacheRecords("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}}));
  QCoro::waitFor(db.cacheRecords("products", products));
  QCoro::waitFor(db.cacheRecords("warehouse_stocks", stocks));
  QCoro::waitFor(db.cacheRecords("sales", sales));
  // Loaded into memory, as after the first screen of a working day.
  for (const QString table : {"products", "warehouse_stocks", "sales", "item_movements", "sale_items"})
    QCoro::waitFor(db.getCachedRecords(table));
}

LocalRepository::SaleInvoice sampleSale(int run) {
  LocalRepository::SaleInvoice invoice;
  invoice.sale.devicePrefix = QStringLiteral("A");
  invoice.sale.total = 250;
  invoice.sale.amountPaid = 250;
  for (int l = 0; l < kLines; ++l) {
    SaleItemModel line;
    line.productId = productId((run * kLines + l * 7) % kProducts);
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

struct Row {
  QString table;
  QString recordId;
  QString json;
  QString operation;
};

// The data_cache and sync_queue rows one atomic sale wrote, read back from the file: the new records, which take new
// rows, and the products and warehouse rows it changed, which keep theirs (found through its queued stock deltas;
// the seed gives product p<i> the warehouse row ws<i>).
QList<Row> rowsOfLastSale(LocalDbService& db, qint64 queueFrom, qint64 cachedFrom) {
  return QCoro::waitFor(db.database().run([queueFrom, cachedFrom](SqliteConnection& connection) {
    QList<Row> rows;
    QVariantList changed{cachedFrom};
    for (const QVariantMap& row : connection.select(
             "SELECT target_table, record_id, payload, operation FROM sync_queue WHERE id > ?", {queueFrom})) {
      rows.append({row["target_table"].toString(), row["record_id"].toString(), row["payload"].toString(),
                   row["operation"].toString()});
      if (row["target_table"] == "products" && row["operation"] == "stock_delta") {
        const QString product = QJsonDocument::fromJson(row["payload"].toString().toUtf8())["product_id"].toString();
        changed << product << QStringLiteral("ws") + product.mid(1);
      }
    }
    const QString marks = QStringList(changed.size() - 1, QStringLiteral("?")).join(u',');
    for (const QVariantMap& row :
         connection.select("SELECT target_table, record_id, json_data FROM data_cache WHERE rowid > ? OR (target_table "
                           "IN ('products', 'warehouse_stocks') AND record_id IN (" +
                               marks + "))",
                           changed))
      rows.append({row["target_table"].toString(), row["record_id"].toString(), row["json_data"].toString(), {}});
    return rows;
  }));
}

qint64 lastRowId(LocalDbService& db, const QString& table) {
  return QCoro::waitFor(db.database().run([table](SqliteConnection& connection) {
    return connection.select("SELECT COALESCE(MAX(rowid), 0) AS n FROM " + table).first()["n"].toLongLong();
  }));
}

// The same rows, under fresh ids, by prepared statements in one transaction.
double plainWrite(LocalDbService& db, const QList<Row>& rows, int run) {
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
        const QString id = row.recordId + QStringLiteral("-plain-%1").arg(run);
        SqliteStatement& statement = row.operation.isEmpty() ? cache : queue;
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
  LocalDbService store(dir.filePath("zelmora.db.sqlite"));
  LocalDbService* db = store.init();
  seed(*db);
  LocalRepository repository(*db, signedOutWriter(), noBackendWarehouses());

  QList<double> atomic, plain;
  for (int run = 0; run < kRuns; ++run) {
    const qint64 queueFrom = lastRowId(*db, "sync_queue");
    const qint64 cachedFrom = lastRowId(*db, "data_cache");
    LocalRepository::SaleInvoice invoice = sampleSale(run);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(repository.performAtomicSaleInsertion(std::nullopt, invoice.items, invoice.sale, invoice.payment));
    atomic.append(timer.nsecsElapsed() / 1e6);
    plain.append(plainWrite(*db, rowsOfLastSale(*db, queueFrom, cachedFrom), run));
  }

  QTextStream out(stdout);
  out << "atomic sale of " << kLines << " lines, " << kProducts << " products and " << kStoredSales << " sales cached, "
      << kRuns << " runs\n";
  out << "  atomic: median " << percentile(atomic, 0.5) << " ms, p95 " << percentile(atomic, 0.95) << " ms\n";
  out << "  plain statements, same rows: median " << percentile(plain, 0.5) << " ms, p95 " << percentile(plain, 0.95)
      << " ms\n";
  out << "  ratio of medians: " << percentile(atomic, 0.5) / percentile(plain, 0.5) << "\n";
  return 0;
}
