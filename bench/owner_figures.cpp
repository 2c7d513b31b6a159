// The owner's figures on a shop's store of years (the generated store, settled as after its first start): the
// dashboard's figures, the analytics of a year and the supplier analysis, each after the store is loaded, against the
// same sums worked out by plain SQL aggregates over the cached rows in one run. The analytics' year is the one that
// holds most of the generated months of trade. Each figure is the fastest of three rounds, its wall time and its
// process CPU time.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>

#include "await_task.h"
#include "presentation/dashboard/analytics/analytics_controller.h"
#include "presentation/dashboard/home/dashboard_controller.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "settled_store.h"
#include "signed_out_writer.h"
#include "stopwatch.h"
#include "store_generator.h"

namespace {

constexpr int kRounds = 3;

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;
};

// The fastest of the rounds of `run`, each timed by itself from its start to the time it gives.
Timing best(const std::function<Timing(const Stopwatch&)>& run) {
  Timing fastest;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch stopwatch;
    const Timing timing = run(stopwatch);
    if (round == 0 || timing.wallMs < fastest.wallMs) fastest = timing;
  }
  return fastest;
}

// The fastest of the rounds of `run`, each timed until it returns.
Timing best(const std::function<void()>& run) {
  return best([&run](const Stopwatch& stopwatch) {
    run();
    return Timing{stopwatch.wallMs(), stopwatch.cpuMs()};
  });
}

// The statements, run one after the other on a connection of their own; their sums are discarded.
Timing sqlBaseline(const QString& path, const QStringList& statements) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const Timing timing = best([&] {
    for (const QString& sql : statements) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
      while (sqlite3_step(statement) == SQLITE_ROW) {
      }
      sqlite3_finalize(statement);
    }
  });
  sqlite3_close(db);
  return timing;
}

QString field(const char* alias, const char* key) {
  return QStringLiteral("json_extract(%1.json_data, '$.%2')").arg(QLatin1String(alias), QLatin1String(key));
}

QString live(const char* alias, const char* table) {
  return QStringLiteral("%1.target_table = '%2' AND coalesce(%3, 0) = 0")
      .arg(QLatin1String(alias), QLatin1String(table), field(alias, "is_deleted"));
}

