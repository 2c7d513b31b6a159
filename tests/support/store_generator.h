#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class LocalDbService;

// How much trade a generated store holds.
struct StoreSize {
  int products = 0;
  int customers = 0;
  int suppliers = 0;
  int sales = 0;
  int linesPerSale = 4;  // on average; a sale has 1 to twice this many
  int purchases = 0;
  int linesPerPurchase = 10;
  int expenses = 0;
  int customerPayments = 0;
  int supplierPayments = 0;
  int months = 12;

  // The first and the last day of the months of trade, so a reader can date its periods inside them.
  QDate firstDay() const;
  QDate lastDay() const;
  // The calendar year that holds most days of the trade.
  int busiestYear() const;

  // A shop after years at the till: 20,000 products, 2,000 customers, 50,000 sales with 200,000 lines, 5,000
  // purchases with 50,000 lines and about 38,000 vault rows.
  static StoreSize large();
  // A screen's worth of each kind.
  static StoreSize small();
};

// What a generated store holds that a reader may look for.
struct GeneratedStore {
  QStringList customerIds;  // in the order made; the first buys the most
  QStringList supplierIds;
  QStringList productIds;
  QStringList barcodes;  // of productIds, in the same order
  QString warehouseId;
};

// Writes a shop's months of trade into an empty store, as the program writes them: persons, categories, a
// warehouse and products with their stock rows, then day by day purchases, sales (walk-in and on account, cash,
// credit and partial, in pieces and cartons, some returned, some quotations), customer and supplier payments and
// expenses, each through the invoice job and the store transaction the repository uses, with the balance
// snapshots the screens give them. The queue is then emptied, as after a push, and every balance recalculated.
// Names are Arabic; the same size and seed give the same records, except the write-time stamps the program takes
// from the clock.
GeneratedStore generateStore(LocalDbService& db, const StoreSize& size, quint32 seed = 1);

// A copy at `path` of the store generated with this size and seed. The generated file is kept in the temporary
// folder, so the benchmarks of one run and the runs after it share it; each works on a copy of its own.
void copyGeneratedStore(const StoreSize& size, quint32 seed, const QString& path);
