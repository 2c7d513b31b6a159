#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "services/rules/sale_profit.h"

class LocalDbService;

// The owner's figures read as sums the store works out itself, in one job on the database worker, over the covering
// indexes of the record cache's figure columns (FigureColumns): no document is decoded and no line reaches the
// caller. They give what the same rules give over the typed records (SaleProfit::LineSums and soldProducts).
class APP_EXPORT FigureReads {
 public:
  // The lines of many sales are read by one walk of every line rather than a search for each sale's lines, when the
  // sales are at least this many and a large share of the store's sales (tests lower it to read both ways).
  static constexpr qsizetype kWalkLinesFrom = 2048;

  explicit FigureReads(LocalDbService& localDb, qsizetype walkLinesFrom = kWalkLinesFrom)
      : m_localDb(localDb), m_walkLinesFrom(walkLinesFrom) {}

  // The live sales that are no quotations, each with the sums of its live lines, in no set order: all of them, or only
  // those that may have been made or gone back in the period (whole days around it: the caller decides).
  QCoro::Task<QList<SaleProfit::SaleSums>> getSaleSums(std::optional<Period> touching);
  // What the sales still hold and its profit (SaleProfit::kept), added up by the store.
  QCoro::Task<SaleProfit::Kept> getKept();
  // The products sold in the period (SaleProfit::soldProducts), in the order of their names.
  QCoro::Task<QList<SaleProfit::SoldProduct>> getSoldProducts(Period made);

  // Both of a period in one read: the sales touching it with their sums, and the products sold in it.
  struct PeriodSales {
    QList<SaleProfit::SaleSums> sales;
    QList<SaleProfit::SoldProduct> sold;
  };
  QCoro::Task<PeriodSales> getPeriodSales(Period period);

 private:
  LocalDbService& m_localDb;
  qsizetype m_walkLinesFrom;
};
