#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "services/invoices/invoice_returns.h"

class BalanceRetry;
class LocalDbService;
class WarehouseDirectory;

// Full returns, partial returns and cancellations of sales and purchases, each one store transaction that reads the
// invoice again inside it, so a second tap or another writer meanwhile is refused rather than applied twice. The
// balances they change are recalculated after the commit, and retried when that fails.
class ReturnWriter {
 public:
  // Fills in who writes a refund row when it names nobody.
  using StampCreator = std::function<void(std::optional<QString>& createdBy, std::optional<QString>& createdByName)>;

  ReturnWriter(LocalDbService& localDb, StampCreator stampCreator, WarehouseDirectory& warehouses,
               BalanceRetry& balances)
      : m_localDb(localDb), m_stampCreator(std::move(stampCreator)), m_warehouses(warehouses), m_balances(balances) {}

  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> returnInvoice(QString invoiceId, int decimals);
  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> returnLine(QString lineId, double quantity, QString quantityText, int decimals);
  template <typename Invoice>
  QCoro::Task<ReturnOutcome<Invoice>> cancel(QString invoiceId);

 private:
  QCoro::Task<ReturnContext> contextFor(int decimals);

  LocalDbService& m_localDb;
  StampCreator m_stampCreator;
  WarehouseDirectory& m_warehouses;
  BalanceRetry& m_balances;
};
