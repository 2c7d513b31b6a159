/*
 * Builds the display texts of an invoice line, choosing between whole cartons and base units. Both
 * public methods settle the carton factor and base unit first, from the arguments and then from
 * the product lookup, and convert cartons to whole pieces before they divide, so fractions of a
 * carton are compared as integers. formatEffectiveQuantity() ends by handing its settled factor
 * and unit to formatReturnedQuantity(), so both texts of a line use the same ones.
 */
#include "services/rules/unit_formatter.h"

#include <cmath>

#include "core/utils/formatters.h"
#include "core/utils/money.h"

namespace {
const QString kPiece = QStringLiteral("قطعة");
const QString kCarton = QStringLiteral("كرتونة");

QString baseUnitOf(const ProductModel& product) {
  // An empty unit text counts as no unit.
  return product.unit && !product.unit->isEmpty() ? *product.unit : kPiece;
}

// Quantities and prices that are not finite count as 0, so a bad value never reaches the rounding below.
double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// Rounded to the nearest whole piece, halves away from zero.
qint64 wholePieces(double quantity, int factor) {
  return std::llround(finiteOrZero(quantity) * factor);
}
}  // namespace

std::optional<ProductModel> UnitFormatter::findProduct(const std::optional<QString>& productId,
                                                       const QString& productName) const {
  // The lookup is not owned and must outlive the formatter. Its find() may store a product it got
  // from its source, so even these const methods can change the caller's lookup.
  if (!m_products) return std::nullopt;
  return m_products->find(productId, productName);
}

FormattedItemQty UnitFormatter::formatEffectiveQuantity(bool countsCartons, const std::optional<QString>& productId,
                                                        const QString& productName,
                                                        const std::optional<QString>& unitLabel,
                                                        double returnedQuantity, double quantity, double price,
                                                        std::optional<int> conversionFactor) const {
  int factor = conversionFactor.value_or(1);
  QString baseUnit = kPiece;
  if (const std::optional<ProductModel> product = findProduct(productId, productName)) {
    // The line's own factor wins: a line recorded at 12 stays at 12 even if the product now says
    // 24.
    if (factor <= 1 && product->conversionFactor > 1) factor = product->conversionFactor;
    baseUnit = baseUnitOf(*product);
  }
  // More returned than sold shows as 0, not as a negative quantity.
  const double effective = std::max(finiteOrZero(quantity) - finiteOrZero(returnedQuantity), 0.0);
  price = finiteOrZero(price);

  FormattedItemQty result;
  double lineTotal = 0;
  // A factor above 1 also keeps the divisions below away from zero.
  if (countsCartons && factor > 1) {
    const qint64 pieces = wholePieces(effective, factor);
    double unitPrice = price;
    // With a factor of 12 and a carton price of 60, 2.5 cartons are 30 pieces, 6 over a whole
    // carton, and show as 30 base units at 5, total 150. Exactly 2 cartons are 24 pieces and show
    // as 2 at 60, total 120.
    if (pieces % factor != 0) {
      result.qty = QString::number(pieces);
      unitPrice = price / factor;
      lineTotal = Money::lineTotal(double(pieces), unitPrice);
      result.unit = baseUnit;
    } else {
      const qint64 cartons = pieces / factor;
      result.qty = QString::number(cartons);
      lineTotal = Money::lineTotal(double(cartons), price);
      result.unit = unitLabel.value_or(kCarton);
    }
    result.price = SmartFormatter::format(unitPrice);
  } else {
    result.qty = SmartFormatter::formatQuantity(effective);
    result.price = SmartFormatter::format(price);
    lineTotal = Money::lineTotal(effective, price);
    result.unit = unitLabel.value_or(QString());
  }
  result.total = SmartFormatter::format(lineTotal);
  result.returned =
      formatReturnedQuantity(countsCartons, productId, productName, unitLabel, returnedQuantity, baseUnit, factor);
  return result;
}

QString UnitFormatter::formatReturnedQuantity(bool countsCartons, const std::optional<QString>& productId,
                                              const QString& productName, const std::optional<QString>& unitLabel,
                                              double returnedQuantity, std::optional<QString> baseUnit,
                                              std::optional<int> conversionFactor) const {
  // Cleaned before the test, because a NaN is not <= 0 and would pass it.
  returnedQuantity = finiteOrZero(returnedQuantity);
  if (returnedQuantity <= 0) return QString();
  int factor = conversionFactor.value_or(1);
  // The product is looked up only when the factor or the base unit is still open; a call with both
  // settled skips it.
  if (factor <= 1 || !baseUnit) {
    if (const std::optional<ProductModel> product = findProduct(productId, productName)) {
      if (factor <= 1 && product->conversionFactor > 1) factor = product->conversionFactor;
      if (!baseUnit) baseUnit = baseUnitOf(*product);
    }
  }
  const QString pieceUnit = baseUnit.value_or(kPiece);
  const QString cartonUnit = unitLabel.value_or(kCarton);

  if (countsCartons && factor > 1) {
    const qint64 pieces = wholePieces(returnedQuantity, factor);
    const qint64 cartons = pieces / factor;  // pieces are positive here
    const qint64 rest = pieces - cartons * factor;
    if (rest == 0) return QStringLiteral("%1 %2").arg(QString::number(cartons), cartonUnit);
    // Less than one carton is told in pieces alone: at a factor of 12, 0.5 gives 6 pieces without
    // a "0 cartons" before it, while 2.25 is 27 pieces and gives 2 cartons and 3 pieces.
    if (pieces < factor) return QStringLiteral("%1 %2").arg(QString::number(pieces), pieceUnit);
    return QStringLiteral("%1 %2 و %3 %4").arg(QString::number(cartons), cartonUnit, QString::number(rest), pieceUnit);
  }
  return SmartFormatter::formatQuantity(returnedQuantity) + u' ' + unitLabel.value_or(QString());
}
