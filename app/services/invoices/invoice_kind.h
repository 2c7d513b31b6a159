#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/catalogue/product_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/purchase_item_model.h"
#include "data/models/invoices/purchase_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "services/invoices/invoice_payment_rows.h"
#include "services/invoices/invoice_types.h"
#include "services/invoices/payment_titles.h"
#include "services/localdb/cache_tables.h"
#include "services/rules/invoice_units.h"
#include "services/rules/movement_reference.h"

// An invoice as written: its records completed with their ids, serial, warehouse, creator and payment title.
struct SaleInvoice {
  SaleModel sale;
  QList<SaleItemModel> items;
  std::optional<VaultTransactionModel> payment;
};
struct PurchaseInvoice {
  PurchaseModel purchase;
  QList<PurchaseItemModel> items;
  std::optional<VaultTransactionModel> payment;
  // Product names of lines whose product id names a product the catalogue no longer has: they moved no stock.
  QStringList unresolvedProducts;
};

// A line in its product's base units, and the unit price its stock movement shows.
struct LineStock {
  double baseQuantity = 0;
  double movementPrice = 0;
};

// What a sale and a purchase differ in where they are written, edited or replayed into their person's balance, so
// that each of those is one body for both kinds.
template <typename Invoice>
struct InvoiceKind;

template <>
struct InvoiceKind<SaleModel> {
  using Line = SaleItemModel;
  using Written = SaleInvoice;

  // A customer's ledger: the balance is what the customer owes.
  static constexpr bool kCustomer = true;
  // New sales and quotations are numbered per device prefix; a purchase carries its supplier's reference instead.
  static constexpr bool kNumbered = true;
  // A new purchase line may bring a product the catalogue does not have yet.
  static constexpr bool kCreatesProducts = false;
  // An edited purchase takes over the product's cost and supplier, which then travel as a product update.
  static constexpr bool kEditUpdatesProduct = false;
  // The edit of a purchase names the editing user as its creator when it names none.
  static constexpr bool kEditNamesCreator = false;
  // A purchase returned in full or cancelled takes its goods' cost back out of the product's average cost.
  static constexpr bool kReturnRestoresCost = false;
  // A purchase returned in full is settled: editing it would bring its goods and money back.
  static constexpr bool kEditRefusesReturned = false;
  static constexpr const char* kInvoiceKey = "sale_id";

  static const QString& table() { return CacheTable::kSales; }
  static const QString& lineTable() { return CacheTable::kSaleItems; }
  static const std::optional<QString>& person(const SaleModel& sale) { return sale.customerId; }
  static void setInvoiceId(SaleItemModel& line, const QString& id) { line.saleId = id; }
  static bool isQuotation(const SaleModel& sale) { return sale.isQuotation; }
  static const QString& type(bool isReturn) { return isReturn ? InvoiceType::kSaleReturn : InvoiceType::kSale; }
  // A sale takes its lines' stock, a returned sale gives it back.
  static double stockChange(double baseQuantity, bool isReturn) { return isReturn ? baseQuantity : -baseQuantity; }
  // By the carton factor the line was sold with; a line written before lines kept it takes the product's.
  static LineStock lineStock(const SaleItemModel& line, double quantity, int productFactor) {
    const int factor = line.conversionFactor > 1 ? line.conversionFactor : productFactor;
    return {InvoiceUnits::saleBaseQuantity(quantity, line.isSubUnit, factor), line.price};
  }
  // What one unit of the line is worth in the invoice's gross, before its discount.
  static double linePrice(const SaleItemModel& line) { return line.price; }
  static QString movementNotes(const QString& number, bool isReturn) {
    return QStringLiteral("فاتورة ") + (isReturn ? QStringLiteral("مرتجع ") : QString()) + numberMarker() + number;
  }
  // The word that keeps a sale's number in movement notes apart from a purchase reference of the same text.
  static const QString& numberMarker() { return MovementMarkers::kSaleNumber; }
  // The reasons of the stock deltas an edit queues, followed by the invoice id.
  static QString editReason() { return QStringLiteral("Sale "); }
  static QString revertReason() { return QStringLiteral("Edit Sale (Revert) "); }
  static QString paymentTitle(const QString& number) { return PaymentTitles::kSaleInvoice + number; }
  // Money paid for a sale comes into the cash box.
  static constexpr double kPaymentSign = 1;
  // A new sale's payment row always carries the sale's title, and the sale's id unless it names its own notes.
  static void completeNewPayment(VaultTransactionModel& payment, const SaleModel& sale, const QString& number) {
    payment.title = paymentTitle(number);
    if (!payment.notes) payment.notes = sale.id;
  }
  static InvoicePaymentRows paymentRows(const QList<SaleModel>& sales, InvoicePaymentRows::InvoiceExists exists = {}) {
    return InvoicePaymentRows::ofSales(sales, std::move(exists));
  }

