#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantMap>
#include <functional>

#include "app_export.h"
#include "presentation/frame/invoice_list_model.h"
#include "presentation/frame/row_list_model.h"

class AuthService;
class CurrencyService;
class Navigator;
class SettingsService;
class SupplierAccounts;
class PurchasesController;
class SupplierDetailsController;

// What the supplier account screen works with. The purchases controller is asked for when an invoice opens (it is
// built at its first use).
struct SupplierAccountServices {
  SupplierAccounts* accounts = nullptr;
  AuthService* auth = nullptr;
  SettingsService* settings = nullptr;
  CurrencyService* currency = nullptr;
  Navigator* navigator = nullptr;
  std::function<PurchasesController*()> purchases;
};

// The supplier account screen over the supplier's shared controller, opened when the screen is built and released
// when it goes: the balance and its two figures, the ledger rows with their titles and signs, the invoice cards, the
// products, and the actions that open the purchase sheet, the payment and discount dialogs, the statement options
// with the invoice picker, the confirmations that archive a row or cancel an invoice, a row's voucher, and the
// supplier's edit sheet and deletion dialog (shared with the customer's account).
class APP_EXPORT SupplierAccountState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  // The supplier as its record's map, and the purchase to open for editing once the account is loaded.
  Q_PROPERTY(QVariantMap supplier READ supplier WRITE setSupplier NOTIFY accountChanged)
  Q_PROPERTY(QString editPurchaseId READ editPurchaseId WRITE setEditPurchaseId NOTIFY accountChanged)
  Q_PROPERTY(QString accountKey READ accountKey NOTIFY accountChanged)
  Q_PROPERTY(QString title READ title NOTIFY accountChanged)
  Q_PROPERTY(QString balanceText READ balanceText NOTIFY accountChanged)
  // The ledger tone of the balance (VaultLedger::toneOf).
  Q_PROPERTY(QString balanceTone READ balanceTone NOTIFY accountChanged)
  Q_PROPERTY(QString purchasesText READ purchasesText NOTIFY accountChanged)
  Q_PROPERTY(QString paidText READ paidText NOTIFY accountChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY accountChanged)
  // Rows with "title", "sub", "amount" (signed by what the row does to the balance), "date", "from", "to", "icon",
  // "effect" (its ledger tone), "archived" and "canArchive" (the archive button: a live row no invoice owns, for an
  // account with the right "vault").
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
  // The invoices' cards: "title", "time", "date", "badge" (the state's word), "accent", "icon", "amount",
  // "returned", "items", "cancelled" and "deletable" (the cancel button: a live invoice not returned in full, for an
  // account with the right "purchases").
  Q_PROPERTY(InvoiceListModel* invoices READ invoices CONSTANT)
  // Rows with "name", "cost" and "stock".
  Q_PROPERTY(QAbstractItemModel* products READ products CONSTANT)
  // The invoice picker: "title", "date", "amount", "returned" and "chosen"; the count and sum chosen.
  Q_PROPERTY(InvoiceListModel* pickerRows READ pickerRows CONSTANT)
  Q_PROPERTY(QString chosenText READ chosenText NOTIFY selectionChanged)
  Q_PROPERTY(QString chosenTotal READ chosenTotal NOTIFY selectionChanged)
  // Whether the account may delete the supplier and archive a ledger row (the right "vault").
  Q_PROPERTY(bool canManageVault READ canManageVault NOTIFY accessChanged)

 public:
  // Over the running application's services (startup/compose_purchases.cpp).
  explicit SupplierAccountState(QObject* parent = nullptr);
  SupplierAccountState(SupplierAccountServices services, QObject* parent);
  // Releases the account: the last screen of the supplier closes its controller.
  ~SupplierAccountState() override;

  void classBegin() override {}
  // Opens the supplier's account (its controller loads it).
  void componentComplete() override;

  QVariantMap supplier() const { return m_supplier; }
  void setSupplier(const QVariantMap& supplier);
  QString editPurchaseId() const { return m_editPurchaseId; }
  void setEditPurchaseId(const QString& id);
  QString accountKey() const;
  SupplierDetailsController* account() const;

  QString title() const;
  QString balanceText() const;
  QString balanceTone() const;
  QString purchasesText() const;
  QString paidText() const;
  bool loading() const;
  QAbstractItemModel* rows() { return &m_rows; }
  InvoiceListModel* invoices() { return &m_invoices; }
  QAbstractItemModel* products() { return &m_products; }
  InvoiceListModel* pickerRows() { return &m_picker; }
  QString chosenText() const;
  QString chosenTotal() const;

  Q_INVOKABLE void newPurchase();
  Q_INVOKABLE void pay();
  Q_INVOKABLE void addDiscount();
  Q_INVOKABLE void moreActions();
  Q_INVOKABLE void statementOptions();
  Q_INVOKABLE void printFullStatement();
  Q_INVOKABLE void printPeriodStatement();
  // Opens the invoice picker with nothing chosen.
  Q_INVOKABLE void pickInvoices();
  Q_INVOKABLE void toggleInvoice(int index);
  Q_INVOKABLE void printChosen();
  Q_INVOKABLE void openInvoice(int index);
  Q_INVOKABLE void askArchiveRow(int index);
  Q_INVOKABLE void askDeleteInvoice(int index);
  Q_INVOKABLE void printRow(int index);
  Q_INVOKABLE void editSupplier();
  Q_INVOKABLE void askDeleteSupplier();
  bool canManageVault() const;

 signals:
  void accountChanged();
  void selectionChanged();
  void accessChanged();
  // The supplier was deleted: the screen closes.
  void closeRequested();

 private:
  QString amount(double value) const;
  void open();
  void showRows();
  void showInvoices();
  void showProducts();
  void showPicker();
  QCoro::Task<> askPeriod();
  QCoro::Task<> confirmArchive(int index);
  QCoro::Task<> confirmDelete(int index);

  QPointer<SupplierAccounts> m_accounts;
  std::function<PurchasesController*()> m_purchases;
  QPointer<AuthService> m_auth;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  QPointer<SupplierDetailsController> m_account;
  QPointer<QQuickItem> m_deleteDialog;
  QVariantMap m_supplier;
  QString m_editPurchaseId;
  QString m_openedKey;
  bool m_complete = false;
  RowListModel m_rows{{"title", "sub", "amount", "date", "from", "to", "icon", "effect", "archived", "canArchive"}};
  InvoiceListModel m_invoices{InvoiceListModel::Kind::Purchase};
  RowListModel m_products{{"name", "cost", "stock"}};
  InvoiceListModel m_picker{InvoiceListModel::Kind::Purchase};
};
