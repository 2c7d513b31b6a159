// A 20-line credit sale completed through the point of sale's controller, from the confirm to the saved sale, on a
// large cache, against the repository's atomic insertion of the same sale alone, in one run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "presentation/sales/pos/sales_controller.h"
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
  QList<QJsonObject> products, sales;
  // The stock of a million per product is far above what all the runs sell.
  for (int i = 0; i < kProducts; ++i)
    products.append({{"id", productId(i)},
                     {"name", QStringLiteral("Product %1").arg(i)},
                     {"price", 12.5},
                     {"cost_price", 9},
                     {"stock", 1e6},
                     {"category", "عام"},
                     {"conversion_factor", 12}});
  for (int i = 0; i < kStoredSales; ++i)
    sales.append({{"id", QStringLiteral("s%1").arg(i)},
                  {"serial_number", i + 1},
                  {"device_prefix", "A"},
                  {"date", "2024-01-01T10:00:00"},
                  {"total", 100}});
  QCoro::waitFor(db.cacheRecords("warehouses", {{{"id", "w1"}, {"name", "main"}, {"is_default", true}}}));
  QCoro::waitFor(db.cacheRecords("products", products));
  QCoro::waitFor(db.cacheRecords("sales", sales));
  QCoro::waitFor(db.cacheRecords("persons", {{{"id", "c1"}, {"name", "Sami"}, {"type", "customer"}}}));
  // Reads each table once, including those not seeded above, so that whatever a first read costs
  // falls before the timing.
  for (const QString table : {"products", "warehouse_stocks", "sales", "item_movements", "sale_items", "persons"})
    QCoro::waitFor(db.getCachedRecords(table));
}

// Takes the list by value, so sorting leaves the caller's order alone. The index is the share of
// the size, cut to a whole number: of 200 values, 0.5 picks index 100 and 0.95 index 190. The cap
// keeps a share of 1 inside the list, which must not be empty.
double percentile(QList<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared before the store, so the folder is removed after the store is destroyed.
  QTemporaryDir dir;
  LocalDbService store(dir.filePath("zelmora.db.sqlite"));
  LocalDbService* db = store.init();
  seed(*db);
  LocalRepository repository(*db, signedOutWriter(), noBackendWarehouses());
  SalesController pos(SalesServices{.repository = repository, .maySell = [] { return true; }});
  QCoro::waitFor(pos.loadData());
  // The list is kept for the whole benchmark, so the reloads that follow the sales do not change
  // which products later runs pick.
  const QList<ProductModel> products = pos.catalogue()->products();
  const PersonModel customer = QCoro::waitFor(repository.getPerson(QStringLiteral("c1"))).value();

  QList<double> completed, inserted;
  for (int run = 0; run < kRuns; ++run) {
    // Steps of 7 give the 20 lines of a sale different products, and each run starts 20 further
    // on: run 1 takes indices 20, 27, 34 up to 153. Every fourth line, five in all, passes true.
    for (int l = 0; l < kLines; ++l) pos.addToCart(products.at((run * kLines + l * 7) % kProducts), l % 4 == 0);
    pos.setSelectedCustomer(customer);
    pos.setPaymentType(QStringLiteral("credit"));
    QElapsedTimer timer;
    // The clock starts once the cart, customer and payment type are set, so filling the cart is
    // not counted.
    timer.start();
    const std::optional<SaleModel> saved = QCoro::waitFor(pos.completeSale());
    completed << timer.nsecsElapsed() / 1e6;
    // A sale that was not saved ends the benchmark with code 1 and no figures.
    if (!saved) return 1;

    // The same sale, handed to the repository directly.
    QList<SaleItemModel> lines = QCoro::waitFor(repository.getSaleItems(*saved->id));
    // The lines, the sale and its serial number lose their identity, so the copy does not go in
    // under the ids of the sale just saved.
    for (SaleItemModel& line : lines) line.id.reset();
    SaleModel again = *saved;
    again.id.reset();
    again.serialNumber.reset();
    // Restarted here so that reading the lines back and clearing them stays out of the insertion's
    // time.
    timer.restart();
    QCoro::waitFor(repository.performAtomicSaleInsertion(std::nullopt, lines, again, std::nullopt));
    inserted << timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();  // the reloads the controller starts after each sale
  }

  QTextStream out(stdout);
  out << "credit sale of " << kLines << " lines through the controller, " << kProducts << " products and "
      << kStoredSales << " sales cached, " << kRuns << " runs\n";
  out << "  completeSale: median " << percentile(completed, 0.5) << " ms, p95 " << percentile(completed, 0.95)
      << " ms (target: p95 at most 50 ms)\n";
  out << "  atomic insertion alone: median " << percentile(inserted, 0.5) << " ms, p95 " << percentile(inserted, 0.95)
      << " ms\n";
  // Compares the two 95th percentiles, each from its own sorted list, not run by run. The targets
  // are only printed; missing them does not change the exit code.
  out << "  ratio of p95: " << percentile(completed, 0.95) / percentile(inserted, 0.95) << " (target: at most 1.5)\n";
  return 0;
}
