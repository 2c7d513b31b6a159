/*
 * Turns the cart and the checkout's inputs into the records of a sale, without storing anything
 * itself. SaleAmounts::of() settles the money first, newSale() or editedSale() then puts those
 * amounts on the sale together with the customer's balance, and lineOf() makes one sale line from
 * one cart line.
 */
#include "presentation/sales/pos/sale_draft.h"

#include <algorithm>
#include <cmath>

#include "core/utils/money.h"

namespace {
constexpr double kTierTolerance = 0.01;
}  // namespace

SaleAmounts SaleAmounts::of(double cartTotal, double discount, const QString& discountType, const QString& paymentType,
                            double amountPaid, int decimals) {
  SaleAmounts amounts;
  // On a cart of 200, a discount of 10 asks for 20 as a percentage and for 10 as an amount.
  const double asked = discountType == u"percent" ? cartTotal * discount / 100 : discount;
  // The clamp keeps the total from going negative: 250 off a cart of 200 becomes 200, leaving 0.
  // The inner max keeps the upper bound at or above the lower one, which std::clamp requires.
  amounts.discount = Money::round(std::clamp(asked, 0.0, std::max(cartTotal, 0.0)), decimals);
  amounts.total = Money::round(std::max(cartTotal - amounts.discount, 0.0), decimals);
  // Cash pays the whole total whatever was typed; a type that is neither cash nor partial leaves
  // the paid amount at 0.
  if (paymentType == u"cash")
    amounts.amountPaid = amounts.total;
  else if (paymentType == u"partial")
    amounts.amountPaid = Money::round(amountPaid, decimals);
  return amounts;
}

QString SaleDraft::priceTierOf(const CartItem& item) {
  const double factor = item.isSubUnit ? item.factor() : 1;
  const std::pair<double, const char*> tiers[] = {{item.product.price, "retail"},
                                                  {item.product.priceWholesale, "wholesale"},
                                                  {item.product.priceHalfWholesale, "half_wholesale"}};
  // A tier without a price is skipped, or a line priced 0 would match it. The first match wins, so
  // equal retail and wholesale prices show as retail. For a carton of 12 at a retail price of 5,
  // the line's price is compared with 60.
  for (const auto& [price, tier] : tiers)
    if (price > 0 && std::abs(price * factor - item.price) <= kTierTolerance) return QString::fromLatin1(tier);
  return QStringLiteral("custom");
}

SaleItemModel SaleDraft::lineOf(const CartItem& item, const QString& saleId) {
  SaleItemModel line;
  line.saleId = saleId;
  line.productId = item.product.id;
  line.productName = item.product.name;
  line.price = item.price;
  line.costPrice = item.isSubUnit ? item.product.costPrice * item.factor() : item.product.costPrice;
  // The open quantity of an edited line lies on top of what returns already took back.
  line.quantity = item.quantity + item.returnedQuantity;
  line.returnedQuantity = item.returnedQuantity;
  line.category = item.product.category;
  line.unit = item.isSubUnit ? std::optional<QString>(item.cartonLabel()) : item.product.unit;
  line.priceType = priceTierOf(item);
  line.isSubUnit = item.isSubUnit;
  line.unitName = item.unitName;
  line.conversionFactor = item.isSubUnit ? item.factor() : 1;
  return line;
}

SaleModel SaleDraft::newSale(const SaleTerms& terms) {
  SaleModel sale;
  sale.date = terms.date;
  sale.total = terms.amounts.total;
  sale.discount = terms.amounts.discount;
  sale.itemsCount = terms.itemsCount;
  sale.customerId = terms.customerId;
  sale.paymentType = terms.paymentType;
  sale.paymentMethod = terms.paymentMethod;
  sale.amountPaid = terms.amounts.amountPaid;
  sale.updatedAt = DateTime::now();
  sale.warehouseId = terms.warehouseId;
  sale.previousBalance = terms.previousBalance;
  // A balance of 100 before a sale of 50 with 20 paid becomes 130.
  if (terms.previousBalance)
    sale.balanceAfter =
        Money::round(*terms.previousBalance + terms.amounts.total - terms.amounts.amountPaid, terms.decimals);
  return sale;
}

SaleModel SaleDraft::editedSale(const SaleModel& stored, const SaleTerms& terms) {
  // Starting from a copy keeps the stored values, the id among them, of whatever the terms do not
  // carry.
  SaleModel sale = stored;
  sale.total = terms.amounts.total;
  sale.discount = terms.amounts.discount;
  sale.itemsCount = terms.itemsCount;
  sale.paymentType = terms.paymentType;
  sale.paymentMethod = terms.paymentMethod;
  sale.amountPaid = terms.amounts.amountPaid;
  sale.date = terms.date;
  sale.updatedAt = DateTime::now();
  if (terms.customerId) sale.customerId = terms.customerId;
  if (terms.warehouseId) sale.warehouseId = terms.warehouseId;
  sale.previousBalance = stored.previousBalance ? stored.previousBalance : terms.previousBalance;
  if (sale.previousBalance)
    sale.balanceAfter =
        Money::round(*sale.previousBalance + terms.amounts.total - terms.amounts.amountPaid, terms.decimals);
  return sale;
}
