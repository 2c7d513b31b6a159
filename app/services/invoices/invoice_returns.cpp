#include "services/invoices/invoice_returns.h"

#include <algorithm>

#include "core/utils/money.h"
#include "data/models/record_id.h"
#include "services/invoices/invoice_lines.h"
#include "services/localdb/cache_tables.h"
#include "services/localdb/local_store.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/rules/sale_profit.h"

namespace {

// A line may be returned up to its open quantity and this little more, so that a quantity typed from a rounded
// figure is not refused.
constexpr double kQuantityTolerance = 0.0001;

QString refusalMessage(ReturnRefusal reason) {
  switch (reason) {
    case ReturnRefusal::AlreadyReturned:
      return QStringLiteral("هذه الفاتورة مسترجعة بالفعل");
    case ReturnRefusal::QuantityTooLarge:
      return QStringLiteral("الكمية المرتجعة أكبر من الكمية المتاحة");
    case ReturnRefusal::AlreadyCancelled:
      return QStringLiteral("هذه الفاتورة محذوفة بالفعل");
    case ReturnRefusal::ReturnedNotCancellable:
      return QStringLiteral("لا يمكن حذف فاتورة مسترجعة بالكامل");
    case ReturnRefusal::NotReturnable:
    case ReturnRefusal::NothingToReturn:
      break;
  }
  return QStringLiteral("لا يمكن إجراء مرتجع على هذه الفاتورة");
}

bool isBlank(const std::optional<QString>& text) {
  return !text || text->trimmed().isEmpty();
}

template <typename Invoice>
std::optional<Invoice> liveInvoice(StoreTransaction& transaction, const QString& id) {
  const std::optional<QJsonObject> document = transaction.document(InvoiceKind<Invoice>::table(), id);
  if (!document) return std::nullopt;
  return Invoice::fromMap(*document);
}

// The invoice a return may change: live, not a quotation and not returned in full.
template <typename Invoice>
Invoice returnableInvoice(StoreTransaction& transaction, const QString& id) {
  using K = InvoiceKind<Invoice>;
  std::optional<Invoice> invoice = liveInvoice<Invoice>(transaction, id);
  if (!invoice || K::isQuotation(*invoice)) throw ReturnRefusedError(ReturnRefusal::NotReturnable);
  return *invoice;
}

// Where the invoice's goods go back to: its own warehouse, else the store's default.
template <typename Invoice>
std::optional<QString> stockWarehouse(const Invoice& invoice, const ReturnContext& context) {
  return invoice.warehouseId ? invoice.warehouseId : context.fallbackWarehouse;
}

// Moves `quantity` of the line (in its unit) back the way a return moves it, as a stock delta, a warehouse row and a
// movement. False when the line names a product the catalogue no longer has; a line of no product (a quick sale)
// never moved stock, so there is nothing to move back.
// `wholeInvoice` is a full return or a cancellation, which undoes the purchase's cost as well.
template <typename Invoice>
bool moveBack(StoreTransaction& transaction, const QString& invoiceId, const typename InvoiceKind<Invoice>::Line& line,
              double quantity, const QString& reason, const QString& type, const std::optional<QString>& warehouse,
              const DateTime& now, bool wholeInvoice) {
  using K = InvoiceKind<Invoice>;
  std::optional<ProductModel> product = transaction.findProduct(line.productId, line.productName);
  if (!product || !product->id) return isBlank(line.productId);
  const LineStock stock = K::lineStock(line, quantity, product->conversionFactor);
  const double change = K::stockChange(stock.baseQuantity, true);
  if (change == 0) return true;
  const bool restoresCost = K::kReturnRestoresCost && wholeInvoice;
  if (restoresCost)
    product->costPrice =
        InvoiceUnits::costAfterRemoval(product->stock, product->costPrice, stock.baseQuantity, stock.movementPrice);
  product->stock += change;
  transaction.cacheProduct(*product);
  // The cost taken back is the product's own field: it travels as any product update does, so the next pull does
  // not put the cost after the purchase back, and every device sees it.
  if (restoresCost) transaction.queueProduct(*product, false);
  // A cancellation's movement has a type of its own; its stock goes back as a return of the invoice's kind does.
  transaction.moveStock(*product->id, warehouse, product->stock, change, {K::type(true), invoiceId}, reason);
  transaction.logItemMovement({.productId = *product->id,
                               .type = type,
                               .quantity = change,
                               .price = K::returnMovementPrice(*product, stock),
                               .date = now,
                               .notes = reason,
                               .warehouseId = warehouse});
  return true;
}

template <typename Invoice>
VaultTransactionModel refundRow(const Invoice& invoice, QString title, double cash, const ReturnContext& context) {
  using K = InvoiceKind<Invoice>;
  VaultTransactionModel row;
  row.id = newRecordId();
  row.title = std::move(title);
  row.amount = -K::kPaymentSign * cash;
  row.date = context.now;
  row.type = K::type(true);
  row.personId = K::person(invoice);
  row.invoiceId = invoice.id;
  row.createdBy = context.createdBy;
  row.createdByName = context.createdByName;
  return row;
}

// A return changes what the invoice leaves on its person's balance: its stored balance after follows, from the
// balance before it, which stays.
template <typename Invoice>
void stampReturn(Invoice& invoice, const ReturnContext& context) {
  invoice.updatedAt = context.now;
  invoice.returnedAt = context.now;
  if (invoice.previousBalance) {
    const double effect = invoice.isReturn ? 0 : invoice.total - invoice.amountPaid;
    invoice.balanceAfter = Money::round(*invoice.previousBalance + effect, context.decimals);
  }
}

// What the invoice holds over its live lines: of a sale its total and profit by the one profit rule, of a purchase
// its total.
template <typename Invoice, typename Line>
InvoiceFigures figuresOf(const Invoice& invoice, const QList<Line>& lines) {
  if constexpr (std::is_same_v<Invoice, SaleModel>)
    return SaleProfit::of(invoice, lines);
  else
    return InvoiceFiguresRule::ofPurchase(invoice);
}

// Records the return the invoice has just taken, dated now: what it held less what it holds, and the cash refunded.
// The returns it had are kept as its figures dated them, so that one returned before returns were recorded keeps
// their day too.
template <typename Invoice>
void recordReturn(Invoice& invoice, const InvoiceFigures& before, const InvoiceFigures& after, double paid,
                  const ReturnContext& context) {
  invoice.returns = before.returns;
  invoice.returns.append({.at = context.now,
                          .value = Money::round(before.keptValue - after.keptValue, context.decimals),
                          .profit = Money::round(before.keptProfit - after.keptProfit, context.decimals),
                          .paid = Money::round(paid, context.decimals),
                          .full = invoice.isReturn});
}

template <typename Invoice>
void writeInvoice(StoreTransaction& transaction, const Invoice& invoice, const QString& operation) {
  using K = InvoiceKind<Invoice>;
  transaction.cacheAndQueue(K::table(), operation, *invoice.id, invoice.toMap());
  if (!isBlank(K::person(invoice))) transaction.markBalanceDue(*K::person(invoice));
}

// Whether a vault row belongs to the invoice: it names the invoice's id; or, written before rows named it, it is
// the invoice's payment row or one of its refund rows by title, within the invoice's own person.
template <typename Invoice>
bool belongsTo(const VaultTransactionModel& row, const Invoice& invoice, const InvoicePaymentRows& paymentRows) {
  using K = InvoiceKind<Invoice>;
  if (!isBlank(row.invoiceId)) return row.invoiceId == invoice.id;
  if (paymentRows.invoiceOf(row) >= 0) return true;
  const auto person = [](const std::optional<QString>& id) { return id ? id->trimmed() : QString(); };
  return row.type == K::type(true) && person(row.personId) == person(K::person(invoice)) &&
         (row.title == K::fullRefundTitle(invoice) || row.title == K::partialRefundTitle(invoice));
}

}  // namespace

