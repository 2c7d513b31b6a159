/*
 * Works out a purchase cart's figures and converts the cart to and from the stored purchase, its
 * items and its vault row. The figures form a chain: the subtotal comes from the lines, the
 * discount from the subtotal, the net from both, and the paid amount from the net or the typed
 * sum. New and edited purchases both pass through written(), which needs the previous balance set
 * beforehand, while ofPurchase goes the other way. Nothing is cached, so each figure follows the
 * cart's fields as they are at the call.
 */
#include "presentation/purchases/cart/purchase_cart.h"

#include <algorithm>

#include "core/clock.h"
#include "data/models/record_id.h"

namespace {

// A stored line's product in the cart: the catalogue's, else a placeholder that moves no stock.
ProductModel cartProductOf(const PurchaseItemModel& line, const ProductIndex& products) {
  // The name is tried only for a line without an id; an id that finds nothing does not fall back
  // to the name.
  const ProductModel* found =
      line.productId && !line.productId->isEmpty() ? products.byId(*line.productId) : products.byName(line.productName);
  if (found) return *found;
  ProductModel product;
  // A product gone from the list keeps the line's id, so the edit never takes another of its name for it.
  if (line.productId && !line.productId->isEmpty()) product.id = line.productId;
  product.name = line.productName;
  product.category = line.category && !line.category->isEmpty() ? *line.category : QStringLiteral("عام");
  product.unit = line.unit;
  product.barcode = line.barcode;
  return product;
}

}  // namespace

double PurchaseCart::subtotal() const {
  double sum = 0;
  for (const PurchaseCartLine& line : lines) sum += line.total(decimals);
  // The line totals are rounded already; rounding the sum again drops the binary residue that
  // adding doubles leaves.
  return Money::round(sum, decimals);
}

double PurchaseCart::totalDiscount() const {
  const double gross = subtotal();
  // With a subtotal of 250, 10 percent gives 25 and a fixed 300 is cut to 250. The inner max keeps
  // the upper bound from falling below 0, which std::clamp requires.
  const double amount = isPercentDiscount ? gross * discountValue / 100 : discountValue;
  return Money::round(std::clamp(amount, 0.0, std::max(gross, 0.0)), decimals);
}

double PurchaseCart::netTotal() const {
  return Money::round(std::max(subtotal() - totalDiscount(), 0.0), decimals);
}

double PurchaseCart::paidNow() const {
  // Cash ignores paidAmount and follows the net total; an unset type matches neither text and pays
  // 0.
  if (paymentType == u"cash") return netTotal();
  if (paymentType == u"partial") return Money::round(paidAmount, decimals);
  return 0;
}

std::optional<QString> PurchaseCart::referenceNumber() const {
  const QString trimmed = reference.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

QList<PurchaseItemModel> PurchaseCart::items(const QString& purchaseId) const {
  QList<PurchaseItemModel> result;
  for (const PurchaseCartLine& line : lines) {
    const ProductModel& product = line.product;
    PurchaseItemModel item;
    item.purchaseId = purchaseId;
    item.productId = product.id;
    item.productName = product.name;
    item.costPrice = product.costPrice;
    item.salePrice = product.price;
    // The full bought quantity, with the returned part beside it; line.total() is what subtracts
    // the one from the other.
    item.quantity = product.stock;
    item.returnedQuantity = line.returnedQuantity;
    item.category = product.category;
    item.unit = product.unit;
    item.barcode = product.barcode;
    item.isSubUnit = false;
    item.conversionFactor = 1;
    result << item;
  }
  return result;
}

std::optional<VaultTransactionModel> PurchaseCart::payment(const PurchaseModel& purchase) const {
  // Written as a negated test so that NaN, like zero and negative amounts, gives no row.
  if (!(purchase.amountPaid > 0)) return std::nullopt;
  VaultTransactionModel row;
  row.title = QStringLiteral("فاتورة شراء #") + purchase.referenceNumber.value_or(purchase.id.value_or(QString()));
  row.amount = -purchase.amountPaid;
  row.date = purchase.date;
  row.type = QStringLiteral("purchase");
  row.personId = purchase.supplierId;
  return row;
}

PurchaseModel PurchaseCart::newPurchase(const PurchaseTerms& terms) const {
  PurchaseModel purchase;
  purchase.id = newRecordId();
  purchase.date = terms.date;
  purchase.isDeleted = false;
  purchase.previousBalance = terms.balanceBefore;
  return written(std::move(purchase), terms);
}

PurchaseModel PurchaseCart::editedPurchase(const PurchaseModel& stored, const PurchaseTerms& terms) const {
  PurchaseModel purchase = stored;
  // The stored balance wins, and terms.balanceBefore fills in only when there is none, so
  // written() has a value to dereference.
  purchase.previousBalance = stored.previousBalance.value_or(terms.balanceBefore);
  return written(std::move(purchase), terms);
}

// Precondition: purchase.previousBalance holds a value, as both callers see to. Fields not
// assigned here, such as the id and the date, pass through as they came.
PurchaseModel PurchaseCart::written(PurchaseModel purchase, const PurchaseTerms& terms) const {
  const double net = netTotal();
  const double paid = paidNow();
  purchase.referenceNumber = referenceNumber();
  purchase.total = net;
  purchase.discount = totalDiscount();
  purchase.amountPaid = paid;
  purchase.itemsCount = int(lines.size());
  purchase.supplierId = terms.supplierId;
  purchase.isReturn = false;
  purchase.paymentType = paymentType.value_or(QString());
  purchase.updatedAt = DateTime::fromQDateTime(Clock::now());
  // A balance of 100 before, a net of 250 and 50 paid leave 300.
  purchase.balanceAfter = Money::round(*purchase.previousBalance + net - paid, decimals);
  return purchase;
}

PurchaseCart PurchaseCart::ofPurchase(const PurchaseModel& purchase, const QList<PurchaseItemModel>& lines,
                                      const ProductIndex& products, const std::optional<QString>& supplierId,
                                      int decimals) {
  PurchaseCart cart;
  cart.decimals = decimals;
  for (const PurchaseItemModel& line : lines) {
    // Stored lines may be cartons; the cart holds base units.
    const int factor = line.isSubUnit ? std::max(line.conversionFactor, 1) : 1;
    // 2 cartons of 12 at a cost of 60 become 24 units at 5, so quantity times cost stays 120. The
    // factor is at least 1, which keeps the cost division below from dividing by zero.
    PurchaseCartLine cartLine{cartProductOf(line, products), Money::roundQuantity(line.returnedQuantity * factor)};
    cartLine.product.stock = Money::roundQuantity(line.quantity * factor);
    cartLine.product.costPrice = line.costPrice / factor;
    cartLine.product.price = line.salePrice;
    cartLine.product.supplierId = supplierId;
    cart.lines << cartLine;
  }
  cart.paymentType = purchase.paymentType;
  // The stored discount is an amount, as written() saves totalDiscount(), so isPercentDiscount
  // keeps its default of false.
  cart.discountValue = purchase.discount;
  // Only a part payment needs its amount back; paidNow() derives the others from the payment type.
  cart.paidAmount = purchase.paymentType == u"partial" ? purchase.amountPaid : 0;
  cart.reference = purchase.referenceNumber.value_or(QString());
  return cart;
}
