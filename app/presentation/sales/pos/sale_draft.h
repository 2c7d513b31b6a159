#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/sales/pos/cart_item.h"

// The amounts of a checkout, worked out by the money rules: the discount (an amount, or a percentage of the cart's
// total) and the total rounded to the currency's decimals, and the amount paid by payment type. The checks of the
// inputs (a negative discount or payment, a percentage above 100) come first, in SalesController.
struct APP_EXPORT SaleAmounts {
  double discount = 0;
  double total = 0;
  double amountPaid = 0;

  static SaleAmounts of(double cartTotal, double discount, const QString& discountType, const QString& paymentType,
                        double amountPaid, int decimals);
};

// What a checkout writes on its sale besides the lines: the amounts, the payment, the date, the customer's balance
// before it (none without a customer), how many lines, the customer and the warehouse, and the currency's decimals.
struct APP_EXPORT SaleTerms {
  SaleAmounts amounts;
  QString paymentType;
  QString paymentMethod;
  DateTime date;
  std::optional<double> previousBalance;
  int itemsCount = 0;
  std::optional<QString> customerId;
  std::optional<QString> warehouseId;
  int decimals = 2;
};

namespace SaleDraft {

// A new sale of these terms; its balance after it follows from the balance before.
APP_EXPORT SaleModel newSale(const SaleTerms& terms);
// The stored sale rewritten with these terms. Its customer changes only for a named one, its warehouse only when
// the terms name one (the cashier picked another during the edit), and a balance before it stored stays.
APP_EXPORT SaleModel editedSale(const SaleModel& stored, const SaleTerms& terms);

// The price tier a line's price shows: the tier whose price (times the carton factor for a carton line) lies within
// 0.01 of it, looked at in the order retail, wholesale, half wholesale; "custom" when none does.
APP_EXPORT QString priceTierOf(const CartItem& item);

// The sale line of a cart line, of the sale `saleId`.
APP_EXPORT SaleItemModel lineOf(const CartItem& item, const QString& saleId);

}  // namespace SaleDraft