ReturnRefusedError::ReturnRefusedError(ReturnRefusal reason) : AppError(refusalMessage(reason)), m_reason(reason) {}

template <typename Invoice>
ReturnOutcome<Invoice> writeFullReturn(LocalStore& store, const QString& invoiceId, const ReturnContext& context) {
  using K = InvoiceKind<Invoice>;
  StoreTransaction transaction(store);
  ReturnOutcome<Invoice> outcome{returnableInvoice<Invoice>(transaction, invoiceId)};
  Invoice& invoice = outcome.invoice;
  if (invoice.isReturn) throw ReturnRefusedError(ReturnRefusal::AlreadyReturned);

  const QString reason = K::fullReturnReason(invoice);
  const std::optional<QString> warehouse = stockWarehouse(invoice, context);
  const auto lines = liveInvoiceLines<Invoice>(transaction, invoiceId);
  for (const auto& line : lines) {
    const double open = line.quantity - line.returnedQuantity;
    if (open <= 0) continue;
    if (!moveBack<Invoice>(transaction, invoiceId, line, open, reason, K::type(true), warehouse, context.now, true))
      outcome.unresolvedProducts << line.productName;
  }
  const double refund = std::max(invoice.amountPaid, 0.0);
  if (refund > 0) transaction.addTransaction(refundRow(invoice, K::fullRefundTitle(invoice), refund, context));
  const InvoiceFigures before = figuresOf(invoice, lines);
  invoice.isReturn = true;
  recordReturn(invoice, before, figuresOf(invoice, lines), refund, context);
  stampReturn(invoice, context);
  writeInvoice(transaction, invoice, SyncOperation::kUpdate);
  return outcome;
}

