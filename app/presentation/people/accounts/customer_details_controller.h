#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/people/accounts/person_account_controller.h"

class CustomerDocuments;
class LocalRepository;
class Navigator;
class SaleDocuments;
class SettingsService;

// What a customer account works with. Only the repository is required: without `may` every write is refused,
// without documents nothing prints.
struct CustomerServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account holds a permission ("sales" for payments, returns and the customer's record,
  // "vault" for archiving a free ledger row and deleting the customer); owners and administrators hold all.
  std::function<bool(const QString& permission)> may;
  SaleDocuments* invoices = nullptr;
  CustomerDocuments* documents = nullptr;
  Navigator* navigator = nullptr;
};

// The controller of one customer's account: its sales, its ledger rows, the balance and two totals; payments,
// settlement discounts, debt increases, full returns and cancellations of its sales, archiving a free ledger row;
// editing and deleting the customer; the statement, the report of selected invoices and the prints. Every figure
// written comes from the store inside the write (a payment's balance before and after, a reprinted invoice's
// previous balance), never from what the screen still shows.
class APP_EXPORT CustomerDetailsController : public PersonAccountController {
  Q_OBJECT
  Q_PROPERTY(double totalSales READ totalSales NOTIFY accountChanged)

 public:
  CustomerDetailsController(CustomerServices services, PersonModel customer, QObject* parent = nullptr);
  ~CustomerDetailsController() override;

  const PersonModel& customer() const { return m_person; }
  const QList<SaleModel>& sales() const { return m_sales; }
  double totalSales() const { return m_totalSales; }

  // Ledger writes; true when written. Amounts go through the money module (above 0, bounded, rounded).
  QCoro::Task<bool> receivePayment(double amount, QString notes, std::optional<DateTime> date = std::nullopt);
  QCoro::Task<bool> addDiscount(double amount, QString notes);
  QCoro::Task<bool> increaseDebt(double amount, QString reason, std::optional<DateTime> date = std::nullopt);
  QCoro::Task<bool> writeEntry(QString kind, double amount, QString notes, DateTime date) override;
  // The point of sale's full return and cancellation: one transaction each, refused when nothing remains.
  QCoro::Task<bool> processReturn(SaleModel sale);
  QCoro::Task<bool> deleteSale(SaleModel sale);

  QCoro::Task<> printAccountStatement(std::optional<Period> period);
  const QList<SaleModel>& selectedInvoices() const { return m_selectedInvoices; }
  void toggleInvoiceSelection(const SaleModel& sale);
  QCoro::Task<> printSelectedInvoices();
  QCoro::Task<QList<SaleItemModel>> getInvoiceItems(QString saleId);
  // The sale as stored now; none when it cannot be read.
  QCoro::Task<std::optional<SaleModel>> readSale(QString saleId);
  // Invoices print the balance stored on the sale when it was written (none with the setting off).
  std::optional<double> previousBalanceOf(const SaleModel& sale) const;
  QCoro::Task<> printInvoice(SaleModel sale);
  QCoro::Task<> printThermalInvoice(SaleModel sale);
  // The row's voucher, with the balance stored after it (the current balance for a row without one).
  QCoro::Task<> printTransaction(VaultTransactionModel row);

 protected:
  QCoro::Task<std::function<void()>> readInvoices(QString personId, bool includeDeleted) override;
  QList<StatementItemModel> statementItems() const override;
  QList<StatementReturnModel> statementReturns() const override;
  bool ownedByInvoice(const VaultTransactionModel& row) const override;

 private:
  std::function<void()> showing(QList<SaleModel> sales);
  QCoro::Task<bool> addLedgerRow(QString type, QString title, double amount, DateTime date, QString done,
                                 QString failure);
  // The sale's lines and the customer as stored, read once for a print.
  // What a print of a sale hands over: the sale as the store holds it now (its balance snapshot may have been filled
  // in since the list was read), its lines and its customer.
  struct Printed {
    SaleModel sale;
    QList<SaleItemModel> lines;
    std::optional<PersonModel> customer;
  };
  QCoro::Task<Printed> printed(SaleModel sale);

  SaleDocuments* m_invoices;
  CustomerDocuments* m_documents;
  QList<SaleModel> m_sales;
  QList<SaleModel> m_selectedInvoices;
  double m_totalSales = 0;
};
