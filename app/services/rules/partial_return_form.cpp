/*
 * Drives the partial return of one invoice line, from what is left to the confirmed quantities.
 * The constructor settles the pieces per carton once, and limits, prices, labels and conversions
 * all derive from that factor and the line. Typed text goes through one parser for both the
 * estimate and the confirmation, so the two read the same quantity.
 */
#include "services/rules/partial_return_form.h"

#include <cmath>

#include "core/utils/formatters.h"
#include "core/utils/money.h"

ReturnableLine ReturnableLine::ofSale(const SaleItemModel& line, std::optional<ProductModel> product) {
  return {line.quantity, line.returnedQuantity, line.price, line.isSubUnit, line.conversionFactor,
          line.unit,     std::move(product)};
}

ReturnableLine ReturnableLine::ofPurchase(const PurchaseItemModel& line, std::optional<ProductModel> product) {
  return {line.quantity, line.returnedQuantity, line.costPrice, line.isSubUnit, line.conversionFactor,
          line.unit,     std::move(product)};
}

// The factor stays 1 unless the line is a carton line and a factor above 1 is found, so dividing
// by it elsewhere is always defined and isCartonLine() is false when no factor is known.
PartialReturnForm::PartialReturnForm(ReturnableLine line) : m_line(std::move(line)), m_factor(1) {
  if (!m_line.isSubUnit) return;
  if (m_line.lineFactor > 1)
    m_factor = m_line.lineFactor;
  else if (m_line.product && m_line.product->conversionFactor > 1)
    m_factor = m_line.product->conversionFactor;
}

QString PartialReturnForm::cartonLabel() const {
  if (m_line.lineUnit && !m_line.lineUnit->isEmpty()) return *m_line.lineUnit;
  if (m_line.product && m_line.product->subUnitName && !m_line.product->subUnitName->isEmpty())
    return *m_line.product->subUnitName;
  return QStringLiteral("كرتونة");
}

QString PartialReturnForm::pieceLabel() const {
  if (m_line.product && m_line.product->unit && !m_line.product->unit->isEmpty()) return *m_line.product->unit;
  return QStringLiteral("قطعة");
}

double PartialReturnForm::remaining() const {
  // A line with more returned than it holds has 0 left, not a negative amount.
  return std::max(0.0, m_line.quantity - m_line.returnedQuantity);
}

double PartialReturnForm::remainingPieces() const {
  // Rounding recovers whole pieces from a carton fraction: 0.4167 of a carton of 12 is 5.0004,
  // which becomes 5.
  return std::round(m_factor * remaining());
}

PartialReturnForm::Mode PartialReturnForm::initialMode() const {
  return isCartonLine() && remaining() < 1 ? Mode::BaseUnit : Mode::SubUnit;
}

double PartialReturnForm::maximum(Mode mode) const {
  return mode == Mode::BaseUnit ? remainingPieces() : remaining();
}

QString PartialReturnForm::unitLabel(Mode mode) const {
  if (mode == Mode::BaseUnit) return pieceLabel();
  if (isCartonLine()) return cartonLabel();
  return m_line.lineUnit && !m_line.lineUnit->isEmpty() ? *m_line.lineUnit : QStringLiteral("وحدة");
}

double PartialReturnForm::unitPrice(Mode mode) const {
  return mode == Mode::BaseUnit ? m_line.price / m_factor : m_line.price;
}

double PartialReturnForm::estimate(Mode mode, const QString& typed) const {
  // The typed quantity is not held to the maximum here; confirm() does that.
  return Money::round(unitPrice(mode) * entered(typed));
}

QString PartialReturnForm::available(Mode mode) const {
  if (mode == Mode::BaseUnit) return SmartFormatter::formatQuantity(remainingPieces()) + u' ' + pieceLabel();
  return SmartFormatter::formatQuantity(remaining()) + u' ' + unitLabel(mode);
}

QString PartialReturnForm::equivalence(Mode mode) const {
  if (!isCartonLine()) return {};
  // The labels are filled in by one two-argument call, so a percent sign inside a unit name is not
  // taken for a placeholder. The closing bracket here pairs with the opening one in either
  // sentence below.
  const QString rate = QStringLiteral(" بمعدل %1 %2 لكل %3)").arg(m_factor).arg(pieceLabel(), cartonLabel());
  if (mode == Mode::BaseUnit)
    return QStringLiteral("(تساوي ") + SmartFormatter::formatQuantity(remaining()) + u' ' + cartonLabel() + rate;
  return QStringLiteral("(تساوي ") + SmartFormatter::formatQuantity(remainingPieces()) + u' ' + pieceLabel() + rate;
}

double PartialReturnForm::entered(const QString& typed) {
  bool ok = false;
  const double value = typed.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0;
}

std::optional<PartialReturnForm::Confirmed> PartialReturnForm::confirm(Mode mode, const QString& typed) const {
  const double quantity = entered(typed);
  // The tolerance lets through a typed maximum that was shortened for display: with 0.33333 left,
  // 0.3334 passes and 0.34 does not.
  if (quantity <= 0 || quantity > maximum(mode) + kTolerance) return std::nullopt;
  if (mode == Mode::BaseUnit && isCartonLine())
    return Confirmed{QStringLiteral("baseUnit"), quantity / m_factor, quantity};
  return Confirmed{QStringLiteral("subUnit"), quantity, quantity * m_factor};
}

QString PartialReturnForm::refusal(Mode mode) const {
  return QStringLiteral("يرجى إدخال كمية صحيحة بين 1 و ") + SmartFormatter::formatQuantity(maximum(mode)) + u' ' +
         unitLabel(mode);
}

QString PartialReturnForm::quantityText(const QString& unitMode, double lineQuantity, double baseQuantity,
                                        const std::optional<QString>& lineUnit) {
  if (unitMode == u"baseUnit") return SmartFormatter::formatQuantity(baseQuantity) + QStringLiteral(" قطعة");
  return SmartFormatter::formatQuantity(lineQuantity) + u' ' +
         (lineUnit && !lineUnit->isEmpty() ? *lineUnit : QStringLiteral("وحدة"));
}