template <typename Invoice>
ReturnOutcome<Invoice> writePartialReturn(LocalStore& store, const QString& lineId, double quantity,
                                          const QString& quantityText, const ReturnContext& context) {
  using K = InvoiceKind<Invoice>;
  using Line = typename K::Line;
  StoreTransaction transaction(store);
  const std::optional<QJsonObject> lineDocument = transaction.document(K::lineTable(), lineId);
  if (!lineDocument) throw ReturnRefusedError(ReturnRefusal::NotReturnable);
  const Line line = Line::fromMap(*lineDocument);
  if (!(quantity > 0)) throw ReturnRefusedError(ReturnRefusal::NothingToReturn);
  const QString invoiceId = RecordMap::text(*lineDocument, K::kInvoiceKey, QString());
  ReturnOutcome<Invoice> outcome{returnableInvoice<Invoice>(transaction, invoiceId)};
  Invoice& invoice = outcome.invoice;
  if (invoice.isReturn) throw ReturnRefusedError(ReturnRefusal::NotReturnable);
  if (quantity > line.quantity - line.returnedQuantity + kQuantityTolerance)
    throw ReturnRefusedError(ReturnRefusal::QuantityTooLarge);

  // The invoice's net share of its gross, over what is still in it; each return lowers the gross and the discount
  // by the same share, so the share stays what it was when the invoice was made. The gross is the sum of the lines'
  // rounded totals, and a return takes off what it takes from its line's total.
  const int decimals = context.decimals;
  QList<Line> lines = liveInvoiceLines<Invoice>(transaction, invoiceId);
  const InvoiceFigures before = figuresOf(invoice, lines);
  double openGross = 0;
  for (Line& each : lines) {
    openGross += Money::lineTotal(each.quantity - each.returnedQuantity, K::linePrice(each), decimals);
    if (each.id == line.id) each.returnedQuantity += quantity;
  }
  const double share = openGross > 0 ? std::clamp((openGross - invoice.discount) / openGross, 0.0, 1.0) : 1.0;

  const double open = line.quantity - line.returnedQuantity;
  const double gross = Money::lineTotal(open, K::linePrice(line), decimals) -
                       Money::lineTotal(std::max(open - quantity, 0.0), K::linePrice(line), decimals);
  outcome.productName = line.productName;
  outcome.refund = Money::round(gross * share, decimals);
  const double unpaid = Money::round(std::max(invoice.total - invoice.amountPaid, 0.0), decimals);
  outcome.fromDebt = std::min(outcome.refund, unpaid);
  outcome.cashRefund = Money::round(std::max(outcome.refund - outcome.fromDebt, 0.0), decimals);

  transaction.changeDocument(K::lineTable(), lineId, QStringLiteral("returned_quantity"),
                             line.returnedQuantity + quantity, SyncOperation::kUpdate);
  if (!moveBack<Invoice>(transaction, invoiceId, line, quantity, K::partialReturnReason(invoice), K::type(true),
                         stockWarehouse(invoice, context), context.now, false))
    outcome.unresolvedProducts << line.productName;

  invoice.total = Money::round(invoice.total - outcome.refund, decimals);
  invoice.discount = Money::round(std::max(invoice.discount - (gross - outcome.refund), 0.0), decimals);
  if (outcome.cashRefund > 0) {
    invoice.amountPaid = Money::round(invoice.amountPaid - outcome.cashRefund, decimals);
    VaultTransactionModel row = refundRow(invoice, K::partialRefundTitle(invoice), outcome.cashRefund, context);
    row.notes = QStringLiteral("مرتجع صنف: ") + line.productName + QStringLiteral(" (كمية: ") + quantityText +
                QStringLiteral(")");
    transaction.addTransaction(row);
  }
  recordReturn(invoice, before, figuresOf(invoice, lines), outcome.cashRefund, context);
  stampReturn(invoice, context);
  writeInvoice(transaction, invoice, SyncOperation::kUpdate);
  return outcome;
}

