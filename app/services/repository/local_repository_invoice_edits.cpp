/*
 * Replaces a stored sale or purchase with its edited version in one transaction job. Each update
 * coroutine takes the shared write lock, fills in ids and the warehouse, builds the payment row
 * from the amount paid, and hands copies of it all to a write function. That function first takes
 * back what the stored invoice did to movements, stock, lines and payment rows, then applies the
 * edited invoice, so the order of the two halves matters. Once the job is done, the balances of
 * the persons concerned are recalculated. A stored invoice without an id means there is nothing to
 * take back.
 */
#include "data/models/record_map.h"
#include "services/invoices/invoice_payment_rows.h"
#include "services/invoices/invoice_transaction.h"
#include "services/invoices/invoice_units.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/local_repository.h"
#include "services/repository/local_repository_common.h"

namespace {

// A sale line's quantity still out of stock (what was returned already came back), in base units.
double saleNetQuantity(const SaleItemModel& line, const ProductModel& product) {
  // For a line of 5 with 2 already returned, 3 is converted. The sign is left to the caller, which
  // knows whether stock is taken or given back and whether the invoice is a return.
  return InvoiceUnits::saleBaseQuantity(line.quantity - line.returnedQuantity, line.isSubUnit,
                                        product.conversionFactor);
}

// A purchase line by the rule it was bought with: the line's own carton factor, the cost of one base unit.
InvoiceUnits::PurchaseLineUnits purchaseNetUnits(const PurchaseItemModel& line, const ProductModel& product) {
  // Both factors are passed, the line's own and the product's. The result holds the base quantity,
  // used for stock, and the cost of one base unit, used for the product's cost and the movement's
  // price.
  return InvoiceUnits::purchaseLineUnits(line.quantity - line.returnedQuantity, line.costPrice, line.isSubUnit,
                                         line.conversionFactor, product.conversionFactor);
}

// Picks the live lines of one invoice by scanning the table's live documents and comparing the
// text under invoiceKey with the id. The lines come back as models of their own, so the caller can
// soft-delete the documents while it walks the list.
template <typename Line>
QList<Line> liveLinesOf(InvoiceTransaction& transaction, const QString& table, const char* invoiceKey,
                        const QString& invoiceId) {
  QList<Line> lines;
  for (const QJsonObject& document : transaction.liveDocuments(table))
    if (RecordMap::text(document, invoiceKey, QString()) == invoiceId) lines << Line::fromMap(document);
  return lines;
}

// Soft-deletes the stored invoice's payment rows (rows of any person).
void deletePaymentRows(InvoiceTransaction& transaction, const InvoicePaymentRows& paymentRows) {
  for (const QJsonObject& document : transaction.liveDocuments(RepoTable::kVault)) {
    const VaultTransactionModel row = VaultTransactionModel::fromMap(document);
    // invoiceOf gives a negative index for a row that belongs to none of the invoices the matcher
    // was built from. Here it is built from the stored invoice alone, so an index from 0 up marks
    // one of its rows.
    if (row.id && paymentRows.invoiceOf(row) >= 0) transaction.softDeleteAndQueue(RepoTable::kVault, *row.id);
  }
}

// The whole sale edit as one transaction job: the stored sale taken back (movements, stock, lines, payment rows)
// and the edited one written in its place.
void writeSaleEdit(LocalStore& store, const SaleModel& sale, const SaleModel& stored, const QList<SaleItemModel>& items,
                   const std::optional<VaultTransactionModel>& payment, const std::optional<QString>& oldWarehouse,
                   const QString& number) {
  InvoiceTransaction transaction(store);
  transaction.cacheAndQueue(RepoTable::kSales, RepoOperation::kUpsert, *sale.id, sale.toMap());

  // Read before the edited lines are cached: those carry the same sale id when the edit keeps it,
  // and would otherwise be taken for stored lines, reverted and deleted.
  const QList<SaleItemModel> storedLines =
      stored.id ? liveLinesOf<SaleItemModel>(transaction, RepoTable::kSaleItems, "sale_id", *stored.id)
                : QList<SaleItemModel>();
  if (stored.id) {
    transaction.deleteMovementsForReference(*stored.id);
    // Movements logged below carry the invoice number in their notes, not the id, so the reference
    // is tried both ways. The stored number is used because the edited invoice may have another.
    transaction.deleteMovementsForReference(stored.displayInvoiceNumber());
    for (const SaleItemModel& line : storedLines) {
      if (!line.id) continue;
      // A quotation never took stock, so there is none to give back.
      std::optional<ProductModel> product =
          stored.isQuotation ? std::nullopt : transaction.findProduct(line.productId, line.productName);
      // When the product can't be found, no stock is given back, but the line is still
      // soft-deleted below.
      if (product && product->id) {
        // The opposite of what the stored sale did: a net of 3 base units comes back as +3, and
        // for a stored return sale goes out again as -3.
        const double change = stored.isReturn ? -saleNetQuantity(line, *product) : saleNetQuantity(line, *product);
        product->stock += change;
        transaction.cacheProduct(*product);
        transaction.queueProductStockDelta(*product->id, change, QStringLiteral("Edit Sale (Revert) ") + *stored.id);
        // Given back to the warehouse the stored sale used, which may differ from the edited
        // one's. The product's total is passed along with the change, so it has to be updated
        // first.
        transaction.changeWarehouseStock(*product->id, oldWarehouse, product->stock, change);
      }
      // Has to come before the edited lines are written: a line that kept its id through the edit
      // would otherwise be deleted right after being saved.
      transaction.softDeleteAndQueue(RepoTable::kSaleItems, *line.id);
    }
  }

  const QString movementNotes = QStringLiteral("فاتورة ") + (sale.isReturn ? QStringLiteral("مرتجع ") : QString()) +
                                QStringLiteral("مبيعات #") + number;
  for (const SaleItemModel& line : items) {
    transaction.cacheAndQueue(RepoTable::kSaleItems, RepoOperation::kUpsert, *line.id, line.toMap());
    // A quotation's lines are stored, but they move no stock and log no movement.
    if (sale.isQuotation) continue;
    // Looked up again for each line, so that the stock includes the revert and earlier lines of
    // the same product. With a stock of 10, a stored net of 3 and an edited net of 5, the revert
    // gives 13 and this line leaves 8.
    std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
    if (!product || !product->id) continue;
    const QString productId = *product->id;
    // A sale takes stock, a return sale gives it back.
    const double change = sale.isReturn ? saleNetQuantity(line, *product) : -saleNetQuantity(line, *product);
    product->stock += change;
    transaction.cacheProduct(*product);
    transaction.queueProductStockDelta(productId, change, QStringLiteral("Sale ") + *sale.id);
    // A line returned in full has a net quantity of 0. It moves nothing between warehouses and
    // gets no movement entry.
    if (change == 0) continue;
    transaction.changeWarehouseStock(productId, sale.warehouseId, product->stock, change);
    transaction.logItemMovement({.productId = productId,
                                 .type = sale.isReturn ? RepoInvoiceType::kSaleReturn : RepoInvoiceType::kSale,
                                 .quantity = change,
                                 .price = line.price,
                                 .date = sale.date,
                                 .notes = movementNotes,
                                 .warehouseId = sale.warehouseId});
  }

  // The old rows go before the new payment is added, because the new row refers to the same
  // invoice id when the edit keeps it and could be swept away with them.
  if (stored.id) deletePaymentRows(transaction, InvoicePaymentRows::ofSales({stored}));
  if (payment) transaction.addTransaction(*payment);
}

// The whole purchase edit as one transaction job, as the sale edit.
void writePurchaseEdit(LocalStore& store, const PurchaseModel& purchase, const PurchaseModel& stored,
                       const QList<PurchaseItemModel>& items, const std::optional<VaultTransactionModel>& payment,
                       const std::optional<QString>& oldWarehouse, const QString& number) {
  InvoiceTransaction transaction(store);
  transaction.cacheAndQueue(RepoTable::kPurchases, RepoOperation::kUpsert, *purchase.id, purchase.toMap());

  // Read before the edited lines are cached, for the same reason as in the sale edit.
  const QList<PurchaseItemModel> storedLines =
      stored.id ? liveLinesOf<PurchaseItemModel>(transaction, RepoTable::kPurchaseItems, "purchase_id", *stored.id)
                : QList<PurchaseItemModel>();
  if (stored.id) {
    transaction.deleteMovementsForReference(*stored.id);
    transaction.deleteMovementsForReference(stored.displayInvoiceNumber());
    for (const PurchaseItemModel& line : storedLines) {
      if (!line.id) continue;
      std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
      if (product && product->id) {
        const double quantity = purchaseNetUnits(line, *product).baseQuantity;
        // Signs are the reverse of a sale: taking back a purchase lowers the stock, and taking
        // back a purchase return raises it. With a stock of 20, a stored line of 12 and an edited
        // one of 8, the stock goes to 8 and then to 16.
        const double change = stored.isReturn ? quantity : -quantity;
        product->stock += change;
        transaction.cacheProduct(*product);
        transaction.queueProductStockDelta(*product->id, change,
                                           QStringLiteral("Edit Purchase (Revert) ") + *stored.id);
        transaction.changeWarehouseStock(*product->id, oldWarehouse, product->stock, change);
      }
      transaction.softDeleteAndQueue(RepoTable::kPurchaseItems, *line.id);
    }
  }

  const QString movementNotes = QStringLiteral("فاتورة ") + (purchase.isReturn ? QStringLiteral("مرتجع ") : QString()) +
                                QStringLiteral("مشتريات #") + number;
  for (const PurchaseItemModel& line : items) {
    transaction.cacheAndQueue(RepoTable::kPurchaseItems, RepoOperation::kUpsert, *line.id, line.toMap());
    std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
    // The line is already saved at this point; without a matching product it just has no effect on
    // stock. Unlike a new purchase, an edit creates no product.
    if (!product || !product->id) continue;
    const QString productId = *product->id;
    const InvoiceUnits::PurchaseLineUnits units = purchaseNetUnits(line, *product);
    const double change = purchase.isReturn ? -units.baseQuantity : units.baseQuantity;
    product->stock += change;
    // The line's unit cost replaces the product's cost, and with several lines of one product the
    // last one with a positive cost price decides. A line without such a price leaves the cost as
    // it was.
    if (line.costPrice > 0) product->costPrice = units.unitCost;
    if (!isBlankText(purchase.supplierId)) product->supplierId = purchase.supplierId;
    transaction.cacheProduct(*product);
    // Queued in addition to the stock delta, since cost and supplier may have changed as well; the
    // sale edit changes only stock and queues only the delta. The false marks the product as an
    // existing one.
    transaction.queueProduct(*product, false);
    transaction.queueProductStockDelta(productId, change, QStringLiteral("Purchase ") + *purchase.id);
    if (change == 0) continue;
    transaction.changeWarehouseStock(productId, purchase.warehouseId, product->stock, change);
    transaction.logItemMovement(
        {.productId = productId,
         .type = purchase.isReturn ? RepoInvoiceType::kPurchaseReturn : RepoInvoiceType::kPurchase,
         .quantity = change,
         .price = units.unitCost,
         .date = purchase.date,
         .notes = movementNotes,
         .warehouseId = purchase.warehouseId});
  }

  // Old payment rows first, then the new one, as in the sale edit.
  if (stored.id) deletePaymentRows(transaction, InvoicePaymentRows::ofPurchases({stored}));
  if (payment) transaction.addTransaction(*payment);
}

}  // namespace

