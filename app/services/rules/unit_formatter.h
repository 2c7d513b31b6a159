#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "services/rules/product_lookup.h"

// The texts of one invoice line: quantity, unit, unit price, line total and returned quantity (empty when
// nothing was returned).
struct APP_EXPORT FormattedItemQty {
  QString qty;
  QString unit;
  QString price;
  QString total;
  QString returned;
};

// Shows an invoice line in whole cartons, or in pieces (base units) when the quantity is not a whole number of
// cartons. The line's product, found through the lookup its caller gives, supplies the carton factor and the base
// unit; without a lookup, or for a product it does not know, the line's own factor and "قطعة" apply.
class APP_EXPORT UnitFormatter {
 public:
  explicit UnitFormatter(ProductLookup* products = nullptr) : m_products(products) {}

  // `countsCartons`: the line's quantity and price are per carton of `conversionFactor` base units (when that is
  // not given or not above 1, the product's own factor applies).
  FormattedItemQty formatEffectiveQuantity(bool countsCartons, const std::optional<QString>& productId,
                                           const QString& productName, const std::optional<QString>& unitLabel,
                                           double returnedQuantity, double quantity, double price,
                                           std::optional<int> conversionFactor = std::nullopt) const;
  // Cartons and pieces, e.g. "2 كرتونة و 3 قطعة"; empty when nothing was returned. Callers add their own label.
  QString formatReturnedQuantity(bool countsCartons, const std::optional<QString>& productId,
                                 const QString& productName, const std::optional<QString>& unitLabel,
                                 double returnedQuantity, std::optional<QString> baseUnit = std::nullopt,
                                 std::optional<int> conversionFactor = std::nullopt) const;

 private:
  std::optional<ProductModel> findProduct(const std::optional<QString>& productId, const QString& productName) const;

  ProductLookup* m_products;
};
