// How the owner's figures, the point of sale's catalogue and the inventory grow with the store: each timed on the
// generated store of a shop at half its size and at full size (50,000 sales, 20,000 products), its one-time snapshot
// backfill done, and the ratio full/half, which stays near 2 where the cost grows with the store and no faster. Each
// figure is the fastest of three rounds, its wall time and its process CPU time; the ratio is taken of the CPU times,
// steadier than wall time on a loaded machine.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

#include "await_task.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "settled_store.h"
#include "signed_out_writer.h"
#include "stopwatch.h"
#include "store_generator.h"

namespace {

constexpr int kRounds = 3;
constexpr double kGoal = 2.2;

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;
};

Timing best(const std::function<void()>& run) {
  Timing fastest;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch stopwatch;
    run();
    const Timing timing{stopwatch.wallMs(), stopwatch.cpuMs()};
    if (round == 0 || timing.cpuMs < fastest.cpuMs) fastest = timing;
  }
  return fastest;
}

StoreSize half(StoreSize size) {
  for (int* count : {&size.products, &size.customers, &size.suppliers, &size.sales, &size.purchases, &size.expenses,
                     &size.customerPayments, &size.supplierPayments})
    *count /= 2;
  return size;
}

struct Figures {
  Timing analytics;
  Timing suppliers;
  Timing catalogue;
  Timing inventory;
};

Figures measure(const StoreSize& size, const QString& path) {
  copySettledStore(size, path);
  LocalDbService store(path);
  store.init();
  LocalRepository repository(store, signedOutWriter(), noBackendWarehouses());
  repository.onInit();
  Figures figures;

  AnalyticsController analytics(AnalyticsServices{.repository = repository, .store = store});
  awaitTask(analytics.pickYear(size.busiestYear()));
  awaitTask(analytics.loadAllReports());
  figures.analytics = best([&] { awaitTask(analytics.loadAllReports()); });
  figures.suppliers = best([&] { awaitTask(analytics.loadSupplierSalesAndProfits()); });

  SalesController sales(SalesServices{.repository = repository, .maySell = [] { return true; }});
  awaitTask(sales.catalogue()->loadProducts());
  figures.catalogue = best([&] { awaitTask(sales.catalogue()->loadProducts()); });

  QTemporaryDir exports;
  InventoryController inventory(InventoryServices{.repository = repository, .temporaryFolder = exports.path()});
  awaitTask(inventory.fetchProducts());
  figures.inventory = best([&] { awaitTask(inventory.fetchProducts()); });
  store.onClose();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTemporaryDir folder;
  const StoreSize full = StoreSize::large();
  const Figures halfFigures = measure(half(full), folder.filePath(QStringLiteral("half.sqlite")));
  const Figures fullFigures = measure(full, folder.filePath(QStringLiteral("full.sqlite")));

  out << "figures at half and full store size (" << full.sales / 2 << " and " << full.sales << " sales, "
      << full.products / 2 << " and " << full.products << " products), fastest of " << kRounds << " rounds\n";
  const auto line = [&](const char* what, Timing Figures::*figure) {
    const Timing a = halfFigures.*figure;
    const Timing b = fullFigures.*figure;
    const double ratio = b.cpuMs / a.cpuMs;
    out << "  " << what << ": half " << a.wallMs << " ms (CPU " << a.cpuMs << " ms), full " << b.wallMs << " ms (CPU "
        << b.cpuMs << " ms); full/half " << ratio << " (goal at most " << kGoal << ": "
        << (ratio <= kGoal ? "reached" : "NOT reached") << ")\n";
  };
  line("analytics of the busiest year, supplier analysis included", &Figures::analytics);
  line("supplier analysis", &Figures::suppliers);
  line("point-of-sale catalogue load", &Figures::catalogue);
  line("inventory reload", &Figures::inventory);
  return 0;
}
