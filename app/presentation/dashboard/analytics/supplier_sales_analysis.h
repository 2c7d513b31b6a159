#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "app_export.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/stock/supplier_sales_report.h"
#include "presentation/dashboard/home/dashboard_figures.h"
#include "services/rules/sale_profit.h"

// Which supplier earned the shop what: every product sold in a period is attributed to a supplier (the product's
// own supplier first, else the newest purchase of it) and valued at its cost (the line's, else the product's, else
// the newest purchase's, converted to the unit sold). Quantities are in the product's base unit (a carton line
// counts its factor in pieces).
namespace SupplierSalesAnalysis {

inline const QString kProfitDesc = QStringLiteral("profit_desc");
inline const QString kSalesDesc = QStringLiteral("sales_desc");
inline const QString kQuantityDesc = QStringLiteral("qty_desc");
inline const QString kNameAsc = QStringLiteral("name_asc");

// What the analysis reads: the products sold in the period (SaleProfit::SoldProduct), the live products, persons and
// purchases (newest first), and the purchases' lines, which only a sold product whose own product names no supplier
// or no cost needs: they are read when the analysis asks for them.
struct Sources {
  QList<SaleProfit::SoldProduct> sold;
  QList<ProductModel> products;
  QList<PersonModel> persons;
  QList<PurchaseModel> purchases;
  std::optional<QHash<QString, QList<PurchaseItemModel>>> purchaseLines;
};

// The ids of the purchases whose lines the analysis reads: those of a supplier, returns aside.
APP_EXPORT QStringList attributingPurchases(const QList<PurchaseModel>& purchases);

// The groups, those with a supplier by profit (largest first), the group without supplier last; none when the
// purchases' lines are needed and `sources` does not hold them.
APP_EXPORT std::optional<QList<SupplierSalesReportGroup>> build(const Sources& sources);

// The groups whose supplier name, or one of whose items' name or barcode, holds the query (case ignored), in the
// chosen order; the group without supplier takes its place among the others here.
APP_EXPORT QList<SupplierSalesReportGroup> filtered(const QList<SupplierSalesReportGroup>& groups, QString query,
                                                    const QString& sortOption);
// "لا يوجد" when no group has a supplier.
APP_EXPORT QString topProfitableSupplierName(const QList<SupplierSalesReportGroup>& groups);

APP_EXPORT QVariantList toVariantList(const QList<SupplierSalesReportGroup>& groups);

}  // namespace SupplierSalesAnalysis
