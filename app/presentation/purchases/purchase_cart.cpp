/*
 * Works out a cart's money and turns the cart into purchase items and a ledger row. The subtotal
 * feeds the discount, both feed the net, and the net feeds the amount paid; each is computed anew
 * from the lines on every call, so no total can go stale.
 */
#include "presentation/purchases/purchase_cart.h"

#include <algorithm>

double PurchaseCart::subtotal() const {
  double sum = 0;
  for (const PurchaseCartLine& line : lines) sum += line.total(decimals);
  // Rounded again after adding, since sums of doubles drift: 0.1 + 0.2 is not exactly 0.3.
  return Money::round(sum, decimals);
}

double PurchaseCart::totalDiscount() const {
  const double gross = subtotal();
  const double amount = isPercentDiscount ? gross * discountValue / 100 : discountValue;
  // Keeps the discount between zero and the subtotal: on 200, 10 percent gives 20 and a fixed 250
  // gives 200. The inner max keeps the upper bound from falling below zero, which std::clamp does
  // not allow.
  return Money::round(std::clamp(amount, 0.0, std::max(gross, 0.0)), decimals);
}

double PurchaseCart::netTotal() const {
  return Money::round(std::max(subtotal() - totalDiscount(), 0.0), decimals);
}

double PurchaseCart::paidNow() const {
  // Cash pays the whole net whatever paidAmount holds; a type other than these two pays nothing
  // now.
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
    // In a cart line the product's stock field carries the quantity bought.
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
  // Written as a negation so that NaN, like zero or less, gives no ledger row.
  if (!(purchase.amountPaid > 0)) return std::nullopt;
  VaultTransactionModel row;
  row.title = QStringLiteral("فاتورة شراء #") + purchase.referenceNumber.value_or(purchase.id.value_or(QString()));
  // Negative because the money leaves the vault: 150 paid is stored as -150.
  row.amount = -purchase.amountPaid;
  row.date = purchase.date;
  row.type = QStringLiteral("purchase");
  row.personId = purchase.supplierId;
  row.createdBy = purchase.createdBy;
  row.createdByName = purchase.createdByName;
  return row;
}
