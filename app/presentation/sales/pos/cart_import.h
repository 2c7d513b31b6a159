#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include "app_export.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/sales/pos/sales_job.h"

class LocalRepository;
class MainController;
class SalesController;

// A saved invoice's lines put into the point of sale's cart, each by its product's id in the catalogue (by name only
// for a line without one): a sale to be edited (its lines as still sold, its customer, payment, discount and date;
// a line whose product is gone kept by a stand-in), or a quotation to be sold (lines whose product is gone are named
// to the cashier). Either brings the point of sale forward.
class APP_EXPORT CartImport : public SalesJob {
  Q_OBJECT

 public:
  // `tabs`: the main view's tabs, which show the point of sale; none in a test of the rules.
  CartImport(LocalRepository& repository, std::function<bool()> maySell, Navigator* navigator, MainController* tabs,
             SalesController& till, QObject* parent = nullptr);

  // True once the sale is in the cart for editing.
  QCoro::Task<bool> loadSaleForEdit(SaleModel sale);
  // False, with the cart left as it was, when none of the quotation's products is left.
  bool importQuotation(const SaleModel& quotation, const QList<SaleItemModel>& lines);

 private:
  LocalRepository& m_repository;
  QPointer<MainController> m_tabs;
  SalesController& m_till;
};
