#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "app_export.h"
#include "core/utils/date_time.h"
#include "core/utils/period.h"
#include "data/models/catalogue/person_model.h"
#include "data/models/catalogue/vault_transaction_model.h"
#include "data/models/invoices/sale_item_model.h"
#include "data/models/invoices/sale_model.h"
#include "presentation/frame/controller_messages.h"
#include "presentation/frame/load_order.h"
#include "presentation/frame/screen_controller.h"
#include "services/rules/account_statement.h"

class CustomerDocuments;
class LocalRepository;
class Navigator;
class RealtimeService;
class SaleDocuments;
class SettingsService;
class SyncService;

// What a customer account works with. Only the repository is required: without `may` every write is refused,
// without documents nothing prints, without `refreshOthers` no other screen is told.
struct CustomerServices {
  LocalRepository& repository;
  SettingsService* settings = nullptr;
  // Whether the signed-in account holds a permission ("sales" for payments, returns and the customer's record,
  // "vault" for archiving a free ledger row and deleting the customer); owners and administrators hold all.
  std::function<bool(const QString& permission)> may;
  // Who writes a ledger row: the user's id and display name.
  std::function<std::pair<std::optional<QString>, QString>()> writer;
  SaleDocuments* invoices = nullptr;
  CustomerDocuments* documents = nullptr;
  RealtimeService* realtime = nullptr;
  SyncService* sync = nullptr;
  Navigator* navigator = nullptr;
  // Asks the other screens that show customers, money or sales to reload after a write of this account.
  std::function<void()> refreshOthers;
};

// The controller of one customer's account: its sales, its ledger rows, the balance and two totals; payments,
// settlement discounts, debt increases, full returns and cancellations of its sales, archiving a free ledger row;
// editing and deleting the customer; the statement, the report of selected invoices and the prints. Every figure
// written comes from the store inside the write (a payment's balance before and after, a reprinted invoice's
// previous balance), never from what the screen still shows.
class APP_EXPORT CustomerDetailsController : public ScreenController {
  Q_OBJECT
  Q_PROPERTY(double currentBalance READ currentBalance NOTIFY accountChanged)
  Q_PROPERTY(double totalSales READ totalSales NOTIFY accountChanged)
  Q_PROPERTY(double totalPaid READ totalPaid NOTIFY accountChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY busyChanged)

 public:
  CustomerDetailsController(CustomerServices services, PersonModel customer, QObject* parent = nullptr);
  ~CustomerDetailsController() override;

  // Start: the first load and the reload when the archived rows are shown or hidden.
  void onInit();
  // Reloads the account; never fails (a failure is logged and shown). With `recalculateBalance` the balance is
  // recalculated from the store first.
  QCoro::Task<> fetchData(bool recalculateBalance = true);

  const PersonModel& customer() const { return m_customer; }
  // The rows listed: above 0.001 in magnitude.
  const QList<VaultTransactionModel>& transactions() const { return m_transactions; }
  const QList<SaleModel>& sales() const { return m_sales; }
  double currentBalance() const { return m_customer.balance; }
  double totalSales() const { return m_totalSales; }
  double totalPaid() const { return m_totalPaid; }
  bool isLoading() const { return m_isLoading; }

  // Ledger writes; true when written. Amounts go through the money module (above 0, bounded, rounded).
  QCoro::Task<bool> receivePayment(double amount, QString notes, std::optional<DateTime> date = std::nullopt);
  QCoro::Task<bool> addDiscount(double amount, QString notes);
  QCoro::Task<bool> increaseDebt(double amount, QString reason, std::optional<DateTime> date = std::nullopt);
  // A row that an invoice owns is changed only by that invoice's return or cancellation.
  QCoro::Task<bool> deleteTransaction(VaultTransactionModel row);
  // The point of sale's full return and cancellation: one transaction each, refused when nothing remains.
  QCoro::Task<bool> processReturn(SaleModel sale);
  QCoro::Task<bool> deleteSale(SaleModel sale);

  // The customer: edited (a name blank after trimming is refused), or deleted (archived) only while its balance is
  // 0 and it has no live invoices; the record changes here only after the store took it.
  QCoro::Task<bool> updateCustomer(QString name, QString phone, QString address);
  QString deleteConfirmationText() const;
  QCoro::Task<bool> deleteCustomer();

  // The statement of the whole history, or of a period, from the loaded lists.
  AccountStatement statement(const std::optional<Period>& period) const;
  double calculateBalanceBefore(const DateTime& moment) const;
  QCoro::Task<> printAccountStatement(std::optional<Period> period);
  const QList<SaleModel>& selectedInvoices() const { return m_selectedInvoices; }
  void toggleInvoiceSelection(const SaleModel& sale);
  QCoro::Task<> printSelectedInvoices();
  QCoro::Task<QList<SaleItemModel>> getInvoiceItems(QString saleId);
  // Invoices print the balance stored on the sale when it was written (none with the setting off).
  std::optional<double> previousBalanceOf(const SaleModel& sale) const;
  QCoro::Task<> printInvoice(SaleModel sale);
  QCoro::Task<> printThermalInvoice(SaleModel sale);
  // The row's voucher, with the balance stored after it (the current balance for a row without one).
  QCoro::Task<> printTransaction(VaultTransactionModel row);

 signals:
  void accountChanged();
  void busyChanged();
  void selectionChanged();
  // A write of this account: what shows money, stock or balances may reload.
  void storeChanged();
  // The customer was deleted: its screens close.
  void customerDeleted();
  void messageShown(const QString& title, const QString& message);

 private:
  using Tone = ControllerMessages::Tone;
  bool allowed(const QString& permission);
  std::optional<double> checkedAmount(double amount);
  QCoro::Task<bool> addLedgerRow(QString type, QString title, double amount, DateTime date, QString done,
                                 QString failure);
  QCoro::Task<> afterWrite();
  void calculateTotals();
  void setLoading(bool loading);

  LocalRepository& m_repository;
  SettingsService* m_settings;
  std::function<bool(const QString&)> m_may;
  std::function<std::pair<std::optional<QString>, QString>()> m_writer;
  SaleDocuments* m_invoices;
  CustomerDocuments* m_documents;
  SyncService* m_sync;
  Navigator* m_navigator;
  std::function<void()> m_refreshOthers;
  ControllerMessages m_messages;
  LoadOrder m_loads;

  PersonModel m_customer;
  QList<VaultTransactionModel> m_transactions;
  QList<VaultTransactionModel> m_ledger;  // every row read, for the statement
  QList<SaleModel> m_sales;
  QList<SaleModel> m_selectedInvoices;
  double m_totalSales = 0;
  double m_totalPaid = 0;
  bool m_isLoading = false;
};
