/*
 * Builds the product sheet in memory, with one row per product under a fixed header row.
 */
#include "presentation/inventory/product_spreadsheet.h"

namespace ProductSpreadsheet {

QStringList headers() {
  return {QStringLiteral("الاسم"),     QStringLiteral("التصنيف"), QStringLiteral("سعر الشراء"),
          QStringLiteral("سعر البيع"), QStringLiteral("الكمية"),  QStringLiteral("الوحدة"),
          QStringLiteral("الباركود")};
}

SpreadsheetSheet sheetOf(const QList<ProductModel>& products) {
  SpreadsheetSheet sheet{kSheetName, headers(), {}};
  sheet.rows.reserve(products.size());
  for (const ProductModel& product : products) {
    // The cell order must follow headers(). A missing unit or barcode becomes an empty text, so
    // the later cells keep their columns.
    sheet.rows.append({product.name, product.category, product.costPrice, product.price, product.stock,
                       product.unit.value_or(QString()), product.barcode.value_or(QString())});
  }
  return sheet;
}

}  // namespace ProductSpreadsheet
