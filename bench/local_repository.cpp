// Reading and filtering the sales list, and recalculating a customer's balance, on a large cache.
#include "services/repository/local_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include "services/localdb/local_db_service.h"
#include "signed_out_writer.h"

namespace {

constexpr int kSales = 50000;
constexpr int kLinesPerSale = 4;
constexpr int kCustomers = 500;
constexpr int kLedgerRows = 5000;

QString dateOf(int i) {
  return QDateTime(QDate(2023, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 600).toString(Qt::ISODateWithMs);
}

void seed(LocalDbService& db) {
  QList<QJsonObject> sales, lines, rows, persons;
  for (int c = 0; c < kCustomers; ++c)
    persons.append({{"id", QStringLiteral("c%1").arg(c)},
                    {"name", QStringLiteral("Customer %1").arg(c)},
                    {"type", "customer"},
                    {"opening_balance", 10},
                    {"balance", 0}});
  for (int i = 0; i < kSales; ++i) {
    const QString id = QStringLiteral("sale-%1").arg(i);
    sales.append({{"id", id},
                  {"serial_number", i + 1},
                  {"date", dateOf(i)},
                  {"total", 120.5},
                  {"customer_id", QStringLiteral("c%1").arg(i % kCustomers)},
                  {"payment_type", "cash"},
                  {"payment_method", "بطاقة"},
                  {"amount_paid", 120.5},
                  {"items_count", kLinesPerSale},
                  {"is_quotation", i % 20 == 0},
                  {"updated_at", dateOf(i)},
                  {"created_by_name", "Sara"}});
    for (int l = 0; l < kLinesPerSale; ++l)
      lines.append({{"id", QStringLiteral("%1-%2").arg(id).arg(l)},
                    {"sale_id", id},
                    {"product_id", "p1"},
                    {"product_name", "Tea"},
                    {"price", 30.125},
                    {"quantity", 1}});
  }
  for (int r = 0; r < kLedgerRows; ++r)
    rows.append({{"id", QStringLiteral("row-%1").arg(r)},
                 {"person_id", "c0"},
                 {"type", "payment"},
                 {"amount", 3.5},
                 {"date", dateOf(r)},
                 {"title", "دفعة"}});
  QCoro::waitFor(db.cacheRecords("persons", persons));
  QCoro::waitFor(db.cacheRecords("sales", sales));
  QCoro::waitFor(db.cacheRecords("sale_items", lines));
  QCoro::waitFor(db.cacheRecords("vault_transactions", rows));
}

template <typename F>
double millisecondsOf(F&& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  LocalDbService store(dir.filePath("bench.sqlite"));
  LocalDbService* db = store.init();
  seed(*db);
  LocalRepository repository(*db, signedOutWriter(), noBackendWarehouses());
  QTextStream out(stdout);

  const double firstRead = millisecondsOf([&] { QCoro::waitFor(repository.getSales()); });
  out << "getSales, first read of " << kSales << " sales (loads the table, runs the repairs): " << firstRead << " ms\n";
  const double all = millisecondsOf([&] { QCoro::waitFor(repository.getSales()); });
  out << "getSales, all " << kSales << " sales: " << all << " ms\n";
  int kept = 0;
  const double filtered = millisecondsOf([&] { kept = QCoro::waitFor(repository.getSales("c7", false)).size(); });
  out << "getSales, one customer's sales (" << kept << " of " << kSales << "): " << filtered << " ms\n";
  QCoro::waitFor(repository.getMultiSaleItems({"sale-1"}));  // loads the lines once
  int lineCount = 0;
  const double lines = millisecondsOf([&] {
    QStringList ids;
    for (const SaleModel& sale : QCoro::waitFor(repository.getSales("c7"))) ids << *sale.id;
    lineCount = QCoro::waitFor(repository.getMultiSaleItems(ids)).size();
  });
  out << "getSales + getMultiSaleItems for one customer (" << lineCount << " invoices among " << kSales * kLinesPerSale
      << " lines): " << lines << " ms\n";

  QCoro::waitFor(repository.getTransactions());  // loads the ledger once
  double balance = 0;
  const double recalculation =
      millisecondsOf([&] { balance = QCoro::waitFor(repository.recalculatePersonBalance("c0")); });
  out << "recalculatePersonBalance, customer with " << kSales / kCustomers << " sales and " << kLedgerRows
      << " ledger rows: " << recalculation << " ms (balance " << balance << ")\n";
  return 0;
}
