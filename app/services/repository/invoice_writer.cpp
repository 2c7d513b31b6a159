/*
 * Writes new and edited invoices to the local store, each in one transaction. A writing method
 * first takes m_writeLock, then fills in what the caller left open (ids, creator, prefix,
 * warehouse), and hands copies of it all to a job that runs on the store. Insert and update have
 * the job mark the persons concerned as due and start the recalculation once the transaction is
 * through. What differs between sales and purchases comes from InvoiceKind, so both share one
 * template for each operation.
 */
#include "services/repository/invoice_writer.h"

#include "core/logging.h"
#include "data/models/record_id.h"
#include "services/invoices/invoice_edit.h"
#include "services/invoices/new_invoice.h"
#include "services/localdb/local_db_service.h"
#include "services/localdb/local_store.h"
#include "services/localdb/store_transaction.h"
#include "services/localdb/sync_operations.h"
#include "services/repository/balance_retry.h"
#include "services/repository/warehouse_directory.h"

namespace {

// Empty counts as unset here, but blanks do not: " " is handed back as it is, where isBlankText
// would call it blank.
std::optional<QString> nonEmpty(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

// The invoice's persons are recalculated after it commits; until then, and across a crash, their balances are due.
void markBalancesDue(LocalStore& store, const QStringList& personIds) {
  for (const QString& id : personIds) store.balanceMarks.mark(id);
}

// An unset text or one of blanks only.
bool isBlankText(const std::optional<QString>& text) {
  return !text || text->trimmed().isEmpty();
}

}  // namespace

// Does not wait for m_writeLock, so it can run while an insert or update is under way.
QCoro::Task<int> InvoiceWriter::nextSerialNumber(bool isQuotation, std::optional<QString> prefix) {
  co_return co_await m_localDb.getNextSaleSerial(isQuotation, std::move(prefix));
}

// Fills only the gaps: an id or a prefix the caller set is kept, and a kind that is not numbered
// gets no prefix.
template <typename Invoice>
Invoice InvoiceWriter::completeNew(Invoice invoice) const {
  if (!invoice.id) invoice.id = newRecordId();
  m_identity.stampCreator(invoice.createdBy, invoice.createdByName);
  if constexpr (InvoiceKind<Invoice>::kNumbered) {
    if (isBlankText(invoice.devicePrefix)) invoice.devicePrefix = m_identity.salePrefix();
  }
  return invoice;
}

// The caller's warehouse, else the invoice's own, else the default one. A failure to read the warehouses leaves
// the invoice without one rather than failing it.
QCoro::Task<std::optional<QString>> InvoiceWriter::chooseWarehouse(std::optional<QString> given,
                                                                   std::optional<QString> own) {
  // Only an unset value falls through to the next choice; a text that is set but empty is taken as
  // the choice.
  if (given) co_return given;
  if (own) co_return own;
  try {
    co_return co_await m_warehouses.defaultWarehouseId();
  } catch (const std::exception& error) {
    qCWarning(lcRepository).noquote() << "[LocalRepository]"
                                      << "Choosing the invoice's warehouse failed:" << error.what();
  }
  co_return std::nullopt;
}

// Stores the sale record alone: no lines, payment or balance marks go with it, and no
// recalculation follows.
QCoro::Task<SaleModel> InvoiceWriter::addSale(SaleModel sale) {
  const AsyncMutex::Guard lock = co_await m_writeLock.lock();
  const auto job = [sale = completeNew(std::move(sale))](LocalStore& store) mutable {
    // Numbered inside the transaction, on the job's own copy (hence mutable), before toMap() takes
    // the record to be queued; the copy returned carries the same values.
    numberSale(store, sale);
    StoreTransaction(store).cacheAndQueue(InvoiceKind<SaleModel>::table(), SyncOperation::kInsert, *sale.id,
                                          sale.toMap());
    return sale;
  };
  co_return co_await m_localDb.runInTransaction(job);
}

template <typename Invoice>
QCoro::Task<typename InvoiceKind<Invoice>::Written> InvoiceWriter::insert(
    std::optional<QString> warehouseId, QList<typename InvoiceKind<Invoice>::Line> items, Invoice invoice,
    std::optional<VaultTransactionModel> payment, StockLimit limit) {
  using K = InvoiceKind<Invoice>;
  // Held until the coroutine ends, so the next writer also waits for the recalculation below.
  const AsyncMutex::Guard lock = co_await m_writeLock.lock();
  invoice = completeNew(std::move(invoice));
  invoice.warehouseId = co_await chooseWarehouse(std::move(warehouseId), invoice.warehouseId);
  for (auto& line : items)
    if (!line.id) line.id = newRecordId();
  // New products take their id here, on this thread, so that the records handed back carry it.
  QList<QString> newProductIds;
  if constexpr (K::kCreatesProducts) {
    // One id for each line, in the order of the lines, also where the line names a product
    // already: products "p1" and "" give "p1" and a new id.
    for (const auto& line : items) newProductIds << nonEmpty(line.productId).value_or(newRecordId());
  }
  // A quotation takes no money; the payment row passed with it is not written.
  if (K::isQuotation(invoice)) payment.reset();
  if (payment && !payment->id) payment->id = newRecordId();
  QStringList balances;
  // A quotation, or an invoice without a person, marks no balance.
  if (nonEmpty(K::person(invoice)) && !K::isQuotation(invoice)) balances << *K::person(invoice);

  // GCC 12: job named first.
  const auto job = [written = NewInvoice<Invoice>{invoice, items, payment, newProductIds, limit},
                    balances](LocalStore& store) {
    typename K::Written result = writeNewInvoice(store, written);
    markBalancesDue(store, balances);
    return result;
  };
  typename K::Written written = co_await m_localDb.runInTransaction(job);
  // Reached only when the transaction went through. It catches the recalculation's errors itself,
  // so the written invoice is still returned.
  co_await m_balances.recalculateDue();
  co_return written;
}

// The caller passes the invoice as it should become and as it was stored; the edit gets both. The
// records handed back are the ones completed here, not read again from the store.
template <typename Invoice>
QCoro::Task<typename InvoiceKind<Invoice>::Written> InvoiceWriter::update(
    QList<typename InvoiceKind<Invoice>::Line> items, Invoice invoice, Invoice stored, StockLimit limit) {
  using K = InvoiceKind<Invoice>;
  const AsyncMutex::Guard lock = co_await m_writeLock.lock();
  if (!invoice.id) invoice.id = newRecordId();
  // Read even when the invoice names a warehouse, and not guarded as in chooseWarehouse: a failure
  // here ends the edit before anything is written.
  const std::optional<QString> defaultWarehouse = co_await m_warehouses.defaultWarehouseId();
  // An invoice stored without a warehouse counts as one of the default warehouse, both for the
  // edit and for an invoice that names none now.
  const std::optional<QString> storedWarehouse = stored.warehouseId ? stored.warehouseId : defaultWarehouse;
  if (!invoice.warehouseId) invoice.warehouseId = storedWarehouse;
  if constexpr (K::kEditNamesCreator) m_identity.stampCreator(invoice.createdBy, invoice.createdByName);
  const QString id = *invoice.id;
  const QString number = invoice.displayInvoiceNumber();
  for (auto& line : items) {
    if (!line.id) line.id = newRecordId();
    // Set on every line, so that added lines and lines carrying another id belong to this invoice
    // too.
    K::setInvoiceId(line, id);
  }
  // Built for every edited invoice that takes money: the edit adds what returns refunded, and writes it only when
  // anything was paid.
  std::optional<VaultTransactionModel> payment;
  if (!K::isQuotation(invoice)) {
    payment.emplace();
    payment->id = newRecordId();
    payment->title = K::paymentTitle(number);
    payment->amount = K::kPaymentSign * invoice.amountPaid;
    payment->type = K::type(false);
    payment->notes = id;
    payment->invoiceId = id;
    payment->personId = K::person(invoice);
    payment->date = invoice.date;
    m_identity.stampCreator(payment->createdBy, payment->createdByName);
  }

  QStringList balances;
  // An edit that moves the invoice from person A to B marks both, as both balances change. With
  // the person unchanged this line adds nothing and the next one marks A once.
  if (!isBlankText(K::person(stored)) && K::person(stored) != K::person(invoice)) balances << *K::person(stored);
  if (!isBlankText(K::person(invoice)) && !K::isQuotation(invoice)) balances << *K::person(invoice);

  // GCC 12: job named first.
  const auto job = [edit = InvoiceEdit<Invoice>{invoice, stored, items, payment, storedWarehouse, number, limit},
                    balances](LocalStore& store) {
    writeInvoiceEdit(store, edit);
    markBalancesDue(store, balances);
  };
  co_await m_localDb.runInTransaction(job);
  co_await m_balances.recalculateDue();
  // The sign applied a second time cancels out, which leaves a test of amountPaid for either kind:
  // 50 paid keeps the payment in the result, 0 drops it.
  if (payment && K::kPaymentSign * payment->amount <= 0) payment.reset();
  typename K::Written written{std::move(invoice), std::move(items), std::move(payment)};
  co_return written;
}

// The templates' bodies are in this file alone, so the kinds used elsewhere are instantiated here;
// a further kind needs its own lines or its callers do not link.
template QCoro::Task<SaleInvoice> InvoiceWriter::insert(std::optional<QString>, QList<SaleItemModel>, SaleModel,
                                                        std::optional<VaultTransactionModel>, StockLimit);
template QCoro::Task<PurchaseInvoice> InvoiceWriter::insert(std::optional<QString>, QList<PurchaseItemModel>,
                                                            PurchaseModel, std::optional<VaultTransactionModel>,
                                                            StockLimit);
template QCoro::Task<SaleInvoice> InvoiceWriter::update(QList<SaleItemModel>, SaleModel, SaleModel, StockLimit);
template QCoro::Task<PurchaseInvoice> InvoiceWriter::update(QList<PurchaseItemModel>, PurchaseModel, PurchaseModel,
                                                            StockLimit);
