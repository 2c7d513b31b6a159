#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

#include "core/async_mutex.h"
#include "services/invoices/invoice_kind.h"
#include "services/invoices/stock_limit.h"
#include "services/repository/writer_identity.h"

class BalanceRetry;
class LocalDbService;
class WarehouseDirectory;

// New sales, quotations and purchases and their edits, each written whole as one store transaction (a new invoice
// takes its serial inside it), one after another under the write lock. Once an invoice has committed it succeeds:
// the balance recalculation that follows is retried when it fails.
class InvoiceWriter {
 public:
  InvoiceWriter(LocalDbService& localDb, const WriterIdentity& identity, WarehouseDirectory& warehouses,
                BalanceRetry& balances)
      : m_localDb(localDb), m_identity(identity), m_warehouses(warehouses), m_balances(balances) {}

  // A new invoice with its lines, stock, warehouse rows, movements and payment. A sale under a `limit` is refused
  // (StockShortageError) inside its transaction when its warehouse does not hold what it takes.
  template <typename Invoice>
  QCoro::Task<typename InvoiceKind<Invoice>::Written> insert(std::optional<QString> warehouseId,
                                                             QList<typename InvoiceKind<Invoice>::Line> items,
                                                             Invoice invoice,
                                                             std::optional<VaultTransactionModel> payment,
                                                             StockLimit limit = StockLimit::None);
  // The stored invoice replaced by its edited form (lines, stock, movements, payment); a failure leaves the stored
  // invoice as it was.
  template <typename Invoice>
  QCoro::Task<typename InvoiceKind<Invoice>::Written> update(QList<typename InvoiceKind<Invoice>::Line> items,
                                                             Invoice invoice, Invoice stored,
                                                             StockLimit limit = StockLimit::None);
  // The header of a quotation (or sale) alone, numbered under the write lock and queued as "insert".
  QCoro::Task<SaleModel> addSale(SaleModel sale);
  QCoro::Task<int> nextSerialNumber(bool isQuotation, std::optional<QString> prefix);

 private:
  // Id and creator of a new invoice, and for a sale its prefix; the serial is taken inside the transaction.
  template <typename Invoice>
  Invoice completeNew(Invoice invoice) const;
  QCoro::Task<std::optional<QString>> chooseWarehouse(std::optional<QString> given, std::optional<QString> own);

  LocalDbService& m_localDb;
  const WriterIdentity& m_identity;
  WarehouseDirectory& m_warehouses;
  BalanceRetry& m_balances;
  AsyncMutex m_writeLock;
};
