#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

#include "app_export.h"
#include "presentation/frame/invoice_list_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/people/accounts/customer_details_controller.h"
#include "services/rules/product_lookup.h"

class AuthService;
class CurrencyService;
class CustomerAccounts;
class MainController;
class Navigator;
class SalesController;
class SettingsService;

// What the customer account screen works with. The point of sale and the main view's tabs are asked for when an
// action needs them (each is built at its first use).
struct CustomerAccountServices {
  CustomerAccounts* accounts = nullptr;
  Navigator* navigator = nullptr;
  SettingsService* settings = nullptr;
  CurrencyService* currency = nullptr;
  AuthService* auth = nullptr;
  std::function<SalesController*()> pointOfSale;
  std::function<MainController*()> tabs;
};

// The customer account screen as it reads: it opens the customer's account in CustomerAccounts when the customer is
// given and closes it when the screen ends; the balance and its cards, the ledger and the sales as rows written for
// their cards (every amount "****" in privacy mode), the rights that show or hide the actions, and the actions
// themselves (confirmations and the edit sheet through the navigator, a sale's sheet, a new sale at the point of
// sale).
class APP_EXPORT CustomerAccountState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The customer as its stored map; given once when the screen opens.
  Q_PROPERTY(QVariantMap customer READ customer WRITE setCustomer NOTIFY customerChanged)
  Q_PROPERTY(QString name READ name NOTIFY accountChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY accountChanged)
  // The ledger tone of the balance (VaultLedger::toneOf), shared by the balance and its card.
  Q_PROPERTY(QString balanceTone READ cardTone NOTIFY accountChanged)
  Q_PROPERTY(QString salesText READ salesText NOTIFY accountChanged)
  Q_PROPERTY(QString paidText READ paidText NOTIFY accountChanged)
  Q_PROPERTY(QString cardLabel READ cardLabel NOTIFY accountChanged)
  Q_PROPERTY(QString cardTone READ cardTone NOTIFY accountChanged)
  Q_PROPERTY(QString cardText READ cardText NOTIFY accountChanged)
  Q_PROPERTY(bool isPrivate READ isPrivate NOTIFY accountChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
  Q_PROPERTY(bool canTrade READ canTrade NOTIFY accessChanged)
  Q_PROPERTY(bool canManageVault READ canManageVault NOTIFY accessChanged)
  // Rows with "title", "detail", "amountText" (signed by what the row does to the balance), "effect" (its ledger
  // tone), "tone" (the icon tile's), "icon", "dateText", "archived", "canPrint" and "canArchive".
  Q_PROPERTY(QAbstractItemModel* ledger READ ledger CONSTANT)
  // The sales' cards: "title", "date", "amount", "items", "tone", "cancelled", "returned" and "deletable".
  Q_PROPERTY(InvoiceListModel* sales READ sales CONSTANT)
  // The open sale sheet as last read: "title", "stateLabel", "tone", "totalText", "itemsText", "dateText",
  // "createdBy", "canPrint" and "canEdit".
  Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY linesChanged)
  // The open sale sheet's lines: "name", "detail", "returnedText", "amountText" and "returnable" (what is left of
  // a live sale's line may be returned in part by an account that trades).
  Q_PROPERTY(QAbstractItemModel* saleLines READ saleLines CONSTANT)
  Q_PROPERTY(bool linesLoading READ linesLoading NOTIFY linesChanged)
  // The invoice picker: every sale with "title", "date", "amount", "returned" and "chosen"; the print button's text,
  // enabled while one is chosen.
  Q_PROPERTY(InvoiceListModel* pickerRows READ pickerRows CONSTANT)
  Q_PROPERTY(QString printChosenText READ printChosenText NOTIFY selectionChanged)
  Q_PROPERTY(bool anyChosen READ anyChosen NOTIFY selectionChanged)

 public:
  // Over the running application's services (startup/compose_people.cpp).
  explicit CustomerAccountState(QObject* parent = nullptr);
  CustomerAccountState(CustomerAccountServices services, QObject* parent);
  ~CustomerAccountState() override;

  QVariantMap customer() const { return m_customer; }
  void setCustomer(const QVariantMap& customer);
  QString name() const;
  QString balanceText() const;
  QString salesText() const;
  QString paidText() const;
  QString cardLabel() const;
  QString cardTone() const;
  QString cardText() const;
  bool isPrivate() const;
  bool isLoading() const;
  bool canTrade() const;
  bool canManageVault() const;
  QAbstractItemModel* ledger() { return &m_ledger; }
  InvoiceListModel* sales() { return &m_sales; }
  QVariantMap sheet() const;
  QAbstractItemModel* saleLines() { return &m_saleLines; }
  bool linesLoading() const { return m_linesLoading; }
  CustomerDetailsController* controller() const { return m_controller; }
  InvoiceListModel* pickerRows() { return &m_picker; }
  QString printChosenText() const;
  bool anyChosen() const;

  // An amount as the screen shows it: with the currency symbol, or "****" in privacy mode.
  QString money(double amount) const;

  // The ledger row's voucher, and its archiving after the confirmation.
  Q_INVOKABLE void printRow(int index);
  Q_INVOKABLE void archiveRow(int index);
  // The sale's sheet; the sale and its lines are read into `sheet` and `saleLines` once it opened.
  Q_INVOKABLE void openSale(int index);
  Q_INVOKABLE void readLines(int index);
  Q_INVOKABLE void printSale(int index, bool thermal);
  Q_INVOKABLE void editSale(int index);
  Q_INVOKABLE void confirmReturn(int index);
  // The point of sale's partial-return dialog of the open sheet's line at `row`; the sale and its lines are read
  // again once it returned (the point of sale then reloads this account).
  Q_INVOKABLE void returnPart(int row);
  Q_INVOKABLE void deleteSale(int index);
  Q_INVOKABLE void newInvoice();
  Q_INVOKABLE void editCustomer();
  Q_INVOKABLE void confirmDelete();
  // The statement options: the whole history, a period chosen in the range picker, or chosen invoices.
  Q_INVOKABLE void statementOptions();
  Q_INVOKABLE void printStatement();
  Q_INVOKABLE void printPeriodStatement();
  // Opens the invoice picker with nothing chosen.
  Q_INVOKABLE void pickInvoices();
  Q_INVOKABLE void toggleInvoice(int index);
  Q_INVOKABLE void printChosen();

 signals:
  void customerChanged();
  void accountChanged();
  void loadingChanged();
  void accessChanged();
  void linesChanged();
  void selectionChanged();

 private:
  void show();
  void showPicker();
  QCoro::Task<> askArchive(int index);
  QCoro::Task<> askCancel(int index);
  QCoro::Task<> loadLines(SaleModel sale);
  QCoro::Task<> reloadSale(QString saleId);
  SalesController* pointOfSale() const;
  QCoro::Task<> askPeriod();

  QVariantMap m_customer;
  QString m_key;
  QPointer<CustomerAccounts> m_accounts;
  QPointer<CustomerDetailsController> m_controller;
  QPointer<Navigator> m_navigator;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<AuthService> m_auth;
  std::function<SalesController*()> m_pointOfSale;
  std::function<MainController*()> m_tabs;
  RowListModel m_ledger;
  InvoiceListModel m_sales{InvoiceListModel::Kind::Sale};
  InvoiceListModel m_picker{InvoiceListModel::Kind::Sale};
  RowListModel m_saleLines;
  // The open sheet's sale and its lines as read.
  SaleModel m_openSale;
  QList<SaleItemModel> m_lines;
  ProductLookup m_products;
  bool m_linesLoading = false;
};
