#pragma once

#include <QString>
#include <optional>

#include "app_export.h"
#include "data/models/catalogue/product_model.h"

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
// cartons. Products are looked up in a cache filled as documents are laid out, then in the inventory's list. The
// cache belongs to the signed-in store: logout and the clearing of local data empty it.
class APP_EXPORT UnitFormatter {
 public:
  // Stores the product under its id and under its trimmed, lower-cased name.
  static void registerProduct(const ProductModel& product);
  static std::optional<ProductModel> findProduct(const std::optional<QString>& productId, const QString& productName);
  static void clearProductCache();

  // `countsCartons`: the line's quantity and price are per carton of `conversionFactor` base units (when that is
  // not given or not above 1, the product's own factor applies).
  static FormattedItemQty formatEffectiveQuantity(bool countsCartons, const std::optional<QString>& productId,
                                                  const QString& productName, const std::optional<QString>& unitLabel,
                                                  double returnedQuantity, double quantity, double price,
                                                  std::optional<int> conversionFactor = std::nullopt);
  // Cartons and pieces, e.g. "2 كرتونة و 3 قطعة"; empty when nothing was returned. Callers add their own label.
  static QString formatReturnedQuantity(bool countsCartons, const std::optional<QString>& productId,
                                        const QString& productName, const std::optional<QString>& unitLabel,
                                        double returnedQuantity, std::optional<QString> baseUnit = std::nullopt,
                                        std::optional<int> conversionFactor = std::nullopt);
};
