/*
 * Runs each return or cancellation in three steps: gather what the writing needs into a context,
 * hand one job to the store's transaction, then recalculate the balances due. The jobs are plain
 * lambdas that cannot await, so whatever has to be awaited is in the context before the
 * transaction starts.
 */
#include "services/repository/return_writer.h"

#include "core/utils/money.h"
#include "services/localdb/local_db_service.h"
#include "services/repository/balance_retry.h"
#include "services/repository/warehouse_directory.h"

QCoro::Task<ReturnContext> ReturnWriter::contextFor(int decimals) {
  ReturnContext context;
  context.decimals = decimals;
  // Stamped before the await below, so a change of identity during the warehouse lookup does not
  // reach this context.
  m_identity.stampCreator(context.createdBy, context.createdByName);
  context.fallbackWarehouse = co_await m_warehouses.defaultWarehouseId();
  co_return context;
}

template <typename Invoice>
QCoro::Task<ReturnOutcome<Invoice>> ReturnWriter::returnInvoice(QString invoiceId, int decimals) {
  const ReturnContext context = co_await contextFor(decimals);
  // GCC 12: job named first.
  const auto job = [invoiceId, context](LocalStore& store) {
    return writeFullReturn<Invoice>(store, invoiceId, context);
  };
  ReturnOutcome<Invoice> outcome = co_await m_localDb.runInTransaction(job);
  // Reached whatever the outcome says, but not when the transaction throws: the exception leaves
  // here first.
  co_await m_balances.recalculateDue();
  co_return outcome;
}

template <typename Invoice>
QCoro::Task<ReturnOutcome<Invoice>> ReturnWriter::returnLine(QString lineId, double quantity, QString quantityText,
                                                             int decimals) {
  const ReturnContext context = co_await contextFor(decimals);
  // Captured by value, so the job holds its own copies wherever the store runs it.
  const auto job = [lineId, quantity, quantityText, context](LocalStore& store) {
    return writePartialReturn<Invoice>(store, lineId, quantity, quantityText, context);
  };
  ReturnOutcome<Invoice> outcome = co_await m_localDb.runInTransaction(job);
  co_await m_balances.recalculateDue();
  co_return outcome;
}

template <typename Invoice>
QCoro::Task<ReturnOutcome<Invoice>> ReturnWriter::cancel(QString invoiceId) {
  // The caller passes no decimals for a cancellation, so the default applies.
  const ReturnContext context = co_await contextFor(Money::kDefaultDecimals);
  const auto job = [invoiceId, context](LocalStore& store) {
    return writeCancellation<Invoice>(store, invoiceId, context);
  };
  ReturnOutcome<Invoice> outcome = co_await m_localDb.runInTransaction(job);
  co_await m_balances.recalculateDue();
  co_return outcome;
}

// The template bodies are visible only in this source file, so another invoice type needs its own
// three instantiations here or its callers fail to link.
template QCoro::Task<ReturnOutcome<SaleModel>> ReturnWriter::returnInvoice(QString, int);
template QCoro::Task<ReturnOutcome<PurchaseModel>> ReturnWriter::returnInvoice(QString, int);
template QCoro::Task<ReturnOutcome<SaleModel>> ReturnWriter::returnLine(QString, double, QString, int);
template QCoro::Task<ReturnOutcome<PurchaseModel>> ReturnWriter::returnLine(QString, double, QString, int);
template QCoro::Task<ReturnOutcome<SaleModel>> ReturnWriter::cancel(QString);
template QCoro::Task<ReturnOutcome<PurchaseModel>> ReturnWriter::cancel(QString);
