#pragma once

#include <QCoroTask>
#include <QString>

#include "services/invoices/invoice_returns.h"
#include "services/repository/writer_identity.h"

class BalanceRetry;
class LocalDbService;
class WarehouseDirectory;

// Full returns, partial returns and cancellations of sales and purchases, each one store transaction that reads the
// invoice again inside it, so a second tap or another writer meanwhile is refused rather than applied twice. The
// balances they change are recalculated after the commit, and retried when that fails.
class ReturnWriter {
 public:
  // The identity names who writes a refund row.
  ReturnWriter(LocalDbService& localDb, const WriterIdentity& identity, WarehouseDirectory& warehouses,
               BalanceRetry& balances)
      : m_localDb(localDb), m_identity(identity), m_warehouses(warehouses), m_balances(balances) {}

  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> returnInvoice(QString invoiceId, int decimals);
  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> returnLine(QString lineId, double quantity, QString quantityText, int decimals);
  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> cancel(QString invoiceId);

 private:
  QCoro::Task<ReturnContext> contextFor(int decimals);

  LocalDbService& m_localDb;
  const WriterIdentity& m_identity;
  WarehouseDirectory& m_warehouses;
  BalanceRetry& m_balances;
};