  // What returns and cancellations write: the reasons of their stock movements and the titles of their refund rows.
  static QString fullReturnReason(const SaleModel& sale) {
    return QStringLiteral("استرجاع فاتورة بالكامل #") + sale.displayInvoiceNumber();
  }
  static QString partialReturnReason(const SaleModel& sale) {
    return QStringLiteral("مرتجع مبيعات #") + sale.displayInvoiceNumber();
  }
  static QString cancelReason(const SaleModel& sale) {
    return QStringLiteral("حذف فاتورة مبيعات #") + sale.displayInvoiceNumber();
  }
  static QString fullRefundTitle(const SaleModel& sale) {
    return QStringLiteral("استرجاع مبيعات ") + sale.displayInvoiceNumber();
  }
  static QString partialRefundTitle(const SaleModel& sale) {
    return QStringLiteral("مرتجع جزئي (نقد) - فاتورة ") + sale.displayInvoiceNumber();
  }
  static inline const QString kCancelType = QStringLiteral("sale_delete");
  // A return's stock movement is priced at what the goods cost the store.
  static double returnMovementPrice(const ProductModel& product, const LineStock&) { return product.costPrice; }
};

template <>
struct InvoiceKind<PurchaseModel> {
  using Line = PurchaseItemModel;
  using Written = PurchaseInvoice;

  // A supplier's ledger: the balance is what the store owes the supplier.
  static constexpr bool kCustomer = false;
  static constexpr bool kNumbered = false;
  static constexpr bool kCreatesProducts = true;
  static constexpr bool kEditUpdatesProduct = true;
  static constexpr bool kEditNamesCreator = true;
  static constexpr bool kReturnRestoresCost = true;
  static constexpr bool kEditRefusesReturned = true;
  static constexpr const char* kInvoiceKey = "purchase_id";

  static const QString& table() { return CacheTable::kPurchases; }
  static const QString& lineTable() { return CacheTable::kPurchaseItems; }
  static const std::optional<QString>& person(const PurchaseModel& purchase) { return purchase.supplierId; }
  static void setInvoiceId(PurchaseItemModel& line, const QString& id) { line.purchaseId = id; }
  static bool isQuotation(const PurchaseModel&) { return false; }
  static const QString& type(bool isReturn) { return isReturn ? InvoiceType::kPurchaseReturn : InvoiceType::kPurchase; }
  // A purchase brings its lines' stock in, a returned purchase takes it out.
  static double stockChange(double baseQuantity, bool isReturn) { return isReturn ? -baseQuantity : baseQuantity; }
  // By the rule the line was bought with: its own carton factor first, and the cost of one base unit.
  static LineStock lineStock(const PurchaseItemModel& line, double quantity, int productFactor) {
    const InvoiceUnits::PurchaseLineUnits units =
        InvoiceUnits::purchaseLineUnits(quantity, line.costPrice, line.isSubUnit, line.conversionFactor, productFactor);
    return {units.baseQuantity, units.unitCost};
  }
  static double linePrice(const PurchaseItemModel& line) { return line.costPrice; }
  static QString movementNotes(const QString& number, bool isReturn) {
    return QStringLiteral("فاتورة ") + (isReturn ? QStringLiteral("مرتجع ") : QString()) + numberMarker() + number;
  }
  static const QString& numberMarker() { return MovementMarkers::kPurchaseNumber; }
  static QString editReason() { return QStringLiteral("Purchase "); }
  static QString revertReason() { return QStringLiteral("Edit Purchase (Revert) "); }
  static QString paymentTitle(const QString& number) { return PaymentTitles::kPurchaseInvoice + number; }
  // Money paid to a supplier leaves the cash box.
  static constexpr double kPaymentSign = -1;
  // A new purchase's payment row keeps a title of its own; one that names no creator takes the purchase's.
  static void completeNewPayment(VaultTransactionModel& payment, const PurchaseModel& purchase, const QString& number) {
    if (payment.title.isEmpty()) payment.title = paymentTitle(number);
    if (!payment.createdBy && !payment.createdByName) {
      payment.createdBy = purchase.createdBy;
      payment.createdByName = purchase.createdByName;
    }
  }
  static InvoicePaymentRows paymentRows(const QList<PurchaseModel>& purchases,
                                        InvoicePaymentRows::InvoiceExists exists = {}) {
    return InvoicePaymentRows::ofPurchases(purchases, std::move(exists));
  }

  static QString fullReturnReason(const PurchaseModel& purchase) {
    return QStringLiteral("استرجاع فاتورة شراء بالكامل #") + purchase.displayInvoiceNumber();
  }
  static QString partialReturnReason(const PurchaseModel& purchase) {
    return QStringLiteral("مرتجع مشتريات #") + purchase.displayInvoiceNumber();
  }
  static QString cancelReason(const PurchaseModel& purchase) {
    return QStringLiteral("حذف فاتورة مشتريات #") + purchase.displayInvoiceNumber();
  }
  static QString fullRefundTitle(const PurchaseModel& purchase) {
    return QStringLiteral("إرجاع فاتورة شراء #") + purchase.id.value_or(QString());
  }
  static QString partialRefundTitle(const PurchaseModel& purchase) {
    return QStringLiteral("مرتجع جزئي (نقد) - فاتورة شراء #") + purchase.id.value_or(QString());
  }
  static inline const QString kCancelType = QStringLiteral("purchase_delete");
  // A purchase's goods leave at the cost of one base unit of the line.
  static double returnMovementPrice(const ProductModel&, const LineStock& stock) { return stock.movementPrice; }
};
