// A workbook of 10,000 rows imported into a shop's store of years (the generated store, 20,000 products with their
// movements): half the rows update stored products (prices and stock, the workbook's export time set so each one's
// movements are looked at), half add new ones. The figure is the inventory controller's whole import (reading the
// file off the UI thread, the one transaction, the reload); its baseline is the repository's own product writes of
// the same products, one upsert each, on another copy of the store. Each figure is a wall time and the process's CPU
// time.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include "await_task.h"
#include "data/models/record_id.h"
#include "presentation/inventory/products/inventory_controller.h"
#include "presentation/inventory/workbooks/product_spreadsheet.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "stopwatch.h"
#include "store_generator.h"

namespace {

constexpr int kRows = 10'000;

// The repository on a copy of the generated store.
struct Program {
  explicit Program(const QString& path) : store(path) { store.init(); }
  LocalDbService store;
  LocalRepository repository{store, signedOutWriter(), noBackendWarehouses()};
};

// The products the workbook holds: every other stored one changed, then new ones up to kRows.
QList<ProductModel> workbookProducts(const QList<ProductModel>& stored) {
  QList<ProductModel> products;
  for (qsizetype at = 0; at < stored.size() && products.size() < kRows / 2; at += 2) {
    ProductModel changed = stored[at];
    changed.price += 1;
    changed.stock += 3;
    products << changed;
  }
  for (int made = 0; products.size() < kRows; ++made) {
    ProductModel added;
    added.name = QStringLiteral("صنف مستورد %1").arg(made, 5, 10, QLatin1Char('0'));
    added.category = QStringLiteral("مستورد");
    added.unit = QStringLiteral("قطعة");
    added.price = 10 + made % 90;
    added.costPrice = 5 + made % 40;
    added.stock = made % 25;
    added.barcode = QStringLiteral("690%1").arg(made, 10, 10, QLatin1Char('0'));
    products << added;
  }
  return products;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  const QString importPath = folder.filePath(QStringLiteral("import.sqlite"));
  const QString baselinePath = folder.filePath(QStringLiteral("baseline.sqlite"));
  copyGeneratedStore(StoreSize::large(), 1, importPath);
  QFile::copy(importPath, baselinePath);

  Program importing(importPath);
  const QList<ProductModel> storedProducts = awaitTask(importing.repository.getProducts());
  const qsizetype stored = storedProducts.size();
  const QList<ProductModel> products = workbookProducts(storedProducts);
  const QString workbook = folder.filePath(QStringLiteral("catalogue.xlsx"));
  QHash<QString, QString> properties;
  properties.insert(ProductSpreadsheet::kExportedAtProperty, DateTime::nowUtc().toIsoString());
  if (!writeSpreadsheet(workbook, {ProductSpreadsheet::sheetOf(products)}, folder.path(), properties))
    qFatal("Writing the workbook failed");

  InventoryController inventory(
      InventoryServices{.repository = importing.repository, .may = [](const QString&) { return true; }});
  awaitTask(inventory.fetchProducts());
  QString summary;
  QObject::connect(&inventory.workbooks(), &ProductWorkbooks::importFinished,
                   [&summary](const QString&, const QString& message) { summary = message; });
  Stopwatch stopwatch;
  if (!awaitTask(inventory.workbooks().importFile(workbook))) qFatal("The import failed");
  const double imported = stopwatch.wallMs();
  const double importedCpu = stopwatch.cpuMs();

  // The baseline: the same products through the repository's own writes, one at a time. A stored product keeps its
  // id (the copies share them) and a new one is given its id here, so no write searches the catalogue by name.
  Program writing(baselinePath);
  awaitTask(writing.repository.getProducts());  // the catalogue in memory, as the import's was
  stopwatch.restart();
  for (ProductModel product : products) {
    if (!product.id) product.id = newRecordId();
    awaitTask(writing.repository.upsertProduct(product));
  }
  const double written = stopwatch.wallMs();
  const double writtenCpu = stopwatch.cpuMs();

  QTextStream out(stdout);
  out << "import of " << kRows << " rows into a store of " << stored << " products: " << imported << " ms (CPU "
      << importedCpu << " ms) (target: at most 10000 ms)\n";
  out << "  baseline, the repository's upsert of each product: " << written << " ms (CPU " << writtenCpu
      << " ms); ratio " << imported / written << " (target: at most 2)\n";
  out << "  summary: " << summary.replace(QLatin1Char('\n'), QLatin1Char(' ')) << "\n";
  return 0;
}
