// The inventory's list of 100,000 products in its controller: loading it from the store, the list filtered and
// sorted again after a keystroke in the search box, a chip or a sort choice, and the catalogue exported to a
// workbook. Each figure is a wall time and the process's CPU time.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "await_task.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "stopwatch.h"

namespace {

// Sets both the size of the stored catalogue and the upper bound of the index that every product
// field is derived from.
constexpr int kProducts = 100'000;
constexpr int kKeystrokes = 60;

// Every field is computed from the index, so each run filters the same data. Multiplying by 7919
// modulo 1000003 scatters the barcodes out of index order without repeating one: product 1 gets
// 620000007919. The 40 categories hold 2,500 products each.
QList<QJsonObject> products() {
  QList<QJsonObject> list;
  list.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i)
    list << QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                        {"name", QStringLiteral("منتج %1 Product").arg(i, 6, 10, QLatin1Char('0'))},
                        {"barcode", QStringLiteral("62%1").arg(i * 7919 % 1000003, 10, 10, QLatin1Char('0'))},
                        {"price", 1 + i % 500},
                        {"cost_price", 1 + i % 300},
                        {"stock", i % 13},
                        {"unit", "قطعة"},
                        {"category", QStringLiteral("فئة %1").arg(i % 40)}};
  return list;
}

// Takes the list by value, so sorting leaves the caller's order alone. With 60 values a share of
// 0.5 picks index 30, and a share of 1.0 gives 60, which is held to the last index, 59. The list
// must not be empty.
double percentile(QList<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(share * values.size())));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Declared before the store, so the folder is removed only after the store inside it has been
  // destroyed.
  QTemporaryDir folder;
  LocalDbService store(folder.filePath(QStringLiteral("store.sqlite")));
  store.init();
  awaitTask(store.cacheRecords(QStringLiteral("products"), products()));
  LocalRepository repository(store, signedOutWriter(), noBackendWarehouses());
  InventoryController inventory(InventoryServices{.repository = repository, .temporaryFolder = folder.path()});

  Stopwatch stopwatch;
  awaitTask(inventory.fetchProducts());
  const double firstLoad = stopwatch.wallMs();
  const double firstLoadCpu = stopwatch.cpuMs();
  // Starts again from zero, so the second fetch on the same controller is timed without the first.
  stopwatch.restart();
  awaitTask(inventory.fetchProducts());
  const double reload = stopwatch.wallMs();
  const double reloadCpu = stopwatch.cpuMs();

  // Typing "منتج 0012" a character at a time, under both sort orders and directions and in two chips.
  const QString typed = QStringLiteral("منتج 0012");
  QList<double> keystrokes;
  QList<double> keystrokesCpu;
  for (int k = 0; k < kKeystrokes; ++k) {
    inventory.setSortOption(k % 2 ? InventoryController::kByName : InventoryController::kByQuantity);
    inventory.setAscending(k % 3 != 0);
    inventory.setSelectedCategory(k % 4 ? InventoryController::kAll : QStringLiteral("فئة 7"));
    // Restarted after the three setters, so whatever work they cause stays out of the keystroke's
    // figure.
    stopwatch.restart();
    // The text has nine characters, so k = 0 searches for one, k = 8 for all nine, and k = 9
    // starts again at one. The full text begins the names of products 1200 to 1299, whose index is
    // padded to six digits.
    inventory.setSearchQuery(typed.left(1 + k % typed.size()));
    keystrokes << stopwatch.wallMs();
    keystrokesCpu << stopwatch.cpuMs();
  }

  stopwatch.restart();
  const QString exported = awaitTask(inventory.workbooks().exportToExcel());
  const double exporting = stopwatch.wallMs();
  const double exportingCpu = stopwatch.cpuMs();
  // An empty path means no workbook was made, so the run aborts rather than print a time for it.
  if (exported.isEmpty()) qFatal("The export failed");

  QTextStream out(stdout);
  out << "inventory list of " << inventory.products().size() << " products: first load " << firstLoad << " ms (CPU "
      << firstLoadCpu << " ms), reload " << reload << " ms (CPU " << reloadCpu << " ms)\n";
  out << "  filter and sort after a keystroke, " << kKeystrokes << " keystrokes: median " << percentile(keystrokes, 0.5)
      << " ms (CPU " << percentile(keystrokesCpu, 0.5) << " ms), max " << percentile(keystrokes, 1.0) << " ms (CPU "
      << percentile(keystrokesCpu, 1.0) << " ms) (target: at most 30 ms)\n";
  out << "  export to a workbook: " << exporting << " ms (CPU " << exportingCpu << " ms), "
      << QFileInfo(exported).size() / 1024 << " KiB (target: at most 5000 ms)\n";
  return 0;
}
