#include "services/invoices/invoice_edit.h"

#include <cmath>

#include "services/invoices/invoice_lines.h"
#include "services/invoices/invoice_returns.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"

namespace {

// Soft-deletes the stored invoice's payment rows (rows of any person).
void deletePaymentRows(StoreTransaction& transaction, const InvoicePaymentRows& paymentRows) {
  for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kVault)) {
    const VaultTransactionModel row = VaultTransactionModel::fromMap(document);
    if (row.id && paymentRows.invoiceOf(row) >= 0) transaction.softDeleteAndQueue(CacheTable::kVault, *row.id);
  }
}

// An edited purchase line sets its product's cost, and the purchase its supplier.
void takeOverPurchaseLine(ProductModel& product, const PurchaseItemModel& line, const LineStock& stock,
                          const PurchaseModel& purchase) {
  if (line.costPrice > 0) product.costPrice = stock.movementPrice;
  if (purchase.supplierId && !purchase.supplierId->trimmed().isEmpty()) product.supplierId = purchase.supplierId;
}

// The cash the invoice's returns refunded, by the refund rows that name it.
template <typename Invoice>
double refundedCash(StoreTransaction& transaction, const QString& invoiceId) {
  using K = InvoiceKind<Invoice>;
  double refunded = 0;
  for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kVault)) {
    const VaultTransactionModel row = VaultTransactionModel::fromMap(document);
    if (row.invoiceId == invoiceId && row.type == K::type(true)) refunded += std::abs(row.amount);
  }
  return refunded;
}

// A line's quantity still in the invoice: what was returned already came back.
template <typename Line>
double netQuantity(const Line& line) {
  return line.quantity - line.returnedQuantity;
}

}  // namespace

template <typename Invoice>
void writeInvoiceEdit(LocalStore& store, const InvoiceEdit<Invoice>& edit) {
  using K = InvoiceKind<Invoice>;
  using Line = typename K::Line;
  const Invoice& invoice = edit.invoice;
  const Invoice& stored = edit.stored;
  StoreTransaction transaction(store);
  if constexpr (K::kEditRefusesReturned) {
    // Read again here: a return written since the edit was opened is not undone by it.
    const std::optional<QJsonObject> current =
        stored.id ? transaction.document(K::table(), *stored.id) : std::optional<QJsonObject>();
    if (stored.isReturn || (current && Invoice::fromMap(*current).isReturn))
      throw ReturnRefusedError(ReturnRefusal::AlreadyReturned);
  }
  transaction.cacheAndQueue(K::table(), SyncOperation::kUpsert, *invoice.id, invoice.toMap());

  if (stored.id) {
    const QList<Line> storedLines = liveInvoiceLines<Invoice>(transaction, *stored.id);
    // A quotation never took stock or money, so it has no movements or payment rows to give back: the rows that
    // show its number belong to the sale of the same number.
    if (!K::isQuotation(stored)) {
      QStringList lineIds;
      for (const Line& line : storedLines)
        if (line.id) lineIds << *line.id;
      transaction.deleteInvoiceMovements(lineIds, *stored.id, stored.displayInvoiceNumber(), K::numberMarker());
    }
    for (const Line& line : storedLines) {
      if (!line.id) continue;
      std::optional<ProductModel> product =
          K::isQuotation(stored) ? std::nullopt : transaction.findProduct(line.productId, line.productName);
      if (product && product->id) {
        const LineStock stock = K::lineStock(line, netQuantity(line), product->conversionFactor);
        const double change = -K::stockChange(stock.baseQuantity, stored.isReturn);
        product->stock += change;
        transaction.cacheProduct(*product);
        transaction.moveStock(*product->id, edit.storedWarehouse, product->stock, change,
                              {K::type(stored.isReturn), *stored.id}, K::revertReason() + *stored.id);
      }
      transaction.softDeleteAndQueue(K::lineTable(), *line.id);
    }
  }

  if constexpr (!K::kCreatesProducts) {
    if (edit.limit == StockLimit::WarehouseStock && !K::isQuotation(invoice) && !invoice.isReturn)
      StockLimits::refuseShortage(transaction, edit.items, invoice.warehouseId);
  }
  const QString notes = K::movementNotes(edit.number, invoice.isReturn);
  for (const Line& line : edit.items) {
    transaction.cacheAndQueue(K::lineTable(), SyncOperation::kUpsert, *line.id, line.toMap());
    if (K::isQuotation(invoice)) continue;
    std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
    if (!product || !product->id) continue;
    const QString productId = *product->id;
    const LineStock stock = K::lineStock(line, netQuantity(line), product->conversionFactor);
    const double change = K::stockChange(stock.baseQuantity, invoice.isReturn);
    product->stock += change;
    if constexpr (K::kEditUpdatesProduct) takeOverPurchaseLine(*product, line, stock, invoice);
    transaction.cacheProduct(*product);
    if constexpr (K::kEditUpdatesProduct) transaction.queueProduct(*product, false);
    transaction.moveStock(productId, invoice.warehouseId, product->stock, change,
                          {K::type(invoice.isReturn), *invoice.id}, K::editReason() + *invoice.id);
    if (change == 0) continue;
    transaction.logItemMovement({.id = line.id,
                                 .productId = productId,
                                 .type = K::type(invoice.isReturn),
                                 .quantity = change,
                                 .price = stock.movementPrice,
                                 .date = invoice.date,
                                 .notes = notes,
                                 .warehouseId = invoice.warehouseId});
  }

  if (stored.id && !K::isQuotation(stored))
    deletePaymentRows(transaction, K::paymentRows({stored}, [&transaction](const QString& id) {
                        return transaction.holds(K::table(), id);
                      }));
  if (!edit.payment) return;
  // The amount paid of a partly returned invoice is net of the cash its returns refunded, whose refund rows stay:
  // the payment row records what was paid before them, so the cash box keeps its sum.
  VaultTransactionModel payment = *edit.payment;
  if (stored.id) payment.amount += K::kPaymentSign * refundedCash<Invoice>(transaction, *stored.id);
  if (K::kPaymentSign * payment.amount > 0) transaction.addTransaction(payment);
}

template void writeInvoiceEdit(LocalStore&, const InvoiceEdit<SaleModel>&);
template void writeInvoiceEdit(LocalStore&, const InvoiceEdit<PurchaseModel>&);
