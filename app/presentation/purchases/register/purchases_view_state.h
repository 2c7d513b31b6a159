#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <functional>
#include <optional>

#include "app_export.h"
#include "data/models/invoices/purchase_model.h"
#include "presentation/frame/invoice_list_model.h"
#include "presentation/frame/row_list_model.h"
#include "presentation/widgets/periods/period_filter_bar_state.h"

class CurrencyService;
class Navigator;
class PdfService;
class PeopleController;
class PurchasesController;
class SettingsService;
struct PersonModel;

// The purchases register over its controller, which keeps the filters, search and lists: the period chip bar wired
// to the controller's date filter, the payment chip, the three figures, the cards of the chosen tab ("المشتريات" or
// "المرتجعات والملغاة"), the supplier chooser of a new purchase, the cancellation of a purchase after its
// confirmation, the details sheet, and the history report of the listed live purchases.
class APP_EXPORT PurchasesViewState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(PeriodFilterBarState* periodBar READ periodBar CONSTANT)
  Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY purchasesChanged)
  Q_PROPERTY(QString paymentFilter READ paymentFilter NOTIFY purchasesChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY purchasesChanged)
  Q_PROPERTY(QString creditText READ creditText NOTIFY purchasesChanged)
  Q_PROPERTY(QString cashText READ cashText NOTIFY purchasesChanged)
  // The purchases' cards: "invoiceId", "title", "date", "amount", "discount" (empty when none), "person" (the
  // supplier), "badge", "items", "accent", "icon", "cancelled" and "deletable".
  Q_PROPERTY(InvoiceListModel* cards READ cards CONSTANT)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY tabChanged)
  // The suppliers a new purchase may be for, rows with "supplierId" and "name", by name.
  Q_PROPERTY(QAbstractItemModel* suppliers READ suppliers CONSTANT)

 public:
  static constexpr int kPurchasesTab = 0;
  static constexpr int kReturnsTab = 1;

  // Over the running application's services (startup/compose_purchases.cpp). The people controller is asked for when
  // a supplier is added or named (it is built at its first use).
  explicit PurchasesViewState(QObject* parent = nullptr);
  PurchasesViewState(PurchasesController* purchases, SettingsService* settings, CurrencyService* currency,
                     Navigator* navigator, PdfService* documents, std::function<PeopleController*()> people,
                     QObject* parent = nullptr);
  ~PurchasesViewState() override;

  void classBegin() override {}
  // The controller reloads its purchases once the screen is built.
  void componentComplete() override;

  PeriodFilterBarState* periodBar() const { return m_periodBar; }
  int tab() const { return m_tab; }
  void setTab(int tab);
  bool loading() const;
  QString paymentFilter() const;
  QString search() const;
  void setSearch(const QString& text);
  QString totalText() const;
  QString creditText() const;
  QString cashText() const;
  InvoiceListModel* cards() { return &m_cards; }
  QString emptyMessage() const;
  QAbstractItemModel* suppliers() { return &m_suppliers; }

  Q_INVOKABLE void choosePayment(const QString& key);
  Q_INVOKABLE void openDetails(const QString& purchaseId);
  // The cancel-and-archive confirmation of a purchase; confirmed, the purchase is cancelled.
  Q_INVOKABLE void askDelete(const QString& purchaseId);
  // The supplier chooser sheet of a new purchase.
  Q_INVOKABLE void addPurchase();
  // A supplier chosen in that sheet: its account opens with the purchase sheet over it.
  Q_INVOKABLE void chooseSupplier(const QString& supplierId);
  // With no supplier yet: the add sheet of a supplier, who once written is chosen as above.
  Q_INVOKABLE void addSupplier();
  Q_INVOKABLE void printReport();

  // The report's work, for tests that wait for it.
  QCoro::Task<> buildReport();

 signals:
  void tabChanged();
  void purchasesChanged();
  void searchChanged();

 private:
  QString amount(double value) const;
  std::optional<QString> supplierOf(const QString& supplierId) const;
  std::optional<PurchaseModel> purchaseOf(const QString& purchaseId) const;
  InvoiceCard card(const PurchaseModel& purchase) const;
  void showCards();
  void showSuppliers();
  QCoro::Task<> confirmDelete(PurchaseModel purchase);
  QCoro::Task<> openSupplier(QString supplierId);
  void startPurchase(const PersonModel& supplier);
  void warn(const QString& title, const QString& message, bool error);

  QPointer<PurchasesController> m_purchases;
  std::function<PeopleController*()> m_people;
  QPointer<SettingsService> m_settings;
  QPointer<CurrencyService> m_currency;
  QPointer<Navigator> m_navigator;
  QPointer<PdfService> m_documents;
  PeriodFilterBarState* m_periodBar = nullptr;
  int m_tab = kPurchasesTab;
  InvoiceListModel m_cards{InvoiceListModel::Kind::Purchase};
  RowListModel m_suppliers{{"supplierId", "name"}};
};
