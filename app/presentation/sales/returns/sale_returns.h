#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/invoice_return_job.h"
#include "presentation/sales/pos/sales_job.h"

class LocalRepository;

// A saved sale returned in full, one of its lines in part, or the sale cancelled. Each is refused without the right,
// while another runs or while the point of sale writes a sale; each reports its own failure, completes once the work
// and the point of sale's reloads of what it wrote are done, and completes with whether it was done. None closes a
// route: the dialog that asked closes itself.
class APP_EXPORT SaleReturns : public SalesJob {
  Q_OBJECT

 public:
  // `till` is the point of sale: its sale being written holds a return back, and its reloads are awaited.
  SaleReturns(LocalRepository& repository, std::function<bool()> maySell, CurrencyService* currency,
              Navigator* navigator, ScreenController& till, QObject* parent = nullptr);

  QCoro::Task<bool> returnSale(SaleModel sale);
  // `unitMode` is "baseUnit" (the quantity was counted in base units) or "subUnit" (in the line's own unit);
  // `quantity` is in the line's unit either way.
  QCoro::Task<bool> processItemPartialReturn(SaleItemModel line, QString unitMode, double quantity);
  QCoro::Task<bool> deleteSale(SaleModel sale);

 private:
  using Job = InvoiceReturnJob<SaleModel>;
  using Written = Job::Written;

  LocalRepository& m_repository;
  Job m_job;
};
