// The repository's reads on a shop's store of years (the generated store): the first read of the sales from the
// start of a process (also on a store whose snapshot backfill is still to walk), the reads after it, one customer's
// sales and balance, a barcode look-up that misses, the snapshot backfill at a start after it converged, and the
// memory the loaded store takes. Each figure comes with its
// baseline and ratio. The process-level figures run this program again as a child (`--child <what> <store>`).
#include "services/repository/local_repository.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <functional>

#include "await_task.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_db_service.h"
#include "signed_out_writer.h"
#include "store_generator.h"

namespace {

constexpr int kRounds = 3;
constexpr int kCatalogue = 100'000;

// The repository on a store file, built as the program builds it at start-up.
struct Program {
  explicit Program(const QString& path) : store(path) { store.init(); }
  LocalDbService store;
  LocalRepository repository{store, signedOutWriter(), noBackendWarehouses()};
};

double msSince(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

double best(const std::function<double()>& run, int rounds = kRounds) {
  double fastest = run();
  for (int i = 1; i < rounds; ++i) fastest = std::min(fastest, run());
  return fastest;
}

qint64 residentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  status.open(QIODevice::ReadOnly);
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

// The processor time of this process so far, all its threads: on a loaded machine the time from start to answer
// also holds the time spent waiting for a processor.
double cpuMs() {
  return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

// The child's part: what it prints is the parent's figure.
int child(const QString& what, const QString& path) {
  QTextStream out(stdout);
  if (what == QLatin1String("raw")) {
    // The floor: the same rows stepped through SQLite's own interface in a fresh process.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT json_data FROM data_cache WHERE target_table = 'sales' ORDER BY id", -1, &rows,
                       nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) bytes += sqlite3_column_bytes(rows, 0);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    out << cpuMs() << ' ' << bytes << Qt::endl;
    return 0;
  }
  QTemporaryDir folder;
  Program program(path);
  program.repository.onInit();
  if (what == QLatin1String("settle")) {
    awaitTask(program.repository.backfillHistoricalInvoiceSnapshots());
  } else if (what == QLatin1String("first-read")) {
    const qsizetype count = awaitTask(program.repository.getSales()).size();
    out << cpuMs() << ' ' << count << Qt::endl;
  } else if (what == QLatin1String("backfill")) {
    QElapsedTimer timer;
    timer.start();
    awaitTask(program.repository.backfillHistoricalInvoiceSnapshots());
    out << msSince(timer) << Qt::endl;
  } else if (what == QLatin1String("memory")) {
    // The first screens of a working day: the till, the histories, the accounts and the dashboard.
    awaitTask(program.repository.getSales());
    awaitTask(program.repository.getPurchases());
    awaitTask(program.repository.getTransactions());
    awaitTask(program.repository.getPersons());
    awaitTask(program.repository.getProducts());
    awaitTask(program.repository.getExpenses());
    awaitTask(program.repository.getAllWarehouseStocks());
    awaitTask(program.repository.backfillHistoricalInvoiceSnapshots());
    out << residentKib() << Qt::endl;
  }
  return 0;
}

// Runs this program as a child on the store and gives its output line and the time from its start to that line.
std::pair<QString, double> runChild(const QString& what, const QString& path) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer timer;
  timer.start();
  process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), what, path});
  process.waitForReadyRead(-1);
  const double elapsed = msSince(timer);
  const QString line = QString::fromUtf8(process.readLine()).trimmed();
  process.waitForFinished(-1);
  if (process.exitCode() != 0 || line.isEmpty()) qFatal("The child %s failed", qPrintable(what));
  return {line, elapsed};
}

