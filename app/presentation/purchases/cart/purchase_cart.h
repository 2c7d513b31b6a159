#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/money.h"
#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "services/rules/product_index.h"

// One line of the purchase cart: a copy of its product whose stock is the quantity bought in base units, with the
// cost and the sale price of one base unit. An edited purchase's line keeps what was returned of it already, which
// the invoice no longer counts, so an unchanged edit keeps its total.
struct APP_EXPORT PurchaseCartLine {
  ProductModel product;
  double returnedQuantity = 0;

  double quantity() const { return product.stock; }
  // Cost times the open quantity, rounded as the line's printed total is.
  double total(int decimals = Money::kDefaultDecimals) const {
    return Money::lineTotal(product.stock - returnedQuantity, product.costPrice, decimals);
  }
};

// What a saved purchase takes besides the cart: the date of a new one, its supplier and the supplier's balance before
// it as stored.
struct PurchaseTerms {
  DateTime date;
  std::optional<QString> supplierId;
  double balanceBefore = 0;
};

// The purchase cart of a supplier account and what saving it writes. Its sums are rounded by the money module to the
// currency's decimals, as a sale's are, so the figures the sheet shows are the ones stored; the discount is an amount
// (a percentage is turned into one) and never more than the subtotal.
struct APP_EXPORT PurchaseCart {
  int decimals = Money::kDefaultDecimals;
  QList<PurchaseCartLine> lines;
  double discountValue = 0;
  bool isPercentDiscount = false;
  std::optional<QString> paymentType;
  double paidAmount = 0;  // for "partial"
  QString reference;

  double subtotal() const;
  double totalDiscount() const;
  double netTotal() const;
  // What is paid now: the net total in cash, the amount typed for a part payment, nothing on credit.
  double paidNow() const;

  // The purchase's lines, in base units: the carton flag off and factor 1, so the store converts nothing again.
  QList<PurchaseItemModel> items(const QString& purchaseId) const;
  // The cash row of a new purchase that paid anything: money out of the box, named by the purchase's reference or
  // its whole id.
  std::optional<VaultTransactionModel> payment(const PurchaseModel& purchase) const;
  // The trimmed reference, none when blank.
  std::optional<QString> referenceNumber() const;

  // A new purchase of the cart under a new id; its balance after follows from the balance before.
  PurchaseModel newPurchase(const PurchaseTerms& terms) const;
  // The stored purchase rewritten with the cart; a balance before it that it stored stays, and so does its date.
  PurchaseModel editedPurchase(const PurchaseModel& stored, const PurchaseTerms& terms) const;
  // The cart of a stored purchase for its edit: its lines in base units with what was returned of them already, each
  // over the catalogue's product of the line's id (else of its name), else a placeholder that moves no stock; and its
  // payment, discount and reference.
  static PurchaseCart ofPurchase(const PurchaseModel& purchase, const QList<PurchaseItemModel>& lines,
                                 const ProductIndex& products, const std::optional<QString>& supplierId, int decimals);

 private:
  // The figures the cart writes on its purchase, after the purchase's own balance before it.
  PurchaseModel written(PurchaseModel purchase, const PurchaseTerms& terms) const;
};
