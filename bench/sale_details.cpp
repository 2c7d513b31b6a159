// A 20-line sale's details sheet and profit sheet opened over the point of sale's catalogue of 100,000 products: each
// line's product found by id, by name, or not at all (a product since deleted), against reading the sale's lines
// alone. Each figure is a wall time and the process's CPU time, the median of several openings.
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

#include "await_task.h"
#include "presentation/sales/history/profit_sheet_state.h"
#include "presentation/sales/history/sale_details_state.h"
#include "presentation/sales/pos/sales_controller.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "signed_out_writer.h"
#include "stopwatch.h"

namespace {

constexpr int kProducts = 100'000;
constexpr int kLines = 20;
constexpr int kOpenings = 15;
const QString kSaleId = QStringLiteral("sale-1");

QList<QJsonObject> products() {
  QList<QJsonObject> list;
  list.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i)
    list << QJsonObject{{"id", QStringLiteral("p%1").arg(i)},
                        {"name", QStringLiteral("منتج %1 Product").arg(i, 6, 10, QLatin1Char('0'))},
                        {"price", 1 + i % 500},
                        {"cost_price", 1 + i % 300},
                        {"stock", i % 13},
                        {"unit", "قطعة"},
                        {"conversion_factor", 1 + i % 3 * 6}};
  return list;
}

// Half the lines name their product by id, a quarter by name alone, a quarter a product no longer in the catalogue;
// each counts cartons and had part of it returned, so every line's units are looked up.
QList<QJsonObject> lines() {
  QList<QJsonObject> list;
  for (int i = 0; i < kLines; ++i) {
    const int product = (i * 48271) % kProducts;
    QJsonObject line{{"id", QStringLiteral("line-%1").arg(i)},
                     {"sale_id", kSaleId},
                     {"product_name", QStringLiteral("منتج %1 Product").arg(product, 6, 10, QLatin1Char('0'))},
                     {"is_sub_unit", true},
                     {"unit", "كرتونة"},
                     {"quantity", 3},
                     {"returned_quantity", 1},
                     {"price", 60},
                     {"cost_price", 40}};
    if (i % 4 < 2) line.insert("product_id", QStringLiteral("p%1").arg(product));
    if (i % 4 == 3) {
      line.insert("product_id", QStringLiteral("gone-%1").arg(i));
      line.insert("product_name", QStringLiteral("صنف محذوف %1").arg(i));
    }
    list << line;
  }
  return list;
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

// Opens the sheet and runs the event loop until its lines are shown.
template <typename Sheet, typename Shown>
void open(Sheet& sheet, Shown shown) {
  if (!sheet.loading()) return;
  QEventLoop loop;
  QObject::connect(&sheet, shown, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir folder;
  LocalDbService store(folder.filePath(QStringLiteral("store.sqlite")));
  store.init();
  awaitTask(store.cacheRecords(QStringLiteral("products"), products()));
  const QJsonObject saleDocument{{"id", kSaleId}, {"date", "2026-03-01T10:00:00.000Z"}, {"total", 2400},
                                 {"items_count", kLines}};
  awaitTask(store.cacheRecords(QStringLiteral("sales"), {saleDocument}));
  awaitTask(store.cacheRecords(QStringLiteral("sale_items"), lines()));
  LocalRepository repository(store, signedOutWriter(), noBackendWarehouses());
  SalesController pos(SalesServices{.repository = repository});
  awaitTask(pos.catalogue()->loadProducts());
  const SaleModel sale = SaleModel::fromMap(saleDocument);

  QList<double> linesWall, linesCpu, detailsWall, detailsCpu, profitWall, profitCpu;
  Stopwatch stopwatch;
  for (int i = 0; i < kOpenings; ++i) {
    stopwatch.restart();
    if (awaitTask(pos.getSaleItems(kSaleId)).size() != kLines) qFatal("The sale's lines were not read");
    linesWall << stopwatch.wallMs();
    linesCpu << stopwatch.cpuMs();

    stopwatch.restart();
    SaleDetailsState details(sale, QString(), &pos, nullptr, nullptr);
    open(details, &SaleDetailsState::linesChanged);
    detailsWall << stopwatch.wallMs();
    detailsCpu << stopwatch.cpuMs();
    if (details.lines()->rowCount() != kLines) qFatal("The details sheet did not show every line");

    stopwatch.restart();
    ProfitSheetState profit(sale, &pos, nullptr);
    open(profit, &ProfitSheetState::figuresChanged);
    profitWall << stopwatch.wallMs();
    profitCpu << stopwatch.cpuMs();
    if (profit.lines()->rowCount() != kLines) qFatal("The profit sheet did not show every line");
  }

  QTextStream out(stdout);
  const double baseline = median(linesWall);
  out << "a " << kLines << "-line sale over " << pos.catalogue()->products().size() << " products, median of " << kOpenings
      << " openings; baseline: its lines read alone " << baseline << " ms (CPU " << median(linesCpu) << " ms)\n";
  out << "  details sheet: " << median(detailsWall) << " ms (CPU " << median(detailsCpu) << " ms), ratio "
      << median(detailsWall) / baseline << "\n";
  out << "  profit sheet: " << median(profitWall) << " ms (CPU " << median(profitCpu) << " ms), ratio "
      << median(profitWall) / baseline << "\n";
  return 0;
}