// Saves an edited sale in place of the stored one and returns it with the ids, warehouse and
// payment row it was written with. The lock is held until the coroutine ends, balance
// recalculation included, and is the one the insertions and purchase edits take, so these run one
// after another.
QCoro::Task<LocalRepository::SaleInvoice> LocalRepository::performAtomicSaleUpdate(QList<SaleItemModel> items,
                                                                                   SaleModel sale, SaleModel stored) {
  const AsyncMutex::Guard lock = co_await m_saleWriteLock.lock();
  if (!sale.id) sale.id = newId();
  const std::optional<QString> defaultWarehouse = co_await resolveDefaultWarehouseId();
  // The stored sale's stock goes back to its own warehouse, or to the default if it named none. An
  // edited sale without a warehouse gets the same one: stored in W1 and edited to W2, stock
  // returns to W1 and is taken from W2.
  const std::optional<QString> oldWarehouse = stored.warehouseId ? stored.warehouseId : defaultWarehouse;
  if (!sale.warehouseId) sale.warehouseId = oldWarehouse;
  const QString saleId = *sale.id;
  const QString number = sale.displayInvoiceNumber();
  // The job dereferences the line ids without checking, so each line needs one before it runs.
  for (SaleItemModel& line : items) {
    if (!line.id) line.id = newId();
    line.saleId = saleId;
  }
  std::optional<VaultTransactionModel> payment;
  // The payment is rebuilt from the amount paid. With 0 paid there is no new row, while the stored
  // sale's rows are still removed, so lowering 50 to 0 leaves no payment.
  if (sale.amountPaid > 0 && !sale.isQuotation) {
    payment.emplace();
    payment->id = newId();
    payment->title = QStringLiteral("فاتورة مبيعات ") + number;
    payment->amount = sale.amountPaid;
    payment->type = RepoInvoiceType::kSale;
    payment->notes = saleId;
    payment->personId = sale.customerId;
    payment->date = sale.date;
    stampCreator(payment->createdBy, payment->createdByName);
  }

  // A named job, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
  const std::function<void(LocalStore&)> job = [sale, stored, items, payment, oldWarehouse, number](LocalStore& store) {
    writeSaleEdit(store, sale, stored, items, payment, oldWarehouse, number);
  };
  co_await m_localDb->runInTransaction(job);

  QStringList balances;
  // If the customer changed from A to B, both balances are recalculated; if it stayed the same,
  // the id is added once, by the next line.
  if (!isBlankText(stored.customerId) && stored.customerId != sale.customerId) balances << *stored.customerId;
  if (!isBlankText(sale.customerId) && !sale.isQuotation) balances << *sale.customerId;
  // Called even with an empty list, because it also retries balances left over from earlier
  // failures.
  co_await recalculateBalancesAfterCommit(balances);
  SaleInvoice written{std::move(sale), std::move(items), std::move(payment)};
  co_return written;
}