void figure(QTextStream& out, const QString& what, Timing value, Timing baseline, double goal) {
  const double ratio = value.wallMs / baseline.wallMs;
  out << "  " << what << ": " << value.wallMs << " ms (CPU " << value.cpuMs
      << " ms); plain SQL aggregates: " << baseline.wallMs << " ms (CPU " << baseline.cpuMs << " ms); ratio " << ratio
      << "; goal " << goal << " ms and 3x: " << (value.wallMs <= goal && ratio <= 3 ? "reached" : "NOT reached")
      << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTemporaryDir folder;
  const StoreSize size = StoreSize::large();
  const QString path = folder.filePath(QStringLiteral("store.sqlite"));
  copySettledStore(size, path);
  out << "store: " << size.sales << " sales with about " << size.sales * size.linesPerSale << " lines, "
      << size.products << " products, " << size.purchases << " purchases (generated, seed 1)" << Qt::endl;

  LocalDbService store(path);
  store.init();
  LocalRepository repository(store, signedOutWriter(), noBackendWarehouses());
  repository.onInit();

  const QString sales = live("s", "sales");
  const QString lineProfit =
      QStringLiteral("(%1 - %2) * (%3 - coalesce(%4, 0))")
          .arg(field("i", "price"), field("i", "cost_price"), field("i", "quantity"), field("i", "returned_quantity"));
  const QString lines = QStringLiteral(
                            "data_cache i JOIN data_cache s ON s.target_table = 'sales' AND s.record_id = "
                            "%1 WHERE %2 AND %3")
                            .arg(field("i", "sale_id"), live("i", "sale_items"), sales);

  {
    DashboardController dashboard(DashboardServices{.repository = repository, .store = store});
    awaitTask(dashboard.fetchStats());
    const Timing ms = best([&] { awaitTask(dashboard.fetchStats()); });
    const Timing baseline = sqlBaseline(
        path,
        {QStringLiteral("SELECT sum(%1) FROM data_cache s WHERE %2").arg(field("s", "total"), sales),
         QStringLiteral("SELECT sum(%1) FROM %2").arg(lineProfit, lines),
         QStringLiteral("SELECT sum(%1 * (%2 - %3)) FROM data_cache p WHERE %4 AND %1 > 0")
             .arg(field("p", "stock"), field("p", "price"), field("p", "cost_price"), live("p", "products")),
         QStringLiteral("SELECT sum(%1) FROM data_cache p WHERE %2 AND %1 > 0")
             .arg(field("p", "balance"), live("p", "persons")),
         QStringLiteral("SELECT sum(%1) FROM data_cache e WHERE %2").arg(field("e", "amount"), live("e", "expenses"))});
    figure(out, QStringLiteral("dashboard figures (%1 sales)").arg(dashboard.totalSales() > 0 ? size.sales : 0), ms,
           baseline, 200);
  }

  const int year = size.busiestYear();
  const QString inYear = QStringLiteral("substr(%1, 1, 4) = '%2'").arg(field("s", "date")).arg(year);
  {
    AnalyticsController analytics(AnalyticsServices{.repository = repository, .store = store});
    awaitTask(analytics.pickYear(year));
    // The analytics' own figures show as soon as they are counted; the same load then goes on to the supplier
    // analysis, whose figure is its own below.
    const Stopwatch* running = nullptr;
    Timing shown;
    QObject::connect(&analytics, &AnalyticsController::figuresChanged, &analytics, [&] {
      if (running) shown = {running->wallMs(), running->cpuMs()};
    });
    std::optional<double> wholeMs;
    const Timing ms = best([&](const Stopwatch& stopwatch) {
      running = &stopwatch;
      awaitTask(analytics.loadAllReports());
      running = nullptr;
      wholeMs = std::min(wholeMs.value_or(stopwatch.wallMs()), stopwatch.wallMs());
      return shown;
    });
    const Timing baseline =
        sqlBaseline(path, {QStringLiteral("SELECT %1, sum(%2) FROM data_cache s WHERE %3 AND %4 GROUP BY 1")
                               .arg(field("s", "payment_type"), field("s", "total"), sales, inYear),
                           QStringLiteral("SELECT %1, sum(%2), sum(%3 - coalesce(%4, 0)) FROM %5 AND %6 GROUP BY 1")
                               .arg(field("i", "product_name"), lineProfit, field("i", "quantity"),
                                    field("i", "returned_quantity"), lines, inYear),
                           QStringLiteral("SELECT %1, sum(%2) FROM data_cache s WHERE %3 AND %4 GROUP BY 1")
                               .arg(field("s", "payment_type"), field("s", "total"), live("s", "purchases"), inYear),
                           QStringLiteral("SELECT %1, sum(%2) FROM data_cache p WHERE %3 AND %2 > 0 GROUP BY 1")
                               .arg(field("p", "category"), field("p", "stock"), live("p", "products")),
                           QStringLiteral("SELECT %1, sum(%2) FROM data_cache s WHERE %3 AND %4 GROUP BY 1")
                               .arg(field("s", "category"), field("s", "amount"), live("s", "expenses"), inYear),
                           QStringLiteral("SELECT %1 < 0, sum(%1) FROM data_cache s WHERE %2 AND %3 GROUP BY 1")
                               .arg(field("s", "amount"), live("s", "vault_transactions"), inYear)});
    figure(out,
           QStringLiteral("analytics of %1 (%2 sales in it), its figures shown").arg(year).arg(analytics.salesCount()),
           ms, baseline, 500);
    out << "    the whole load, the supplier analysis included: " << *wholeMs << " ms" << Qt::endl;

    const Timing supplierMs = best([&] { awaitTask(analytics.loadSupplierSalesAndProfits()); });
    const Timing supplierBaseline =
        sqlBaseline(path, {QStringLiteral("SELECT %1, %2, sum(%3) FROM %4 AND %5 GROUP BY 1, 2")
                               .arg(field("i", "product_id"), field("i", "product_name"), lineProfit, lines, inYear),
                           QStringLiteral("SELECT %1, %2 FROM data_cache p WHERE %3")
                               .arg(field("p", "id"), field("p", "supplier_id"), live("p", "products")),
                           QStringLiteral("SELECT %1, %2 FROM data_cache i WHERE %3")
                               .arg(field("i", "product_id"), field("i", "cost_price"), live("i", "purchase_items"))});
    figure(out,
           QStringLiteral("supplier analysis of %1 (%2 groups)").arg(year).arg(analytics.supplierSalesGroups().size()),
           supplierMs, supplierBaseline, 1000);
  }
  return 0;
}
