// How the owner's figures, the point of sale's catalogue and the inventory grow with the store: each timed on the
// generated store of a shop at half its size and at full size (50,000 sales, 20,000 products), its one-time snapshot
// backfill done, and the ratio full/half, which stays near 2 where the cost grows with the store and no faster. Each
// figure is the fastest of seven rounds, its wall time and its process CPU time; the ratio is taken of the CPU times,
// steadier than wall time on a loaded machine. The catalogue and the inventory are timed twice: read again with
// nothing written since (a screen opened again), and after a sale's stock change, which they reload by themselves
// (the change written, the till's catalogue and the inventory read again).
//
// Each size is held by a process of its own (this program run again as `--child <store> <busiest year>`), as a shop's
// program holds one store: timed one after the other in one process, the second size met the heap the first left
// behind and cost up to a third more. The two take their rounds in turn, so a machine whose speed drifts over the
// minute the benchmark runs (a shared one does, by up to a half) slows both sizes alike rather than one of them.
#include <QCoreApplication>
#include <QProcess>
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

constexpr int kRounds = 7;
constexpr double kGoal = 2.2;

struct Timing {
  double wallMs = 0;
  double cpuMs = 0;
};

Timing timed(const std::function<void()>& run) {
  const Stopwatch stopwatch;
  run();
  return {stopwatch.wallMs(), stopwatch.cpuMs()};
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
  Timing afterSale;
};
constexpr Timing Figures::*kFigures[] = {&Figures::analytics, &Figures::suppliers, &Figures::catalogue,
                                         &Figures::inventory, &Figures::afterSale};

// One store open with the screens whose figures are timed, each loaded once before the rounds.
class Subject {
 public:
  Subject(const QString& path, int busiestYear) : m_store(path) {
    m_store.init();
    m_repository.onInit();
    awaitTask(m_analytics.pickYear(busiestYear));
    round();
    m_sold = *m_sales.catalogue()->catalogue().products().first().id;
  }
  ~Subject() { m_store.onClose(); }

  // Timed once the database worker is idle: a figure's answer reaches the screen while the worker may still be
  // finishing that figure's job, and the next figure would wait for it first (the catalogue read again, right after
  // the supplier analysis, waited about 2 ms for it). A read the worker answers at once, the warehouses, waits for
  // it outside the timing.
  Timing settledAndTimed(const std::function<void()>& run) {
    awaitTask(m_repository.getWarehouses());
    return timed(run);
  }

  Figures round() {
    return {.analytics = settledAndTimed([&] { awaitTask(m_analytics.loadAllReports()); }),
            .suppliers = settledAndTimed([&] { awaitTask(m_analytics.loadSupplierSalesAndProfits()); }),
            .catalogue = settledAndTimed([&] { awaitTask(m_sales.catalogue()->loadProducts()); }),
            .inventory = settledAndTimed([&] { awaitTask(m_inventory.fetchProducts()); }),
            .afterSale = m_sold.isEmpty() ? Timing{} : settledAndTimed([&] {
              awaitTask(m_repository.editProduct(m_sold, {}, -1));
              awaitTask(m_sales.reloadsSettled());
              awaitTask(m_inventory.reloadsSettled());
            })};
  }

 private:
  LocalDbService m_store;
  LocalRepository m_repository{m_store, signedOutWriter(), noBackendWarehouses()};
  AnalyticsController m_analytics{AnalyticsServices{.repository = m_repository, .store = m_store}};
  SalesController m_sales{SalesServices{.repository = m_repository, .maySell = [] { return true; }}};
  QTemporaryDir m_exports;
  InventoryController m_inventory{InventoryServices{.repository = m_repository, .temporaryFolder = m_exports.path()}};
  QString m_sold;  // the product whose stock a round's sale takes one piece of
};

// The child's part: a round of the figures for each line read, printed on one line, each its wall and CPU time.
int child(const QString& path, int busiestYear) {
  Subject subject(path, busiestYear);
  QTextStream in(stdin);
  QTextStream out(stdout);
  out << "ready" << Qt::endl;
  while (!in.readLine().isNull()) {
    const Figures figures = subject.round();
    for (const Timing Figures::*figure : kFigures)
      out << (figures.*figure).wallMs << ' ' << (figures.*figure).cpuMs << ' ';
    out << Qt::endl;
  }
  return 0;
}

// A child holding a settled copy of the generated store of one size, and the fastest of its rounds so far.
class Size {
 public:
  Size(const StoreSize& size, const QString& path) {
    copySettledStore(size, path);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), path, QString::number(size.busiestYear())});
    if (readLine() != QLatin1String("ready")) qFatal("The child on %s failed", qPrintable(path));
  }
  ~Size() {
    m_process.closeWriteChannel();
    m_process.waitForFinished(-1);
  }

  void round() {
    m_process.write("round\n");
    const QStringList values = readLine().split(u' ', Qt::SkipEmptyParts);
    if (values.size() != 2 * std::size(kFigures)) qFatal("A round of the child failed");
    qsizetype at = 0;
    for (Timing Figures::*figure : kFigures) {
      const Timing timing{values.at(at).toDouble(), values.at(at + 1).toDouble()};
      at += 2;
      Timing& fastest = m_fastest.*figure;
      if (m_rounds == 0 || timing.cpuMs < fastest.cpuMs) fastest = timing;
    }
    ++m_rounds;
  }
  const Figures& fastest() const { return m_fastest; }

 private:
  QString readLine() {
    while (!m_process.canReadLine())
      if (!m_process.waitForReadyRead(-1)) return {};
    return QString::fromUtf8(m_process.readLine()).trimmed();
  }

  QProcess m_process;
  Figures m_fastest;
  int m_rounds = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
    return child(arguments.at(2), arguments.at(3).toInt());
  QTextStream out(stdout);
  QTemporaryDir folder;
  const StoreSize full = StoreSize::large();
  Size halfSize(half(full), folder.filePath(QStringLiteral("half.sqlite")));
  Size fullSize(full, folder.filePath(QStringLiteral("full.sqlite")));
  for (int round = 0; round < kRounds; ++round) {
    halfSize.round();
    fullSize.round();
  }
  const Figures& halfFigures = halfSize.fastest();
  const Figures& fullFigures = fullSize.fastest();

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
  line("a sale's stock change with the catalogue's and the inventory's reloads", &Figures::afterSale);
  return 0;
}