// Works as the sale edit does, under the same lock, but there is no quotation case and the money
// flows the other way.
QCoro::Task<LocalRepository::PurchaseInvoice> LocalRepository::performAtomicPurchaseUpdate(
    QList<PurchaseItemModel> items, PurchaseModel purchase, PurchaseModel stored) {
  const AsyncMutex::Guard lock = co_await m_saleWriteLock.lock();
  if (!purchase.id) purchase.id = newId();
  const std::optional<QString> defaultWarehouse = co_await resolveDefaultWarehouseId();
  const std::optional<QString> oldWarehouse = stored.warehouseId ? stored.warehouseId : defaultWarehouse;
  if (!purchase.warehouseId) purchase.warehouseId = oldWarehouse;
  stampCreator(purchase.createdBy, purchase.createdByName);
  const QString purchaseId = *purchase.id;
  const QString number = purchase.displayInvoiceNumber();
  for (PurchaseItemModel& line : items) {
    if (!line.id) line.id = newId();
    line.purchaseId = purchaseId;
  }
  std::optional<VaultTransactionModel> payment;
  if (purchase.amountPaid > 0) {
    payment.emplace();
    payment->id = newId();
    payment->title = QStringLiteral("فاتورة شراء #") + number;
    // Negative because the money leaves the vault: 200 paid to the supplier is stored as -200.
    payment->amount = -purchase.amountPaid;
    payment->type = RepoInvoiceType::kPurchase;
    payment->notes = purchaseId;
    payment->personId = purchase.supplierId;
    payment->date = purchase.date;
    stampCreator(payment->createdBy, payment->createdByName);
  }

  // A named job, not a temporary inside the co_await: GCC 12 destroys such temporaries twice.
  const std::function<void(LocalStore&)> job = [purchase, stored, items, payment, oldWarehouse,
                                                number](LocalStore& store) {
    writePurchaseEdit(store, purchase, stored, items, payment, oldWarehouse, number);
  };
  co_await m_localDb->runInTransaction(job);

  QStringList balances;
  // A replaced supplier's balance still has to lose this invoice, so the former supplier is
  // recalculated along with the new one.
  if (!isBlankText(stored.supplierId) && stored.supplierId != purchase.supplierId) balances << *stored.supplierId;
  if (!isBlankText(purchase.supplierId)) balances << *purchase.supplierId;
  co_await recalculateBalancesAfterCommit(balances);
  PurchaseInvoice written{std::move(purchase), std::move(items), std::move(payment)};
  co_return written;
}
