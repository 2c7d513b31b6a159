#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"

// One product's line in the supplier sales-and-profit report.
struct APP_EXPORT SupplierProductSaleItem {
  QString name;
  std::optional<QString> barcode;
  std::optional<QString> category;
  std::optional<QString> unit;
  double quantity = 0;
  double sales = 0;
  double profit = 0;

  // Per unit sold; 0 when nothing was sold.
  double avgSalePrice() const { return quantity > 0 ? sales / quantity : 0; }
  double avgCost() const { return quantity > 0 ? (sales - profit) / quantity : 0; }
};

// The products of one supplier in that report. Products without supplier are grouped as
// "أصناف عامة (بدون مورد)", those whose supplier is not found as "مورد غير مسجل".
struct APP_EXPORT SupplierSalesReportGroup {
  std::optional<QString> supplierId;
  QString supplierName;
  std::optional<QString> supplierPhone;
  QList<SupplierProductSaleItem> items;

  bool isWithoutSupplier() const { return !supplierId || supplierId->trimmed().isEmpty(); }
  double totalSales() const;
  double totalProfit() const;
  double totalQuantity() const;
};