template <typename Invoice>
ReturnOutcome<Invoice> writeCancellation(LocalStore& store, const QString& invoiceId, const ReturnContext& context) {
  using K = InvoiceKind<Invoice>;
  StoreTransaction transaction(store);
  std::optional<Invoice> found = liveInvoice<Invoice>(transaction, invoiceId);
  if (!found)
    throw ReturnRefusedError(transaction.holds(K::table(), invoiceId) ? ReturnRefusal::AlreadyCancelled
                                                                      : ReturnRefusal::NotReturnable);
  ReturnOutcome<Invoice> outcome{*found};
  const Invoice& invoice = outcome.invoice;
  if (invoice.isReturn) throw ReturnRefusedError(ReturnRefusal::ReturnedNotCancellable);

  // A quotation took no stock and no money: the rows that show its number are the sale's of the same number.
  if (!K::isQuotation(invoice)) {
    const QString reason = K::cancelReason(invoice);
    const std::optional<QString> warehouse = stockWarehouse(invoice, context);
    for (const auto& line : liveInvoiceLines<Invoice>(transaction, invoiceId)) {
      const double open = line.quantity - line.returnedQuantity;
      if (open <= 0) continue;
      if (!moveBack<Invoice>(transaction, invoiceId, line, open, reason, K::kCancelType, warehouse, context.now, true))
        outcome.unresolvedProducts << line.productName;
    }
    const InvoicePaymentRows paymentRows =
        K::paymentRows({invoice}, [&transaction](const QString& id) { return transaction.holds(K::table(), id); });
    for (const QJsonObject& document : transaction.liveDocuments(CacheTable::kVault)) {
      const VaultTransactionModel row = VaultTransactionModel::fromMap(document);
      if (row.id && belongsTo(row, invoice, paymentRows)) transaction.softDeleteAndQueue(CacheTable::kVault, *row.id);
    }
  }
  transaction.softDeleteAndQueue(K::table(), invoiceId);
  if (!isBlank(K::person(invoice))) transaction.markBalanceDue(*K::person(invoice));
  return outcome;
}

template ReturnOutcome<SaleModel> writeFullReturn(LocalStore&, const QString&, const ReturnContext&);
template ReturnOutcome<PurchaseModel> writeFullReturn(LocalStore&, const QString&, const ReturnContext&);
template ReturnOutcome<SaleModel> writePartialReturn(LocalStore&, const QString&, double, const QString&,
                                                     const ReturnContext&);
template ReturnOutcome<PurchaseModel> writePartialReturn(LocalStore&, const QString&, double, const QString&,
                                                         const ReturnContext&);
template ReturnOutcome<SaleModel> writeCancellation(LocalStore&, const QString&, const ReturnContext&);
template ReturnOutcome<PurchaseModel> writeCancellation(LocalStore&, const QString&, const ReturnContext&);