void figure(QTextStream& out, const QString& what, double value, const QString& baselineName, double baseline) {
  out << "  " << what << ": " << value << " ms; " << baselineName << ": " << baseline << " ms; ratio "
      << value / baseline << Qt::endl;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--child"))
    return child(arguments.at(2), arguments.at(3));

  QTextStream out(stdout);
  QTemporaryDir folder;
  const StoreSize size = StoreSize::large();
  const QString path = folder.filePath(QStringLiteral("store.sqlite"));
  copyGeneratedStore(size, 1, path);
  // The same store before its first start, its snapshot backfill still to walk.
  const QString unwalked = folder.filePath(QStringLiteral("unwalked.sqlite"));
  copyGeneratedStore(size, 1, unwalked);
  out << "store: " << size.sales << " sales with about " << size.sales * size.linesPerSale << " lines, "
      << size.products << " products, " << size.customers << " customers (generated, seed 1)" << Qt::endl;

  // The first start walks what the generated trade left without a snapshot; the figures are those of the starts
  // after it.
  const double firstWalk = QString(runChild(QStringLiteral("backfill"), path).first).toDouble();
  const double walk = QString(runChild(QStringLiteral("backfill"), path).first).toDouble();
  figure(out, "snapshot backfill at a start after it converged", walk, "the first start's walk", firstWalk);

  // The fastest of a few starts, with the processor time it took (the child prints it first).
  const auto fastestStart = [&](const QString& what) {
    std::pair<double, double> fastest{0, 0};
    for (int i = 0; i < kRounds; ++i) {
      const auto [line, elapsed] = runChild(what, path);
      if (i == 0 || elapsed < fastest.first) fastest = {elapsed, line.section(u' ', 0, 0).toDouble()};
    }
    return fastest;
  };
  const auto [raw, rawCpu] = fastestStart(QStringLiteral("raw"));
  const auto [firstRead, firstReadCpu] = fastestStart(QStringLiteral("first-read"));
  figure(out, "first getSales from the process's start", firstRead, "the rows by SQLite alone, same start", raw);
  out << "    processor time: " << firstReadCpu << " ms; the rows by SQLite alone: " << rawCpu << " ms" << Qt::endl;
  out << "    goal 500 ms: " << (firstRead <= 500 ? "reached" : "NOT reached") << Qt::endl;
  // The backfill never holds the first read: it starts once the read was answered.
  const auto [unwalkedLine, unwalkedRead] = runChild(QStringLiteral("first-read"), unwalked);
  figure(out, "first getSales before the backfill's first walk", unwalkedRead, "after it", firstRead);
  out << "    processor time: " << unwalkedLine.section(u' ', 0, 0).toDouble() << " ms" << Qt::endl;

  // The resident memory after the first screens' reads, on the store and on an empty one; before the catalogue grows
  // for the look-up below, so the store is the one described above.
  const QString empty = folder.filePath(QStringLiteral("empty.sqlite"));
  const double emptyKib = runChild(QStringLiteral("memory"), empty).first.toDouble();
  const double loadedKib = runChild(QStringLiteral("memory"), path).first.toDouble();
  out << "  memory with the store loaded: " << (loadedKib - emptyKib) / 1024 << " MiB above the empty store's "
      << emptyKib / 1024 << " MiB; goal 150 MiB, ratio " << (loadedKib - emptyKib) / 1024 / 150 << Qt::endl;

  {
    Program program(path);
    program.repository.onInit();
    const int count = int(awaitTask(program.repository.getSales()).size());
    const double second = best([&] {
      QElapsedTimer timer;
      timer.start();
      awaitTask(program.repository.getSales());
      return msSince(timer);
    });
    figure(out, QStringLiteral("second getSales (%1 sales)").arg(count), second, "goal", 50);

    // The customer with the most ledger rows.
    QHash<QString, qsizetype> rowsOf;
    for (const VaultTransactionModel& row : awaitTask(program.repository.getTransactions()))
      if (row.personId) ++rowsOf[*row.personId];
    QString customer;
    qsizetype most = 0;
    for (const PersonModel& person : awaitTask(program.repository.getPersons(QStringLiteral("customer")))) {
      if (rowsOf.value(*person.id) > most) {
        most = rowsOf.value(*person.id);
        customer = *person.id;
      }
    }
    qsizetype sales = 0;
    const double oneCustomer = best([&] {
      QElapsedTimer timer;
      timer.start();
      sales = awaitTask(program.repository.getSales(customer)).size();
      return msSince(timer);
    });
    figure(out, QStringLiteral("one customer's sales (%1 of %2)").arg(sales).arg(count), oneCustomer, "goal", 20);
    const double balance = best([&] {
      QElapsedTimer timer;
      timer.start();
      awaitTask(program.repository.recalculatePersonBalance(customer));
      return msSince(timer);
    });
    figure(out, QStringLiteral("one customer's balance (%1 sales, %2 ledger rows)").arg(sales).arg(most), balance,
           "goal", 20);

    // A catalogue of 100,000 products, and a code that none of them carries.
    QList<QJsonObject> more;
    for (int i = size.products; i < kCatalogue; ++i)
      more.append({{"id", QStringLiteral("extra-%1").arg(i)},
                   {"name", QStringLiteral("منتج إضافي %1").arg(i)},
                   {"barcode", QStringLiteral("990%1").arg(i, 10, 10, QLatin1Char('0'))},
                   {"price", 10},
                   {"stock", 5}});
    awaitTask(program.store.cacheRecords(CacheTable::kProducts, more));
    awaitTask(program.repository.getProducts());
    const double miss = best(
        [&] {
          QElapsedTimer timer;
          timer.start();
          if (awaitTask(program.repository.getProductByBarcode(QStringLiteral("0000000000000"))))
            qFatal("A barcode matched");
          return msSince(timer);
        },
        20);
    figure(out, QStringLiteral("barcode look-up that misses, %1 products").arg(kCatalogue), miss, "goal", 1);
  }

  return 0;
}
